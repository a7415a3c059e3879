#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Platform/Assert.h"

/// Entries that are added and removed in any order at constant cost, and packed once a frame so
/// that they can be walked densely. Each entry's object points back at it. It does not lock.
///
/// T is a plain record, unused when value-initialised, with these members:
///
///     bool IsUsed() const;        // its object pointer is not null
///     T* GetNextFree() const;     // a free entry lends another member to the free list
///     void SetNextFree(T* pNext);
///     void OnMoved();             // points the object's back-reference at this entry
template <class T>
class BUDefragArray {
public:
    BUDefragArray() = default;
    BUDefragArray(u32 uiMinCapacity, u32 uiGrowSize) { Init(uiMinCapacity, uiGrowSize); }

    void Init(u32 uiMinCapacity, u32 uiGrowSize)
    {
        muiMinCapacity = uiMinCapacity;
        muiGrowSize = uiGrowSize;
        Realloc(uiMinCapacity);
    }

    void Destroy()
    {
        mItems.Destroy();
        muiCount = 0;
        MarkPacked();
    }

    /// An entry for the caller to fill and point its object at. May move all the others.
    [[nodiscard]] T* AcquireEntry()
    {
        if (muiCount == GetCapacity()) {
            if (muiGrowSize == 0)
                BUContainerFull("a defragmenting array", muiCount);
            Realloc(muiCount + muiGrowSize);
        }
        ++muiCount;
        if (mpFreeHead)
            return std::exchange(mpFreeHead, mpFreeHead->GetNextFree());
        return &mItems[muiUsedRangeMax++];
    }

    /// Clears the entry; the caller clears its object's back-reference. No other entry moves.
    void ReleaseEntry(T* pEntry)
    {
        // One of this array's entries in use, given back once.
        BUAssert(muiCount > 0 && pEntry >= mItems.data() &&
                 pEntry < mItems.data() + muiUsedRangeMax);
        BUAssert(pEntry->IsUsed());
        --muiCount;
        *pEntry = T();
        pEntry->SetNextFree(std::exchange(mpFreeHead, pEntry));
    }

    /// Packs the used entries into positions 0 to count - 1, and shrinks if under half are used.
    void Defrag()
    {
        const u32 uiRoomy = muiCount + muiCount / 2;
        const u32 uiShrunk = uiRoomy > muiMinCapacity ? uiRoomy : muiMinCapacity;
        if (muiCount < GetCapacity() / 2 && uiShrunk != GetCapacity())
            Realloc(uiShrunk);
        else
            PackInPlace();
    }

    /// Moves the used entries, in order, to the start of a buffer that must be able to hold them.
    void Realloc(u32 uiNewCapacity)
    {
        BUHeapArray<T> items(uiNewCapacity);
        T* pTo = items.data();
        for (T& entry : *this) {
            if (entry.IsUsed())
                MoveEntry(pTo++, &entry);
        }
        mItems = std::move(items);
        MarkPacked();
    }

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    [[nodiscard]] u32 GetCapacity() const { return mItems.GetCount(); }
    /// Every used entry lies below this position.
    [[nodiscard]] u32 GetUsedRangeMax() const { return muiUsedRangeMax; }

    T& operator[](u32 uiIndex) { return mItems[uiIndex]; }
    const T& operator[](u32 uiIndex) const { return mItems[uiIndex]; }

    /// The used range, with the holes left since the last Defrag. A walk during which entries may
    /// be acquired goes by index instead.
    T* begin() { return mItems.data(); }
    T* end() { return begin() + muiUsedRangeMax; }
    const T* begin() const { return mItems.data(); }
    const T* end() const { return begin() + muiUsedRangeMax; }

private:
    static void MoveEntry(T* pTo, T* pFrom)
    {
        *pTo = *pFrom;
        pTo->OnMoved();
    }

    void PackInPlace()
    {
        const T* pPackedEnd = begin() + muiCount;
        for (u32 uiIndex = muiUsedRangeMax; uiIndex > muiCount; --uiIndex) {
            T& entry = mItems[uiIndex - 1];
            if (!entry.IsUsed())
                continue;
            while (mpFreeHead >= pPackedEnd)
                mpFreeHead = mpFreeHead->GetNextFree();
            MoveEntry(std::exchange(mpFreeHead, mpFreeHead->GetNextFree()), &entry);
            entry = T();
        }
        MarkPacked();
    }

    void MarkPacked()
    {
        muiUsedRangeMax = muiCount;
        mpFreeHead = nullptr;
    }

    BUHeapArray<T> mItems;
    u32 muiCount = 0;
    u32 muiUsedRangeMax = 0;
    u32 muiMinCapacity = 0;
    u32 muiGrowSize = 0;
    T* mpFreeHead = nullptr; ///< Chains every hole of the used range.
};
