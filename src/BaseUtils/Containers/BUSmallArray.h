#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

/// A list of plain values that holds its first N in place, and beyond them moves to the calling
/// thread's current heap, where it grows in steps and never shrinks. It does not lock.
template <class T, u32 N, u32 GROWTH>
class BUSmallArray : public BUVariableSequence<BUSmallArray<T, N, GROWTH>, T> {
public:
    BUSmallArray() = default;
    BUSmallArray(BUSmallArray&& other) noexcept { *this = std::move(other); }

    /// Leaves the other empty.
    BUSmallArray& operator=(BUSmallArray&& other) noexcept
    {
        muiCount = std::exchange(other.muiCount, 0);
        mOverflow = std::move(other.mOverflow);
        for (u32 i = 0; i < N; ++i)
            mInPlace[i] = other.mInPlace[i];
        return *this;
    }

    void Append(T value)
    {
        if (muiCount == GetCapacity()) [[unlikely]]
            Grow();
        data()[muiCount++] = value;
    }

    void PopBack()
    {
        BUAssert(muiCount > 0);
        --muiCount;
    }
    void Clear() { muiCount = 0; }

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    [[nodiscard]] u32 GetCapacity() const { return mOverflow.IsEmpty() ? N : mOverflow.GetCount(); }
    T* data() { return mOverflow.IsEmpty() ? mInPlace : mOverflow.data(); }
    const T* data() const { return mOverflow.IsEmpty() ? mInPlace : mOverflow.data(); }

private:
    static_assert(std::is_trivially_copyable_v<T> && GROWTH > 0);

    [[gnu::noinline]] void Grow()
    {
        BUHeapArray<T> larger(muiCount + GROWTH);
        for (u32 i = 0; i < muiCount; ++i)
            larger[i] = data()[i];
        mOverflow = std::move(larger);
    }

    u32 muiCount = 0;
    BUHeapArray<T> mOverflow;
    T mInPlace[N] = {};
};
