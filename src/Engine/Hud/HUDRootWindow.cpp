/*
 * Keeps a screen's HUD 3D objects sorted by priority and ties each object's screen to its place in
 * the list: linking sets it, unlinking resets it to kScreen_Count.
 */
#include "Engine/Hud/HUDRootWindow.h"

#include "Engine/GameObj/GOGameObjMgr.h"

void HUDRootWindowBC::InsertObject(HUD3DObj* pObj)
{
    HUD3DObj* pAfter = nullptr;
    // Equal priorities keep their order of insertion: a new 5 put into 1, 5, 9 lands behind the
    // old 5.
    for (HUD3DObj* pOther : mHUD3DObjs) {
        if (pOther->GetPriority() > pObj->GetPriority())
            break;
        pAfter = pOther;
    }
    if (pAfter)
        mHUD3DObjs.InsertAfter(pAfter, pObj);
    else
        mHUD3DObjs.PushFront(pObj);
    pObj->SetScreen(mScreen);
}

void HUDRootWindowBC::RemoveObject(HUD3DObj* pObj)
{
    mHUD3DObjs.Remove(pObj);
    pObj->SetScreen(kScreen_Count);
}

void HUDRootWindowBC::CleanupPak(u32 uiPackageID)
{
    for (HUD3DObj* pObj = mHUD3DObjs.GetHead(); pObj;) {
        // The successor is read first, because RemoveObject unlinks pObj.
        HUD3DObj* pNext = pObj->GetNext();
        if (HUD3DObjHandleGetPak(pObj->mhThis) == uiPackageID) {
            if (pObj->muiFlags & kHUD3DObjFlag_Activated) {
                pObj->RemoveFlags(kHUD3DObjFlag_Activated);
                if (GOGameObj* pRoot = gpGameObjMgrPtr->FindObj(pObj->mhRootGameObj))
                    HUD3DObj::ActivateHierarchy(pRoot, false);
            }
            RemoveObject(pObj);
        }
        pObj = pNext;
    }
}
