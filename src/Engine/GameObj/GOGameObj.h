#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Math/BUFrame.h"
#include "Engine/GameLogic/GLLogicChain.h"

#include <span>

class PSPrimGroup;
class PSRigidBodyGO;
class RZRefResourceArrayRef;

enum GOFlags_e : int {
    kGOFlag_Active = 0x1,
    kGOFlag_PackagePaused = 0x4,
    kGOFlag_PhysicSkipped = 0x8,
    kGOFlag_AutoActive = 0x80,
    kGOFlag_Hidden = 0x800,
    kGOFlag_Registered = 0x4000000,
    kGOFlag_Killed = 0x20000000,
};

/// A thing in the world. It has a handle, a package and logic, but no place or resources yet.
class GOGameObj : public BUListNode<GOGameObj> {
public:
    GOGameObj();
    virtual ~GOGameObj();

    virtual void ResolveCRC() {}
    virtual void Init() { mLogic.Init(); }
    void PostInit() { mLogic.PostInit(); }
    void ConstructLogic() { mLogic.Construct(); }
    void TerminateLogic() { mLogic.Terminate(); }
    void Kill() { mLogic.StopUpdating(); }
    [[nodiscard]] virtual bool CanBeDeleted() const { return true; }

    /// The payload is only read during the call.
    virtual u32 SendMessage(u32 uiMessage, void* pData) const
    {
        return mLogic.SendMessage(uiMessage, pData);
    }

    [[nodiscard]] RZRefResourceArrayRef* GetUsedResources() const { return nullptr; }
    void LoadUsedResourcesDiscardableData(bool, RZResDiscardablePriority_e, bool) {}
    void UnloadUsedResourcesDiscardableData(bool) {}

    /// For the objects that are drawn. A change from or to 0 also enters or leaves the clip tree.
    virtual void SetRenderCamMask(u32) {}

    [[nodiscard]] u32 GetPackagePausable() const { return 0xFFFFFFFF; }
    void SetPackagePaused(bool bPaused)
    {
        miGOFlags = (miGOFlags & ~kGOFlag_PackagePaused) | (bPaused ? kGOFlag_PackagePaused : 0);
    }
    [[nodiscard]] bool IsActiveInWorld() const
    {
        constexpr int kAll = kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
        return (miGOFlags & kAll) == kAll;
    }
    [[nodiscard]] bool IsAnyPaused() const { return miGOFlags & kGOFlag_PackagePaused; }

    /// The object's own step, for a frame's step that has the engine's time scale in it.
    [[nodiscard]] float ScaleDeltaT(float fDeltaT, float /*fEngineTimeScale*/,
                                    float fPackageTimeScale) const
    {
        return fDeltaT * fPackageTimeScale;
    }

    /// How the cameras see the object, for those who update it less often from afar.
    struct ViewState {
        float fDistance = 0.0f; ///< To the nearest camera.
        bool bVisible = true;
    };
    [[nodiscard]] ViewState GetViewState() const { return {}; }

    [[nodiscard]] GameObjHandle GetHandle() const { return mhHandle; }

    // It has no relatives, bones or scale of its own yet, and is never deactivated by distance.
    [[nodiscard]] GOGameObj* GetParent() const { return nullptr; }
    [[nodiscard]] GOGameObj* GetFirstChild() const { return nullptr; }
    [[nodiscard]] GOGameObj* GetNextSibling() const { return nullptr; }
    [[nodiscard]] std::span<BUFrame> GetBoneFrames() const { return {}; }
    [[nodiscard]] BUVector3 GetCachedScale() { return BUVector3(1.0f); }
    [[nodiscard]] u32 GetSoftBodyCount() const { return 0; }
    [[nodiscard]] bool IsPlayingCutscene() const { return false; }
    [[nodiscard]] bool IsFartherFromCameras(float /*fVisible*/, float /*fHidden*/) const
    {
        return false;
    }
    void ResetDeactivableState() {}
    void UpdateFrame() { mFrame.mWorldMat = mFrame.mLocalMat; }

    [[nodiscard]] PSRigidBodyGO* GetPhysic() const { return mpPhysic; }
    [[nodiscard]] PSPrimGroup* GetPrimGroup() const { return nullptr; }

    BUFrame mFrame{BUMatrix::Identity(), BUMatrix::Identity()};
    PSRigidBodyGO* mpPhysic = nullptr; ///< Not owned yet.
    GLLogicChain mLogic;
    int miGOFlags = 0;
    u32 muiGOCRC = 0xFFFFFFFF; ///< Of its name.
    u16 muiPackageOwner = 0;
    GameObjectTypes_e mGameObjType = kGameObjectType_Base;

private:
    GameObjHandle mhHandle;
};
