#include "Engine/GameObj/GOGameObjMgr.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Package/PKPackage.h"

void GOGameObjMgr::SendMessage(GameObjHandle hObj, u32 uiMessage, void* pData) const
{
    if (const GOGameObj* pObj = FindObj(hObj))
        pObj->SendMessage(uiMessage, pData);
}

void GOGameObjMgr::Register(GOGameObj* pObj)
{
    mRegistered.PushFront(pObj);
}

void GOGameObjMgr::UnregisterAllPackageObjs(PKPackage* pPackage)
{
    for (GOGameObj* pObj : mRegistered) {
        if (pObj->muiPackageOwner == pPackage->GetID()) {
            mRegistered.Remove(pObj);
            pPackage->AddGameObj(pObj);
        }
    }
}
