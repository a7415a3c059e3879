// The objects whose animation runs controllers before and after the physics step.

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"

#include <algorithm>

namespace {

using Table = GO3dObjBC * [GOGameObjMgr::kMaxPhysicAnimObjs];

/// Flags whose value, under this mask, says that an object is running and visible to updates.
constexpr u32 kRunningMask = 0x20000087;
constexpr u32 kRunning = 0x81;

// An empty entry holds null, so null is looked for as no object at all.

bool Add(Table& table, GO3dObjBC* pObj)
{
    if (!pObj)
        return false;
    for (GO3dObjBC*& pEntry : table) {
        if (pEntry == pObj)
            return true;
        if (!pEntry) {
            pEntry = pObj;
            return true;
        }
    }
    return false;
}

bool Remove(Table& table, GO3dObjBC* pObj)
{
    if (!pObj)
        return false;
    GO3dObjBC** pEnd = std::end(table);
    GO3dObjBC** pFound = std::find(std::begin(table), pEnd, pObj);
    if (pFound == pEnd)
        return false;
    std::move(pFound + 1, pEnd, pFound);
    *(pEnd - 1) = nullptr;
    return true;
}

template <class Step>
void Run(const Table& table, Step step)
{
    for (GO3dObjBC* pObj : table) {
        if (!pObj)
            return;
        ANAnimationHandler* pHandler = pObj->GetAnimHandler();
        if (pHandler &&
            ((pObj->GetGOFlags() & kRunningMask) == kRunning || pHandler->CutSceneIsPlaying()))
            step(*pHandler);
    }
}

} // namespace

bool GOGameObjMgr::AddPrePhysicAnim(GO3dObjBC* pObj)
{
    const BUScopedLock lock(mCSPreAnimatedObj);
    return Add(mpPreAnimatedObj, pObj);
}

bool GOGameObjMgr::AddPostPhysicAnim(GO3dObjBC* pObj)
{
    const BUScopedLock lock(mCSPostAnimatedObj);
    return Add(mpPostAnimatedObj, pObj);
}

bool GOGameObjMgr::RemovePrePhysicAnim(GO3dObjBC* pObj)
{
    const BUScopedLock lock(mCSPreAnimatedObj);
    return Remove(mpPreAnimatedObj, pObj);
}

bool GOGameObjMgr::RemovePostPhysicAnim(GO3dObjBC* pObj)
{
    const BUScopedLock lock(mCSPostAnimatedObj);
    return Remove(mpPostAnimatedObj, pObj);
}

void GOGameObjMgr::UpdatePrePhysicAnim(float fDeltaT)
{
    Run(mpPreAnimatedObj, [fDeltaT](ANAnimationHandler& h) { h.PrePhysicUpdate(fDeltaT); });
}

void GOGameObjMgr::UpdatePostPhysicAnim(float fDeltaT)
{
    Run(mpPostAnimatedObj, [fDeltaT](ANAnimationHandler& h) { h.PostPhysicUpdate(fDeltaT); });
}
