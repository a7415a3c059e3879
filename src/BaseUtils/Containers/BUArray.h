#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

/// The engine's general list: an array that grows by a fixed step, from the calling thread's
/// current heap. It does not lock.
///
/// With a step of 0, which is what the default constructor leaves until Init, the capacity is fixed
/// and appending to a full array stops the program. Every slot of the capacity holds a
/// default-initialised element, so plain data that SetCount uncovers is whatever was there.
template <class T>
class BUArray : public BUVariableSequence<BUArray<T>, T> {
public:
    BUArray() = default;

    BUArray(u32 uiCapacity, u32 uiGrowSize, bool bAutoShrink = false)
    {
        Init(uiCapacity, uiGrowSize, bAutoShrink);
    }

    /// An empty array of fixed capacity over the caller's memory, such as a work buffer.
    explicit BUArray(std::span<T> buffer)
        : muiCapacity(static_cast<u32>(buffer.size())), muiInitCapacity(muiCapacity),
          mpItems(buffer.data())
    {
    }

    BUArray(const BUArray& other)
        : BUArray(other.muiCapacity, other.muiGrowSize, other.mbAutoShrink)
    {
        muiInitCapacity = other.muiInitCapacity;
        *this = other;
    }

    BUArray(BUArray&& other) noexcept { *this = std::move(other); }
    ~BUArray() { Destroy(); }

    /// Copies the elements; this array keeps its own settings.
    BUArray& operator=(const BUArray& other)
    {
        SetCount(other.muiCount);
        if (muiCount != other.muiCount)
            BUContainerFull("an array", muiCapacity);
        for (u32 i = 0; i < muiCount; ++i)
            mpItems[i] = other.mpItems[i];
        return *this;
    }

    BUArray& operator=(BUArray&& other) noexcept
    {
        if (this == &other)
            return *this;
        Destroy();
        muiCapacity = std::exchange(other.muiCapacity, 0);
        muiCount = std::exchange(other.muiCount, 0);
        muiGrowSize = other.muiGrowSize;
        muiInitCapacity = other.muiInitCapacity;
        mbAutoShrink = other.mbAutoShrink;
        mbMemoryOwner = other.mbMemoryOwner;
        mpItems = std::exchange(other.mpItems, nullptr);
        return *this;
    }

    void Init(u32 uiCapacity, u32 uiGrowSize, bool bAutoShrink = false)
    {
        muiInitCapacity = uiCapacity;
        muiGrowSize = uiGrowSize;
        mbAutoShrink = bAutoShrink;
        Reallocate(uiCapacity);
    }

    /// Gives the memory back. The settings stay, so the array can grow again.
    void Destroy()
    {
        if (mbMemoryOwner)
            BUDeleteItems(mpItems, muiCapacity);
        mpItems = nullptr;
        muiCapacity = muiCount = 0;
    }

    /// Moves to a buffer of its own, keeping the elements that fit.
    [[gnu::noinline]] void Reallocate(u32 uiNewCapacity)
    {
        T* pNewItems = BUAllocItems<T>(uiNewCapacity);
        const u32 uiKept = uiNewCapacity < muiCapacity ? uiNewCapacity : muiCapacity;
        MoveConstruct(pNewItems, mpItems, uiKept);
        for (u32 i = uiKept; i < uiNewCapacity; ++i)
            ::new (pNewItems + i) T;

        const u32 uiCount = muiCount < uiKept ? muiCount : uiKept;
        Destroy();
        mpItems = pNewItems;
        muiCapacity = uiNewCapacity;
        muiCount = uiCount;
        mbMemoryOwner = true;
    }

    /// Adds one step to the capacity if the array is full.
    void Grow()
    {
        if (IsFull() && muiGrowSize != 0)
            Reallocate(muiCapacity + muiGrowSize);
    }

    /// Takes its value by copy, which makes it safe to append one of the array's own elements.
    T& Append(T value = T())
    {
        if (IsFull()) [[unlikely]] {
            if (muiGrowSize == 0)
                BUContainerFull("an array", muiCapacity);
            Grow();
        }
        return mpItems[muiCount++] = std::move(value);
    }

    void PopBack()
    {
        BUAssert(muiCount > 0);
        this->Vacate({mpItems + --muiCount, 1});
    }

    /// Fits the capacity to the count in whole steps. A fixed array ignores a count it cannot hold.
    void SetCount(u32 uiCount)
    {
        FitCapacity(uiCount);
        if (uiCount < muiCount)
            this->Vacate(this->Span().subspan(uiCount));
        if (uiCount <= muiCapacity)
            muiCount = uiCount;
    }

    void Clear() { SetCount(0); }

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    [[nodiscard]] u32 GetCapacity() const { return muiCapacity; }
    [[nodiscard]] bool IsFull() const { return muiCount == muiCapacity; }
    T* data() { return mpItems; }
    const T* data() const { return mpItems; }

private:
    static void MoveConstruct(T* pTo, T* pFrom, u32 uiCount)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Slots that were never written may hold bytes that are no valid value of T.
            if (uiCount != 0)
                __builtin_memcpy(static_cast<void*>(pTo), pFrom, uiCount * sizeof(T));
        } else {
            for (u32 i = 0; i < uiCount; ++i)
                ::new (pTo + i) T(std::move(pFrom[i]));
        }
    }

    void FitCapacity(u32 uiCount)
    {
        if (muiGrowSize == 0 || (uiCount <= muiInitCapacity && muiCapacity == muiInitCapacity))
            return;
        const u32 uiExcess = uiCount > muiInitCapacity ? uiCount - muiInitCapacity : 0;
        const u32 uiSteps = (uiExcess + muiGrowSize - 1) / muiGrowSize;
        const u32 uiTarget = muiInitCapacity + uiSteps * muiGrowSize;
        if (uiTarget > muiCapacity || (uiTarget < muiCapacity && mbAutoShrink))
            Reallocate(uiTarget);
    }

    u32 muiCapacity = 0;
    u32 muiCount = 0;
    u32 muiGrowSize = 0;
    u32 muiInitCapacity = 0;
    bool mbAutoShrink = false;
    bool mbMemoryOwner = false;
    T* mpItems = nullptr;
};
