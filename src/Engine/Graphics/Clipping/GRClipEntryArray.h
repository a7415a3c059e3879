#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Platform/Assert.h"

/// The entries of one class, close together in memory. Owned by the clipping manager, and used
/// under its lock. Entries move when it grows or is compacted, and their owners and lists follow.
template <class Entry>
class GRClipEntryArray {
public:
    GRClipEntryArray() { Realloc(kMinSize); }

    Entry* Insert(GRClippable* pOwner)
    {
        if (muiUsed == GetCapacity())
            Realloc(WithRoomToGrow(muiUsed));

        Entry* pEntry = mFreeHead.IsEmpty() ? &mEntries[muiAfterLastUsed++] : TakeFreeSlot();
        *pEntry = Entry();
        pEntry->pOwner = pOwner;
        pOwner->SetClippingEntry(pEntry);
        ++muiUsed;
        return pEntry;
    }

    /// The entry must be out of the tree.
    void Remove(Entry* pEntry)
    {
        // Given back once: a free entry has no owner. A node that still listed it would walk freed
        // memory.
        BUAssert(pEntry->pOwner && muiUsed > 0 && !pEntry->pParentNode);
        pEntry->pOwner->SetClippingEntry(nullptr);
        pEntry->pOwner = nullptr;
        mFreeHead.PushFront(*pEntry);
        --muiUsed;
    }

    /// Makes room for that many more entries in one move.
    void Reserve(u32 uiCount)
    {
        if (muiUsed + uiCount > GetCapacity())
            Realloc(WithRoomToGrow(muiUsed + uiCount));
    }

    /// Shrinks if it is less than half full, and in any case closes the holes.
    void Defrag()
    {
        if (muiUsed < GetCapacity() / 2 && WithRoomToGrow(muiUsed) != GetCapacity())
            return Realloc(WithRoomToGrow(muiUsed));

        while (muiAfterLastUsed > muiUsed) {
            if (Entry& last = mEntries[--muiAfterLastUsed]; last.pOwner)
                MoveTo(last, *TakeFreeSlotBelow(muiUsed));
        }
        mFreeHead.Reset();
    }

    /// Forgets the results of the last pass. Follows Defrag.
    void FrameReset()
    {
        for (Entry& entry : mEntries.Span().first(muiUsed))
            entry.FrameReset();
    }

    [[nodiscard]] u32 GetCount() const { return muiUsed; }
    [[nodiscard]] u32 GetCapacity() const { return mEntries.GetCount(); }

private:
    static constexpr u32 kMinSize = 128;

    static u32 WithRoomToGrow(u32 uiCount) { return BUMax(kMinSize, uiCount + uiCount / 2); }

    static void MoveTo(const Entry& from, Entry& to)
    {
        to = from;
        to.pOwner->SetClippingEntry(&to);
        if (to.pNext)
            to.pNext->pPrevious = to.pPrevious->pNext = &to;
    }

    Entry* TakeFreeSlot()
    {
        // Below the end of the used ones there are as many holes as the walks look for.
        BUAssert(!mFreeHead.IsEmpty());
        Entry* pEntry = static_cast<Entry*>(mFreeHead.pNext);
        pEntry->Unlink();
        return pEntry;
    }

    Entry* TakeFreeSlotBelow(u32 uiIndex)
    {
        Entry* pEntry = TakeFreeSlot();
        while (pEntry >= mEntries.data() + uiIndex)
            pEntry = TakeFreeSlot();
        return pEntry;
    }

    void Realloc(u32 uiSize)
    {
        BUHeapArray<Entry> entries;
        entries.Allocate(uiSize, kMemoryHeap_Main);
        Entry* pNext = entries.data();
        for (const Entry& entry : mEntries.Span().first(muiAfterLastUsed)) {
            if (entry.pOwner)
                MoveTo(entry, *pNext++);
        }
        mEntries = std::move(entries);
        muiAfterLastUsed = muiUsed;
        mFreeHead.Reset();
    }

    BUHeapArray<Entry> mEntries;
    GRClipListHead mFreeHead; ///< Every hole below muiAfterLastUsed.
    u32 muiAfterLastUsed = 0;
    u32 muiUsed = 0;
};
