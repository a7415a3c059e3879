#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUList.h"

class GOGameObj;
class PKPackage;

/// Keeps the game objects. Owned by the engine root. It finds them by handle, but does not load,
/// name or update any yet.
class GOGameObjMgr {
public:
    void Update(float) {}
    void UpdatePrePhysicAnim(float) {}
    void UpdatePostPhysicAnim(float) {}
    void UpdateGameLogicCamera(float) {}
    void UpdateEmitterBoundingVolumes() {}
    void UpdateRenderPosOverride() {}
    void RestoreRenderPosOverride() {}
    void ProcessActivationRequests() {}
    void ProcessKillRequests(bool) {}
    void ProcessZonePendingRegister() {}

    /// The object that a handle names, of any type; kGameObjHandleCurrent is the one whose logic is
    /// running. Null for a stale handle and for all other reserved ones.
    [[nodiscard]] GOGameObj* FindObj(GameObjHandle hObj) const;
    [[nodiscard]] GameObjHandle FindGameObjFromCRC(GameObjectTypes_e, u32, bool) const
    {
        return kGameObjHandleInvalid;
    }

    /// Delivers at once to the object that FindObj gives, if any.
    void SendMessage(GameObjHandle hObj, u32 uiMessage, void* pData) const;

    void Register(GOGameObj* pObj);
    /// Hands the package's registered objects back to it.
    void UnregisterAllPackageObjs(PKPackage* pPackage);
    void PauseAllPackageObjs(u32 uiPackageID, u32 uiMask);
    void SetPackageObjsRenderCamMask(u32 /*uiPackageID*/, u32 /*uiCamMask*/) {}

private:
    friend class GOGameObj;

    BUHandle<GOGameObj, 8192> mHandles;
    BUList<GOGameObj> mRegistered;
};

inline GOGameObjMgr* gpGameObjMgrPtr = nullptr;
