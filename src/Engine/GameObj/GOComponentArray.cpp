/*
 * Keeps values packed by id, with a mask of the ids present. A value's index is the number of mask
 * bits below its id, so slots and mask must change together, under the lock.
 */
#include "Engine/GameObj/GOComponentArray.h"

GOComponentArray::~GOComponentArray()
{
    if (mpComponents != mInlineSlots)
        delete[] mpComponents;
}

void GOComponentArray::Grow()
{
    auto* pSlots = new Slot[muiCapacity * 2];
    std::memcpy(pSlots, mpComponents, muiCapacity * sizeof(Slot));
    muiCapacity *= 2;
    if (Slot* pOld = std::exchange(mpComponents, pSlots); pOld != mInlineSlots)
        delete[] pOld;
}

void GOComponentArray::Store(u32 uiID, Slot value)
{
    const u32 uiIndex = GetIndex(uiID);
    if (!HasComponent(uiID)) {
        if (GetCount() == muiCapacity)
            Grow();
        // With ids 1 and 3 present, storing id 2 gives index 1, so the value of id 3 first moves
        // from slot 1 to slot 2.
        for (u32 i = GetCount(); i > uiIndex; --i)
            mpComponents[i] = mpComponents[i - 1];
        muiComponentMask |= 1u << uiID;
    }
    mpComponents[uiIndex] = value;
}

void GOComponentArray::RemoveComponent(u32 uiID, bool bAlreadyLocked)
{
    if (!bAlreadyLocked)
        ManualLock();
    if (HasComponent(uiID)) {
        // The bit goes first, so GetCount is already the new count and i + 1 ends at the last old
        // slot.
        muiComponentMask &= ~(1u << uiID);
        for (u32 i = GetIndex(uiID); i < GetCount(); ++i)
            mpComponents[i] = mpComponents[i + 1];
    }
    ManualUnlock();
}
