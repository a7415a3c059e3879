/*
 * Compares each registered object's distance to its nearest live reference object with two limits,
 * and changes the state of the object or its body where the result differs from the present one.
 * The component array of an object points to its item in mItems, so the two have to change
 * together under mLock. FindChanges gathers the work under that lock, and Update applies it once
 * the lock is free.
 */
#include "Engine/GameObj/GOAutoDeactivationMgr.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Platform/Assert.h"

namespace {

GODeactivableItem* GetItem(const GOGameObj& obj)
{
    return obj.mComponentArray.GetComponentValue<GODeactivableItem*>(kGOComponent_Deactivable);
}

// The last test uses != because a far object should lack the flag and a near one carry it. An
// object without a body is judged by that flag alone.
bool IsInState(const GOGameObj& obj, bool bObjFar, bool bPhysicFar)
{
    const PSRigidBodyGO* pBody = obj.GetPhysic();
    if (pBody && bPhysicFar != ((pBody->muiEntityFlags & kEntityFlag_DeactivatedByDistance) != 0))
        return false;
    return bObjFar != obj.HasAnyFlag(kGOFlag_AutoActive);
}

} // namespace

void GODeactivableItem::OnMoved()
{
    // The item's address is kept outside mItems, so it must be written again when the item lands
    // elsewhere, or GetItem would return a stale pointer.
    pObj->mComponentArray.SetComponentValue(kGOComponent_Deactivable, this);
}

void GOAutoDeactivationMgr::Update()
{
    // A change runs logic, which may wait for the loading thread: the lock must be free by then.
    BUArray<Change> changes(0, 64);
    FindChanges(changes);
    for (const Change& change : changes) {
        // Logic run by an earlier change may have taken this object out; without an item it is
        // skipped.
        if (GetItem(*change.pObj))
            change.pObj->SetDeactivableState(change.bObjFar, change.bPhysicFar);
    }
}

void GOAutoDeactivationMgr::FindChanges(BUArray<Change>& changes)
{
    const BUScopedLock lock(mLock);
    mItems.Defrag();
    // Runs backwards so that a removal leaves the indices still to be visited as they were.
    for (u32 i = mReferences.GetCount(); i-- > 0;) {
        if (!gpGameObjMgrPtr->FindObj(mReferences[i]))
            mReferences.RemoveIndex(i);
    }
    if (mReferences.IsEmpty())
        return;

    for (const GODeactivableItem& item : mItems) {
        if (!item.pObj->HasAnyFlag(kGOFlag_InGOMgrList))
            continue;
        float fSqrDistance = kfFloatMax;
        for (const GameObjHandle hReference : mReferences) {
            if (const GOGameObj* pReference = gpGameObjMgrPtr->FindObj(hReference))
                fSqrDistance = BUMin(
                    fSqrDistance, SqrDistance(pReference->GetWorldPos(), item.pObj->GetWorldPos()));
        }
        // Squares are compared to spare a root: with a limit of 50, an object 60 away gives 3600 >
        // 2500 and is far, while one at exactly 50 is still near.
        const bool bObjFar = fSqrDistance > BUSqr(item.distances.fDisableGO);
        const bool bPhysicFar = fSqrDistance > BUSqr(item.distances.fDisablePhys);
        if (!IsInState(*item.pObj, bObjFar, bPhysicFar))
            changes.Append({item.pObj, bObjFar, bPhysicFar});
    }
}

void GOAutoDeactivationMgr::AddReferenceGameObject(GameObjHandle hObj)
{
    const BUScopedLock lock(mLock);
    mReferences.Append(hObj);
}

void GOAutoDeactivationMgr::RemoveReferenceGameObject(GameObjHandle hObj)
{
    const BUScopedLock lock(mLock);
    mReferences.Remove(hObj);
}

void GOAutoDeactivationMgr::Add(GOGameObj& obj, const GODeactivableDistances& distances)
{
    const BUScopedLock lock(mLock);
    // An object keeps its first distances; to change them it has to be removed and added again.
    if (GetItem(obj))
        return;
    GODeactivableItem* pItem = mItems.AcquireEntry();
    *pItem = {.pObj = &obj, .distances = distances};
    pItem->OnMoved();
}

bool GOAutoDeactivationMgr::Remove(GOGameObj& obj)
{
    const BUScopedLock lock(mLock);
    GODeactivableItem* pItem = GetItem(obj);
    if (!pItem)
        return false;
    BUAssert(pItem->pObj == &obj);
    mItems.ReleaseEntry(pItem);
    obj.mComponentArray.RemoveComponent(kGOComponent_Deactivable);
    return true;
}

GODeactivableDistances GOAutoDeactivationMgr::GetDistances(const GOGameObj& obj)
{
    const BUScopedLock lock(mLock);
    const GODeactivableItem* pItem = GetItem(obj);
    return pItem ? pItem->distances : GODeactivableDistances();
}
