#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIFlags.h"
#include "API/APIMaterialAnimTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/GameObj/GO3dObjSourceInfo.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"

class ANAnimationHandler;
class ANMaterialAnim;
class GO3dObjShadow;
class GRMaterial;

/// The bits of GO3dObjBC::mui3dObjOptFlags.
enum GO3dObjOptFlags_e : u32 {
    k3dObjOptFlag_Animated =
        0x1, ///< It has an animation handler, which records the bones it writes.
    k3dObjOptFlag_LightShadowCaster = 0x20, ///< In the light shadows' list of casters.
};
API_FLAG_OPERATORS(GO3dObjOptFlags_e)

/// The ids in GO3dObjBC::m3dObjComponents.
enum GO3dObjComponents_e : u32 {
    k3dObjComponent_Source = 0,                 ///< GO3dObjBC*, of an instance
    k3dObjComponent_FadeDistance = 1,           ///< float
    k3dObjComponent_Opacity = 3,                ///< float; 1 if absent
    k3dObjComponent_MaterialColor = 7,          ///< CMRGBA
    k3dObjComponent_ColorKeyIndices = 8,        ///< ColorKeyIndicesArray*
    k3dObjComponent_ProbeSetRequest = 9,        ///< GRProbeSetRequest*
    k3dObjComponent_OutlineFadeEnd = 14,        ///< float
    k3dObjComponent_OutlineFadeStart = 15,      ///< float
    k3dObjComponent_SoftBodyInterpolation = 16, ///< float; 1 if absent
    k3dObjComponent_CustomCalcWorld = 19,       ///< GO3dObjBC::CalcWorldFunction
    k3dObjComponent_AnimEvents = 20,            ///< GLAnimEvents*, owned
};

/// One colour-key index for each mask.
struct ColorKeyIndicesArray {
    static constexpr u32 kCount = 16;
    float mfIndicesArray[kCount] = {};
};

/// The portable part of a game object with geometries and bones. It is in the clip tree while it
/// is registered. Its bones follow its animation handler, made with its hierarchy, or are set.
///
/// A slot, a bone or a material that does not exist is passed over, or gives the neutral value.
class GO3dObjBC : public GOGameObj, public GRClippableObjSphere {
public:
    /// A switch given to all its bones, which the emitters made on it later receive; null if none.
    [[nodiscard]] const WWiseSwitchStateInfo* GetSwitchForAllBones() const
    {
        return mbHasSwitchForAllBones ? &mSwitchForAllBones : nullptr;
    }
    void SetSwitchForAllBones(const WWiseSwitchStateInfo& info)
    {
        mSwitchForAllBones = info;
        mbHasSwitchForAllBones = true;
    }

    static constexpr GameObjectTypes_e kType = kGameObjectType_3dObj;
    static constexpr u32 kMaxGeometries = 16;
    static constexpr u32 kNoLOD = 0xFFFFFFFF;
    static constexpr u32 kNoBone = kBoneIDNone;

    using CalcWorldFunction = void (*)(const BUMatrix& computed, BUMatrix& drawn);

    /// Given for the hierarchy, it leaves the one that the object has.
    static inline RZHierarchy* const kKeepHierarchy =
        reinterpret_cast<RZHierarchy*>(~static_cast<uintptr_t>(0));

    ~GO3dObjBC() override;

    void ResolveCRC() override;
    void Init() override;
    /// Gives the object the blend tree that its record names.
    void InitOnMainThread() override;
    void Update(float fDeltaT) override;

    // Instances: they show their source's geometries, pose and materials in a place of their own.

    [[nodiscard]] bool IsInstance() const { return GetSource() != nullptr; }
    /// An instance has no animation of its own: its source's poses it, cutscenes included.
    [[nodiscard]] bool IsPosedByCutscene() const
    {
        const GO3dObjBC* pSource = GetSource();
        return (pSource ? *pSource : *this).IsPlayingCutscene();
    }
    [[nodiscard]] GO3dObjSourceInfo& GetSourceInfo() { return mInfo; }
    [[nodiscard]] const GO3dObjSourceInfo& GetInstanceInfo() const { return *mpInstanceInfo; }

    /// Becomes an instance of the object that its record names, once its library has loaded.
    void ResolveSource();
    /// An instance stands for its own source. This object's instances, if any, go their own way.
    void InstanciateFrom(GO3dObjBC* pFromObj);
    /// It keeps what it showed, as its own. Also befalls the instances of a source that ends.
    void Uninstanciate();

    // Geometry.

    [[nodiscard]] RZGeometry* GetGeometry(u32 uiGeomId = 0) const;
    /// The geometry slots of the drawn data.
    [[nodiscard]] u32 GetGeomCount() const;
    [[nodiscard]] u32 GetNbLODs(u32 uiGeomId) const;
    /// Whether the slot's geometry has yet to be asked for its second-stage data.
    [[nodiscard]] bool IsGeomDirty(u32 uiGeomId) const;
    [[nodiscard]] bool HasAuxGeometry() const;

    /// Null empties. The hierarchy counts only for slot 0; the one that it has keeps its pose, as
    /// does kKeepHierarchy.
    void AllocateGeometryHierarchy(RZGeometry* pGeometry, RZHierarchy* pHierarchy, u32 uiGeomId,
                                   bool bAcquireDiscardableData);
    /// An instance first takes its own copy of what it shows. Its bones go to the rest pose.
    void SetOwnHierarchy(RZHierarchy* pHierarchy);
    /// Returns the slot that it took, or -1.
    int AddAuxGeometry(RZGeometry* pGeometry);
    bool RemoveAuxGeometry(u32 uiGeomId);

    /// kNoLOD for an empty slot.
    [[nodiscard]] u32 GetLOD(float fDistance, u32 uiGeomId) const;

    void MorphSetWeight(u32 uiMorph, float fWeight, u32 uiGeomId = 0);
    void MorphsReset();

    // Bones.

    [[nodiscard]] BoneID FindBoneIndexFromCRC(u32 uiCRC) const;
    [[nodiscard]] u32 FindConstraintGroupIDFromCRC(u32 uiCRC) const;
    [[nodiscard]] std::span<BUFrame> GetBoneFrames() const override;
    /// While a cutscene has taken it over.
    [[nodiscard]] bool IsPlayingCutscene() const override;
    /// Its animation: the cutscene's keys.
    void UpdateCutsceneActor(float fDeltaT) override { UpdateAnims(fDeltaT); }

    /// Does nothing unless it has that bone.
    void AddChild(GOGameObj* pChild, BoneID uiBone);

    /// What is null stays as it is; up and at go together.
    void BoneSetLocalPos(BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
                         const BUVector3* pTrans, const BUVector3* pScale);
    void BoneSetWorldPos(BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
                         const BUVector3* pTrans, const BUVector3* pScale);

    /// Between these two the setters leave their consequences to the end.
    void BeginMultiBoneUpdate() { mui3dObjFlags |= k3dObjFlag_MultiBoneUpdate; }
    void EndMultiBoneUpdate();

    /// The caller checks the bone.
    void GetBoneLocalMat(BoneID uiBone, BUMatrix& out) const;
    void GetBoneWorldMat(BoneID uiBone, BUMatrix& out) const;

    /// Takes a vertex from where it was bound to where the bone has it, in the object's space.
    [[nodiscard]] BUMatrix GetSkinMatrix(u32 uiBone) const;

    /// Works out the bones from that one on, then the bounds and the places of what hangs on them.
    void UpdateHierarchy(u32 uiFirstBone = 0);
    /// Back to the rest pose, its animations' too; with the flag, they stop.
    void ResetHierarchy(bool bStopAllAnims = false);
    /// After its animation wrote the bones: what hangs on them, its instances and its bounds
    /// follow.
    void UpdateChilds();

    /// The trails that its package gave it, for the trail manager.
    [[nodiscard]] std::span<const GRMotionTrailLoadInfo> GetMotionTrailLoadInfos() const
    {
        return mMotionTrailLoadInfos;
    }

    // Animation.

    [[nodiscard]] ANAnimationHandler* GetAnimHandler() const { return mpAnimationHandler; }
    /// Runs its handler for one frame: UpdateBegin, Update for each sample, UpdateEnd.
    void UpdateAnims(float fDeltaT);

    // Bounds and visibility.

    void BSphereActivate(bool bAccurate);
    void SetFaceCamera(bool bFaceCamera);
    void SetCustomCalcWorld(CalcWorldFunction pfnCalcWorld)
    {
        m3dObjComponents.SetComponentValue(k3dObjComponent_CustomCalcWorld, pfnCalcWorld);
    }

    void ComputeBoundingVolume();
    [[nodiscard]] BUSphere GetBoundingSphere() const;
    /// The sphere of its clip entry, or without one its geometry's, placed in the world. Writes
    /// what is not null.
    void GetBoundingSphere(BUVector3* pCentre, float* pRadius) const;

    [[nodiscard]] float GetOpacity() const
    {
        return m3dObjComponents.GetComponentValue(k3dObjComponent_Opacity, 1.0f);
    }
    /// It fades in and out over half a second, as it crosses its fade distance in a camera's view.
    float ComputeDistanceOpacity(u32 uiRenderCamIdx, bool bWithinFadeDistance);

    void UpdateBoundingVolume() override { ComputeBoundingVolume(); }
    /// Its motion trails take the mask too: with 0 they leave the clip tree along with it.
    void SetRenderCamMask(u32 uiMask) override;
    [[nodiscard]] ViewState GetViewState() const override;
    [[nodiscard]] bool IsFartherFromCameras(float fVisible, float fHidden) const override;
    void SetCustomFrequencyDistance(float fDistance) override
    {
        mInfo.mfCustomDistance = fDistance;
    }

    // Shadows: an instance casts and receives as its source does.

    [[nodiscard]] const GOShadowSourceParams& GetShadowSourceParams() const
    {
        return mpInstanceInfo->shadowParams;
    }
    /// Stores the settings in the object's own data: those of an instance's source stay as they
    /// are. The hold on a shadow texture's texels is the caller's, through HoldShadowTexels.
    void SetShadowSourceParams(const GOShadowSourceParams& params);
    /// Gives back the texels that the object asked for before, if any, then asks for those of
    /// the texture given (none with null). The object remembers which texture it asked for, so
    /// that what it gives back is always what it took, whatever its settings say by then.
    void HoldShadowTexels(RZTexture* pTexture);

    /// Null while it casts no projected shadow.
    [[nodiscard]] GO3dObjShadow* GetObjShadow() const { return mpObjShadow.Get(); }

    /// Makes or ends its shadow as its settings and its registration ask, and moves its volume.
    void UpdateShadowClipping();

    /// Their shadows are drawn with this one's.
    void FlagChildrenAsShadowGrouped();

    /// Around its geometry as posed, in world space.
    void ComputeShadowBSphere(BUSphere& out) const;

    // Materials.

    [[nodiscard]] GRMaterial* GetMaterial(u32 uiMatId, u32 uiGeomId) const;
    [[nodiscard]] u32 FindMaterialIndexFromCRC(u32 uiCRC, u32 uiGeomId) const;
    /// Made at the first call. Null for an instance.
    GeomMaterialInfo* GetMaterialInfo(u32 uiMatId, u32 uiGeomId);

    /// The handle is a MaterialAnimHandle, and the flags are MaterialAnimPlayFlags_e.
    void MaterialAnimPlay(u32 hAnim, u32 uiFlags, GameObjHandle hNotify,
                          GetObjParams* pNotifyParams, u32 uiGeomId);
    void MaterialAnimPlayByCRC(u32 uiMatCRC, u32 uiAnimCRC, u32 uiFlags, GameObjHandle hNotify,
                               GetObjParams* pNotifyParams, u32 uiGeomId);
    void MaterialAnimStop(u32 uiMatId, u32 uiGeomId);
    void MaterialAnimPause(u32 uiMatId, bool bPause, u32 uiGeomId);
    void MaterialAnimSetTime(u32 uiMatId, float fTime, u32 uiGeomId);
    void MaterialAnimSetSpeedScale(u32 uiMatId, float fSpeedScale, u32 uiGeomId);

    // Without an animation playing on the material, these give 0.
    [[nodiscard]] float MaterialAnimGetTime(u32 uiMatId, u32 uiGeomId) const;
    [[nodiscard]] float MaterialAnimGetDuration(u32 uiMatId, u32 uiGeomId) const;
    [[nodiscard]] float MaterialAnimGetSpeedScale(u32 uiMatId, u32 uiGeomId) const;
    /// How many animations the material carries.
    [[nodiscard]] u32 MaterialAnimGetCount(u32 uiMatId, u32 uiGeomId) const;
    /// What the animation playing on the material puts in place of one of its values. For colours
    /// and UVs the extra information is the index; a UV transform gives its translation.
    bool MaterialAnimGetTypeCurrentResult(u32 uiMatId, u32 uiGeomId,
                                          CMMaterialAnimationTypes_e eType, u32 uiAdditionalInfo,
                                          BUVector4& vResult) const;

    /// Asks for or gives back a material's second-stage textures.
    void MaterialLoadDiscardableData(u32 uiMatId, bool bImmediate, u32 uiGeomId);
    void MaterialUnloadDiscardableData(u32 uiMatId, u32 uiGeomId);
    [[nodiscard]] bool MaterialIsDiscardableDataLoaded(u32 uiMatId, u32 uiGeomId) const;

    u32 mui3dObjFlags = 0;
    GOComponentArray m3dObjComponents;
    float mfClipDistance = kfFloatMax; ///< It is not drawn from farther away.
    u32 muiLightMask = 0xFFFFFFFF;
    u32 muiLastRenderedLOD = 0;
    u32 muiLastRenderedFrame = 0; ///< The graphics manager's draw frame of muiLastRenderedLOD.
    u32 muiMatAnimsCount = 0;
    ANAnimationHandler* mpAnimationHandler = nullptr; ///< Null while it has no animation.
    GO3dObjSourceInfo* mpInstanceInfo = &mInfo;
    GO3dObjOptFlags_e mui3dObjOptFlags{};

protected:
    GO3dObjBC();
    GO3dObjBC(const GO3dObjBC& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    [[nodiscard]] bool IsComplete() const override { return !mInfo.mpGeomList.IsEmpty(); }
    void InitColVolumes(PSRigidBodyGO& body) override;
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

    [[nodiscard]] static bool IsEnabledAtFirst(const GRMaterial* pMaterial);

    /// Its places with the shadow managers and the texels of its shadow texture. The final class
    /// gives them up as it ends, while it is still whole.
    void RegisterShadows(bool bRegister);

    WWiseSwitchStateInfo mSwitchForAllBones{};
    bool mbHasSwitchForAllBones = false;

private:
    static constexpr u32 kMaxRenderCams = 4;

    struct DistanceFade {
        float fOpacity = 1.0f;
        bool bWithin = true;
        u32 uiNextFrame = 0; ///< The frame after the last in which the camera saw it.
    };

    [[nodiscard]] GO3dObjBC* GetSource() const
    {
        return m3dObjComponents.GetComponentValue<GO3dObjBC*>(k3dObjComponent_Source);
    }

    bool LoadRecord(LDChunk& chunk, BUStream& stream);
    bool LoadMotionTrail(LDChunk& chunk, BUStream& stream);
    bool LoadShadowRecord(LDChunk& chunk, BUStream& stream);
    /// Takes a slot in the trail manager with the trails of its package, or copies of its source's.
    void AttachMotionTrails();
    /// How many times a second the fastest of the object's enabled trails samples; 0 without one.
    [[nodiscard]] float GetTrailSampleFrequency() const;
    bool LoadSlot(u32 uiGeomId, u32 uiGeometryCRC, u32 uiHierarchyCRC);
    void CopyInfo(const GO3dObjSourceInfo& source);
    void ReleaseInfo();
    void SetSlotGeometry(GO3dObjGeomInfo& slot, RZGeometry* pGeometry);
    void AcquireData();
    void LeaveSource();

    void SetHierarchy(RZHierarchy* pHierarchy);
    /// An object with a hierarchy of its own is animated through a handler; others have none.
    void FitAnimationHandler();
    void DestroyAnimationHandler();
    void ReattachChildren();
    void OnBoneSet(BoneID uiBone);
    void UpdateBoneFrames(u32 uiFirstBone);
    void FollowPose();
    [[nodiscard]] BUSphere ComputePoseSphere() const;

    void UpdateMaterialAnims(float fDeltaT);
    void FreeMaterialAnim(GeomMaterialInfo& info);
    void FreeMaterialInfos(GO3dObjGeomInfo& slot);
    /// Of a slot whose geometry is loaded: the object's own, which an instance has none of, or
    /// that of what it shows.
    [[nodiscard]] ANMaterialAnim* GetMaterialAnim(u32 uiMatId, u32 uiGeomId,
                                                  bool bDrawn = false) const;

    GO3dObjSourceInfo mInfo;
    BUOwned<GO3dObjShadow> mpObjShadow;
    GOTextureUsage mShadowTexels; ///< The texture whose texels the object has asked for.
    DistanceFade mFades[kMaxRenderCams];
    ANMaterialAnim* mpUpdatingAnim = nullptr;

    u32 muiSourceCRC = kNoCRC;    ///< From the record, until it is resolved.
    u32 muiBlendTreeCRC = kNoCRC; ///< From the record, until the object takes the tree.
    GO3dObjBC* mpFirstInstance = nullptr;
    GO3dObjBC* mpNextInstance = nullptr;

    /// An instance's copy of its source's bones, rooted in its own frame, for children to hang on.
    BUHeapArray<BUFrame> mInstanceFrames;

    BUArray<GRMotionTrailLoadInfo> mMotionTrailLoadInfos{0, 1};
};
