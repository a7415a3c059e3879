#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APIPhysicTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUFrame.h"
#include "Engine/GameLogic/GLLogicChain.h"
#include "Engine/GameObj/GOComponentArray.h"
#include "Engine/GameObj/GOGameObjFlags.h"

#include <span>

class ADAudioObject;
struct ADAudioObjectByBone;
class GLParamBlockArray;
class GLVariable;
class GOTimer;
class PKPackage;
class PSPrimGroup;
class PSRigidBodyGO;
class PSRigidBodyPrim;
class RZRefResourceArrayRef;

/// The axes without their scale. One that was scaled to nothing takes its default direction.
[[nodiscard]] BUMatrix3 GOGetUnitAxes(const BUMatrix& mat);

/// A thing in the world: a place, and whatever it has of relatives, logic, timers, data and a body.
///
/// Its package owns it while that is not active, and the game-object manager while it is. It is
/// built on the loading thread and belongs to the main thread from then on.
///
/// A new type derives from it, has its own kType, pool, Clone and LoadSubChunk, and takes one line
/// in GOGameObjClasses.cpp.
class GOGameObj : public BUDoubleListNode<GOGameObj> {
public:
    BU_POOLED(GOGameObj, 16, 512, 64, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Any; ///< What a look-up asks for.
    static constexpr u32 kNoCRC = 0xFFFFFFFF;
    static constexpr u32 kAlwaysPausable = 0xFFFFFFFF;

    explicit GOGameObj(GameObjectTypes_e type = kGameObjectType_Base);
    GOGameObj& operator=(const GOGameObj&) = delete;
    virtual ~GOGameObj();

    /// 0 if there was none left, in which case its maker gives the object up.
    [[nodiscard]] GameObjHandle GetHandle() const { return mhHandle; }

    /// Names are not kept: objects are found by muiGOCRC.
    [[nodiscard]] static char* GetName();
    void SetName(char*) {}

    // Life, in this order.

    /// Reads what follows the header of a library entry. False, with a reason, if it is malformed.
    [[nodiscard]] bool Load(LDChunk& entry, BUStream& stream, PKPackage& package);
    virtual void ResolveCRC();
    void ConstructLogic(const BaseArgs* pArgs = nullptr) { GetLogic().Construct(pArgs); }
    virtual void Init();
    /// On the main thread, once the object's package has loaded or the copy is made.
    void PostInit();
    /// Called by PostInit before the logic hears of it: for what the loading thread may not do.
    virtual void InitOnMainThread() {}
    /// Once a frame, while it is registered and not paused.
    virtual void Update(float fDeltaT) { BaseUpdate(fDeltaT); }
    /// Its logic stops now; it is deleted before the next package phase.
    void Kill();
    void KillWithChildren();
    [[nodiscard]] virtual bool CanBeDeleted() const { return true; }
    void TerminateLogic() { GetLogic().Terminate(); }

    /// A copy without relatives, body or constructed logic. GOCopier does the rest.
    [[nodiscard]] virtual GOGameObj* Clone() const { return new GOGameObj(*this); }

    // Flags.

    [[nodiscard]] u32 GetGOFlags() const { return miGOFlags; }
    [[nodiscard]] bool HasAnyFlag(u32 uiFlags) const { return miGOFlags & uiFlags; }
    [[nodiscard]] bool HasAllFlags(u32 uiFlags) const { return (miGOFlags & uiFlags) == uiFlags; }
    void SetGOFlagsBits(u32 uiFlags) { miGOFlags |= uiFlags; }
    void ResetGOFlagsBits(u32 uiFlags) { miGOFlags &= ~uiFlags; }
    void SetGOFlagsBits(u32 uiFlags, bool bSet)
    {
        bSet ? SetGOFlagsBits(uiFlags) : ResetGOFlagsBits(uiFlags);
    }
    void AddFlagsRecursive(u32 uiFlags, bool bUpdateActive);
    void RemoveFlagsRecursive(u32 uiFlags, bool bUpdateActive);

    [[nodiscard]] bool IsKilled() const { return HasAnyFlag(kGOFlag_Killed); }
    [[nodiscard]] bool IsAnyPaused() const { return HasAnyFlag(kGOFlags_AnyPaused); }
    [[nodiscard]] bool IsGORegistered() const { return HasAnyFlag(kGOFlag_Registered); }
    [[nodiscard]] bool IsActiveRegistered() const
    {
        return HasAllFlags(kGOFlag_Active | kGOFlag_Registered);
    }
    [[nodiscard]] bool IsActiveInWorld() const
    {
        return HasAllFlags(kGOFlags_Running | kGOFlag_Registered);
    }
    /// Whether it may be drawn now, in the passes of those render flags (GR3dObjRenderFlags_e).
    /// The passes share no bits with the object's own flags: none of them is a reason to hide it.
    [[nodiscard]] bool CanRender(u32 /*uiRenderFlags*/) const
    {
        return IsGORegistered() && !HasAnyFlag(kGOFlag_Hidden | kGOFlag_Killed);
    }

    // Activation. It is registered while it is in the manager's lists, active and auto-active.
    // The arguments are ActivationFlags_e.

    void Activate(u32 uiFlags);
    void DeActivate(u32 uiFlags);
    void SetInGOMgrList(bool bInList) { SetGOFlagsBits(kGOFlag_InGOMgrList, bInList); }
    /// Registers or unregisters it, if its flags now call for that.
    void UpdateRegistration(u32 uiFlags);

    /// An object that takes part already keeps its distances, unless these mean never.
    void SetDeactivableDistances(const GODeactivableDistances& distances);
    void GetDeactivableDistances(GODeactivableDistances& distances) const;
    void SetDeactivableState(bool bObjFar, bool bPhysicFar);
    void ResetDeactivableState() { SetDeactivableState(false, false); }

    // Package and time.

    void SetPackage(u32 uiPackageID) { muiPackageOwner = static_cast<u16>(uiPackageID); }
    [[nodiscard]] u32 GetPackagePausable() const
    {
        return Get(kGOComponent_PackagePausable, kAlwaysPausable);
    }
    void SetPackagePausable(u32 uiMask)
    {
        SetUnlessDefault(kGOComponent_PackagePausable, uiMask, kAlwaysPausable);
    }
    void SetPackagePaused(bool bPaused) { SetGOFlagsBits(kGOFlag_PackagePaused, bPaused); }

    [[nodiscard]] float GetTimeScale() const { return Get(kGOComponent_TimeScale, 1.0f); }
    void SetTimeScale(float fScale) { SetUnlessDefault(kGOComponent_TimeScale, fScale, 1.0f); }

    /// The object's own step, for a frame's step that has the engine's time scale in it.
    [[nodiscard]] float ScaleDeltaT(float fDeltaT, float fEngineTimeScale,
                                    float fPackageTimeScale) const;

    /// Stopped, and without an interval. Null if there is no handle left for it.
    GOTimer* CreateTimer(u32 uiTag);

    // Place.

    [[nodiscard]] BUFrame& GetFrame() { return mFrame; }
    [[nodiscard]] const BUFrame& GetFrame() const { return mFrame; }
    [[nodiscard]] const BUMatrix& GetWorldMat() const { return mFrame.mWorldMat; }
    [[nodiscard]] const BUVector3& GetWorldPos() const { return mFrame.mWorldMat.Trans(); }

    /// Derives its world matrix, and those of all below it, from the local ones.
    void UpdateFrame();

    /// These bring the body along. A safe move does not take its key primitive through walls.
    void SetLocalTransform(const BUMatrix& mat, bool bApplyOrientation, bool bApplyTranslation,
                           bool bSafeSetPos, bool bNeedUpdateFrame);
    void SetWorldTransform(const BUMatrix& mat, bool bApplyOrientation, bool bApplyTranslation,
                           bool bSafeSetPos, bool bNeedUpdateFrame);

    /// The lengths of the local axes; ones for an object that was never scaled.
    BUVector3 GetCachedScale();
    /// Zero has it worked out again when it is next asked for.
    void SetCachedScale(const BUVector3& vScale);

    // Relatives.

    [[nodiscard]] GOGameObj* GetParent() const { return Get<GOGameObj*>(kGOComponent_Parent); }
    [[nodiscard]] GOGameObj* GetFirstChild() const { return Get<GOGameObj*>(kGOComponent_Child); }
    [[nodiscard]] GOGameObj* GetNextSibling() const
    {
        return Get<GOGameObj*>(kGOComponent_Sibling);
    }
    [[nodiscard]] BoneID GetParentBone() const { return Get(kGOComponent_ParentBone, kBoneIDNone); }
    /// Depth first, parents before children. Null after the last object below `pRoot`.
    [[nodiscard]] GOGameObj* GetNextInHierarchy(const GOGameObj* pRoot) const;
    [[nodiscard]] virtual std::span<BUFrame> GetBoneFrames() const { return {}; }

    /// The child keeps its local matrix. Refuses this object itself and its ancestors.
    bool AddChild(GOGameObj* pChild, BoneID uiBone = kBoneIDNone);
    /// It stays where it is in the world.
    void LeaveParent(bool bResetScale);

    // Logic and its data.

    [[nodiscard]] GLLogicChain GetLogic() const
    {
        return GLLogicChain(Get<GLLogicInstance*>(kGOComponent_Logic));
    }

    /// Delivers at once, and returns the last answer that is not zero.
    virtual u32 SendMessage(u32 uiMessage, void* pData) const;

    [[nodiscard]] GLParamBlockArray* GetParamBlocks() const
    {
        return Get<GLParamBlockArray*>(kGOComponent_ParamBlocks);
    }
    [[nodiscard]] std::span<GLVariable*> GetVariables() const;
    bool SetVariableValue(u32 uiIndex, const void* pData, u32 uiSize);

    // The resources that it uses. It holds one initial request at most, and any number of others.

    [[nodiscard]] RZRefResourceArrayRef* GetUsedResources() const
    {
        return Get<RZRefResourceArrayRef*>(kGOComponent_UsedResources);
    }
    u32 GetResources(ResourceHandle* pHandles, u32 uiMaximum, u32* puiRemaining) const;
    void LoadUsedResourcesDiscardableData(bool bInitial, RZResDiscardablePriority_e ePriority,
                                          bool bAsync);
    void UnloadUsedResourcesDiscardableData(bool bInitial);
    [[nodiscard]] bool IsUsedResourcesDiscardableDataLoaded() const;

    // Body.

    [[nodiscard]] PSRigidBodyGO* GetPhysic() const
    {
        return Get<PSRigidBodyGO*>(kGOComponent_Physic);
    }
    [[nodiscard]] PSPrimGroup* GetPrimGroup() const
    {
        return Get<PSPrimGroup*>(kGOComponent_PrimGroup);
    }
    [[nodiscard]] u32 GetNbPhysicPrims() const { return Get<u32>(kGOComponent_NbPhysicPrims); }
    [[nodiscard]] PSRigidBodyPrim* GetPhysicPrim(u32 uiIndex) const;
    [[nodiscard]] u32 GetSoftBodyCount() const { return Get<u32>(kGOComponent_SoftBodyAnchors); }

    /// Takes the body over, without registering it. Null lets go of the one that it has.
    void SetPhysic(PSRigidBodyGO* pBody);
    /// Gives it a body, with its own collision volumes if it has any.
    void AddPhysic();
    /// Gives it a copy of the other's body.
    void CopyPhysic(const GOGameObj& source);
    void RemovePhysic();
    void ReleasePhysicPrims();
    void AddPhysicFlags(PSPhysicFlags_e uiFlags);
    /// Has the body take the object's orientation, after a turn on the spot.
    void SyncPhysicOrientation();

    // As the cameras see it.

    /// For the objects that are drawn. A change from or to 0 also enters or leaves the clip tree.
    virtual void SetRenderCamMask(u32) {}
    virtual void UpdateBoundingVolume() {}

    /// For those who update it less often from afar.
    struct ViewState {
        float fDistance = 0.0f; ///< To the nearest camera.
        bool bVisible = true;
    };
    /// An object that is not drawn counts as near and in sight.
    [[nodiscard]] virtual ViewState GetViewState() const { return {}; }
    /// Whether every camera that sees it is beyond the first distance, and every other beyond the
    /// second. Only 3D objects can tell.
    [[nodiscard]] virtual bool IsFartherFromCameras(float, float) const { return false; }
    [[nodiscard]] virtual bool IsPlayingCutscene() const { return false; }
    /// What of it goes on while a cutscene has taken it over and its own update is paused.
    virtual void UpdateCutsceneActor(float /*fDeltaT*/) {}
    virtual void SetCustomFrequencyDistance(float) {}

    // Sounds: the emitters that it carries, each on one of its bones or on itself.

    [[nodiscard]] ADAudioObjectByBone* GetFirstAudioObject() const
    {
        return Get<ADAudioObjectByBone*>(kGOComponent_AudioObjects);
    }
    /// Links the emitter; one that follows it takes its place at once, without a speed.
    void AddAudioObject(ADAudioObject* pAudioObject);
    /// Unlinks the entry; its emitter frees it.
    void RemoveAudioObject(ADAudioObjectByBone* pEntry);
    /// Gives the emitters that follow it their place and facing.
    void Update2SoundPos(bool bResetVelocity);
    /// Stops what its emitters play and lets go of them.
    void StopAllSounds();

    int miGOFlags = kGOFlag_AutoActive;
    u16 muiPackageOwner = 0;
    GameObjectTypes_e mGameObjType;
    u32 muiGroupID = 0;
    u32 muiGroupMask = 0;
    u32 muiGOCRC = kNoCRC;
    ActivateRequests_e
        muiQueuedRequest{}; ///< One of ActivateRequests_e, while its flags say that one waits.
    GOComponentArray mComponentArray;
    BUFrame mFrame{BUMatrix::Identity(), BUMatrix::Identity()};

protected:
    GOGameObj(const GOGameObj& source);

    /// A type reads its own chunks and hands the rest to its base, which passes over unknown ones.
    [[nodiscard]] virtual bool LoadSubChunk(LDChunk& chunk, BUStream& stream);
    /// After the last chunk: whether it has had all that its type cannot do without.
    [[nodiscard]] virtual bool IsComplete() const { return true; }
    virtual void InitColVolumes(PSRigidBodyGO&) {}

    /// An override calls its base last: that tells the logic, which may reverse the change at once.
    virtual void Register(u32 uiFlags);
    virtual void Unregister(u32 uiFlags);

    void BaseUpdate(float fDeltaT);

private:
    enum Stage_e : u8 { kStage_Loaded, kStage_Inited, kStage_PostInited };

    template <class T>
    [[nodiscard]] T Get(GOComponents_e eComponent, T absent = T()) const
    {
        return mComponentArray.GetComponentValue(eComponent, absent);
    }

    template <class T>
    void SetUnlessDefault(GOComponents_e eComponent, T value, T absent)
    {
        if (value == absent)
            mComponentArray.RemoveComponent(eComponent);
        else
            mComponentArray.SetComponentValue(eComponent, value);
    }

    bool LoadBase(LDChunk& chunk, BUStream& stream, PKPackage& package);
    bool LoadLogic(LDChunk& chunk, BUStream& stream);
    bool LoadParamBlocks(LDChunk& chunk, BUStream& stream);
    bool LoadUsedResources(LDChunk& chunk, BUStream& stream);
    bool LoadPhysic(LDChunk& chunk, BUStream& stream);
    GLVariable& AddVariable(GLVariable* pVariable);

    void SetFlagsRecursive(u32 uiFlags, bool bSet, bool bUpdateActive);
    void RemoveKilledTimers();
    void ReleaseData();

    [[nodiscard]] BUMatrix GetParentMat() const;
    void UnlinkFromParent();

    void RegisterPhysic();
    void UnregisterPhysic();
    void PlacePhysic(bool bTurned, bool bMoved, bool bSafe);
    void RelinkPhysic();

    GameObjHandle mhHandle;
    u32 muiNbDataRequests = 0;
    bool mbHasInitialDataRequest = false;
    Stage_e meStage = kStage_Loaded;
};
