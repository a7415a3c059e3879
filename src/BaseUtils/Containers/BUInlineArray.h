#pragma once

#include "BaseUtils/Containers/BUSequence.h"

/// Up to N elements held in place. Appending to a full one stops the program, so code that takes
/// its count from outside asks IsFull first.
template <class T, u32 N>
class BUInlineArray : public BUVariableSequence<BUInlineArray<T, N>, T> {
public:
    T& Append(T value = T())
    {
        if (IsFull())
            BUContainerFull("an inline array", N);
        return mItems[muiCount++] = std::move(value);
    }

    void PopBack()
    {
        BUAssert(muiCount > 0);
        this->Vacate({mItems + --muiCount, 1});
    }

    void SetCount(u32 uiCount)
    {
        if (uiCount > N)
            BUContainerFull("an inline array", N);
        if (uiCount < muiCount)
            this->Vacate(this->Span().subspan(uiCount));
        muiCount = uiCount;
    }

    void Clear() { SetCount(0); }

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    [[nodiscard]] static constexpr u32 GetCapacity() { return N; }
    [[nodiscard]] bool IsFull() const { return muiCount == N; }
    T* data() { return mItems; }
    const T* data() const { return mItems; }

private:
    u32 muiCount = 0;
    T mItems[N];
};
