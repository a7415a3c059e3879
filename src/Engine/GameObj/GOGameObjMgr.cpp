#include "Engine/GameObj/GOGameObjMgr.h"

#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Package/PKPackage.h"

GOGameObj* GOGameObjMgr::FindObj(GameObjHandle hObj) const
{
    if (hObj != kGameObjHandleCurrent)
        return mHandles.GetObj(hObj);
    const GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance();
    return pInstance ? pInstance->mpOwner : nullptr;
}

void GOGameObjMgr::PauseAllPackageObjs(u32 uiPackageID, u32 uiMask)
{
    for (GOGameObj* pObj : mRegistered) {
        if (pObj->muiPackageOwner == uiPackageID)
            pObj->SetPackagePaused(uiMask & pObj->GetPackagePausable());
    }
}

void GOGameObjMgr::SendMessage(GameObjHandle hObj, u32 uiMessage, void* pData) const
{
    if (const GOGameObj* pObj = FindObj(hObj))
        pObj->SendMessage(uiMessage, pData);
}

void GOGameObjMgr::Register(GOGameObj* pObj)
{
    mRegistered.PushFront(pObj);
    pObj->mLogic.Activate(0);
}

void GOGameObjMgr::UnregisterAllPackageObjs(PKPackage* pPackage)
{
    for (GOGameObj* pObj : mRegistered) {
        if (pObj->muiPackageOwner == pPackage->GetID()) {
            mRegistered.Remove(pObj);
            pObj->mLogic.Deactivate(
                pPackage->HasFlag(kPKFlag_KeepLogicStates) ? kDeactivateFlag_KeepLogicStates : 0);
            pPackage->AddGameObj(pObj);
        }
    }
}
