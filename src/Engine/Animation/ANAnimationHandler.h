#pragma once

#include "API/APIAnimationTypes.h"
#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUQuaternion.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Engine/Animation/TreeStruct/ANTree.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"

class ANAnimCue;
class ANBlender;
class ANCutSceneObject;
class ANProcedural;
class GO3dObjBC;
class PSPrimGroup;
struct BUFrame;
struct CMHierarchyNode;

/// Where a cue or blender is: the tree that holds it and the node itself.
struct ANOperationFastAccess {
    AnimTreeHandle hAnimTree = kAnimTreeHandleInvalid;
    ANNode* uiNode = nullptr;
};

/// The root motion of one frame, in the object's own space.
struct ANMoveByAnimDisplacements {
    BUVector3 vLinearDisplacement{0.0f};
    BUQuaternion qAngularDisplacement = BUQuaternion::Identity();
};

/// The bits of ANAnimationHandler::muiTreeFlags.
enum ANTreeFlags_e : u32 {
    kTreeFlag_BSphereComputed = 0x1, ///< This frame.
    kTreeFlag_Animated = 0x4,        ///< A cue has played; without it the update does nothing.
    kTreeFlag_RestPose = 0x8,        ///< Cleared by every write of the pose.
    kTreeFlag_Constructed = 0x10,
    kTreeFlag_RootMotionConsumed = 0x20, ///< By the object's body.
    kTreeFlag_HasRootMotion = 0x40,      ///< In this frame.
    kTreeFlag_TemporaryAccurate = 0x80,  ///< The per-bone sphere was switched on for one update.
    kTreeFlag_Updating = 0x100,
};
API_FLAG_OPERATORS(ANTreeFlags_e)

/// What the finalize job of one sample needs.
struct ANJobFinalizeUpdate {
    ANAnimationHandler* pAnimHandler = nullptr;
    ANUpdateNode* pRootBlendJob = nullptr;
    ANAnimBuffer* pRootBlenderBuffer = nullptr; ///< What the root blender made.
    ANAnimBuffer* pRootBuffer = nullptr;        ///< The active tree's own pose.
    float fDeltaT = 0.0f;                       ///< Seconds of the frame, times the speed scale.
    float fSampleTime = 0.0f;                   ///< fDeltaT / uiSampleCount.
    u32 uiSample = 0;
    u32 uiSampleCount = 1; ///< More than one while a motion trail samples finer.
    s32 iMotionTrailMgrHandle = -1;
};

/// One frame's update, filled by the 3D object.
struct ANUpdateInfo {
    ANBuffersInfo buffersInfo;
    ANJobFinalizeUpdate jobFinalize;
};

/// Hooks for tools; they do nothing here.
struct ANContextInfo {
    GO3dObjBC* mpObj3d = nullptr;

    void Initialize() {}
    void ProfileStart() {}
    void ProfileStop() {}
    void DebugFileUpdate() {}
    void DebugActionUpdate() {}
    void DebugTerminate() {}
};

/// The animation of one model: itself its own tree, it may also hold a cutscene tree and a
/// voice-over tree, which take precedence. Each frame the object calls UpdateBegin, Update once a
/// sample and UpdateEnd; the pose then goes into the object's bones. Made and ended by the 3D
/// object (from a pool of 256), which calls Terminate first. Main thread only.
class ANAnimationHandler final : public ANTreeBlend {
public:
    BU_POOLED(ANAnimationHandler, 16, 256, 32, kMemoryHeap_Main);

    explicit ANAnimationHandler(GO3dObjBC* pObj);
    ~ANAnimationHandler() override;

    /// Prepares every pool of the animation tree code. Once, at start-up.
    static void StaticsInit();

    // Set-up.

    /// False while the tree has animation leaves.
    bool Initialize();
    /// A model's tree can be set only while it has no animation leaves. An invalid handle or a
    /// missing resource gives an empty tree.
    bool InitializeFromBlendTreeID(GO3dObjBC& obj, ResourceHandle hTree);
    void ResetAnimBSphere();
    void Copy(GO3dObjBC& obj, const ANAnimationHandler& other);
    /// Stops everything and leaves the manager's table.
    void Terminate();

    // Addressing.

    [[nodiscard]] ANTree* TreeGetFromHandle(AnimTreeHandle hTree);
    static void MakeNodeAccess(const ANTree* pTree, ANNode* pNode, ANOperationFastAccess& out);
    ANAnimCue* ValidateAnimCue(const AnimCueGetParams& get, ANOperationFastAccess& out,
                               bool bCheckAnim, bool);
    ANBlender* ValidateBlender(const BlenderGetParams& get, ANOperationFastAccess& out);
    static ANAnimCue* AnimCueGetFromFastAccess(const ANOperationFastAccess* pAccess);
    ANTree* BlendTree() { return this; }
    /// The voice-over tree, else the cutscene tree, else this one.
    [[nodiscard]] ANTree* GetActiveTree();

    // Cue operations; never queued here.

    /// The handle of the tree that the cue now plays, or all ones; all ones on failure too.
    AnimTreeHandle AnimCuePlay(ANOperationFastAccess* pAccess, AnimCueParams* pParams,
                               u32 uiParamsCount);
    void AnimCueStop(ANOperationFastAccess* pAccess);
    void AnimCueSetAddFade(ANOperationFastAccess* pAccess, const AnimFade* pFade);
    void AnimCueAllStop(const AnimCueGetParams& get);
    void AnimCueAllSetSpeed(const AnimCueGetParams& get, float fSpeed);

    // The frame.

    void UpdateBegin(ANUpdateInfo& info);
    void Update(ANUpdateInfo& info);
    void UpdateEnd(ANUpdateInfo& info);
    /// Run by the job front when the finalize job is pushed.
    void JobFinalize(ANJobFinalizeUpdate& job);

    // Root motion.

    void MoveByAnimReset();
    void MoveByAnimAddDisplacement(const BUVector3& vDisplacement, const BUQuaternion& qRotation);

    // Around the physics step.

    void PrePhysicUpdate(float fDeltaT);
    void PostPhysicUpdate(float fDeltaT);

    // Poses.

    ANAnimBuffer* GetBlendTreeBuffer() { return GetBuffer(*this); }
    void BlendRootBuffer(ANAnimBuffer* pBuffer, float fWeight);
    ANAnimBuffer* BufferGetTemp() const;
    static void BufferReleaseTemp(ANAnimBuffer* pBuffer);

    // Writing the pose into the object; these come with the keyframe code.

    void ApplyTransforms(bool bComputeBSphere);
    /// While a cutscene drives the root: bone 0's animated transform moves the whole object, to
    /// that transform x the cutscene object's start placement, and bone 0 itself stays at rest.
    void UpdateCutSceneObjectPos(const CMTransforms& trs);
    void HierarchyUpdate(GO3dObjBC& obj, u32 uiStartBone, bool bAccurate);
    bool HierarchyUpdateRotationOptimized(GO3dObjBC& obj, u32 uiBone);
    void HierarchyReset(GO3dObjBC& obj, bool bStopAllAnims);
    void HierarchyComputeBSphere(GO3dObjBC& obj, u32 uiStartBone);
    void BSphereUpdate();
    void BSphereComputeBone(const CMHierarchyNode& node, const BUFrame& frame, BUSphere& result,
                            bool& bInit);
    void BSphereComputeWorld(const GO3dObjBC& obj, BUSphere& out) const;
    void BSphereRemoveTemporaryAccurate();
    void UpdateBSphereFromPrimGroup(PSPrimGroup* pGroup);

    // Cutscenes.

    AnimTreeHandle CutSceneStart(ANCutSceneObject* pObject, AnimCuePlayParams& params);
    void CutSceneStop();
    void CutScenePrepareStop();
    bool CutSceneGetMainAnimCue(ANOperationFastAccess& out);
    [[nodiscard]] ANCutSceneObject* CutSceneGetObject() const { return mpCutSceneObject; }
    [[nodiscard]] bool CutSceneIsPlaying() const { return mpCutSceneObject != nullptr; }

    // Voice-over: the 3D object sets the animation it wants and the sound that it follows.

    void UpdateVOAnimation();
    void AnimPlayVOAnimation(u32 uiFileCRC, AudioHandle hAudio);
    void AnimStopVOAnimation();

    [[nodiscard]] GO3dObjBC& GetObj() const { return *mContextInfo.mpObj3d; }
    [[nodiscard]] const ANBufferSizes& GetBufferSizes() const { return mBufferSizes; }
    void RefreshBufferSizes();

    ANContextInfo mContextInfo;
    float mfSpeedScale = 1.0f;
    BUSphere mAnimBSphere = {kvZero, 1.0f}; ///< In the object's space.
    ANMoveByAnimDisplacements mMoveByAnim;
    float mfTimeScaleInv = 1.0f;
    float mfHierAnimScale = 1.0f;
    ANTreeFlags_e muiTreeFlags = kTreeFlag_Constructed;
    u32 muiLastUpdateFrameCount = 0xFFFFFFFF;
    ANProcedural* mpPostPhysicAnim = nullptr;
    ANProcedural* mpPrePhysicAnim = nullptr;
    ANCutSceneObject* mpCutSceneObject = nullptr;
    ANTree* mpCutsceneBlendTree = nullptr;
    ANTree* mpVOAnimationBlendTree = nullptr;
    u32 muiDesiredVOAnimationFileCRC = 0xFFFFFFFF;
    AudioHandle mhAudioHandle = 0xFFFFFFFF;
    u32 muiCurrentVOAnimationFileCRC = 0xFFFFFFFF;

private:
    void DeleteUtilTree(ANTree*& pTree);

    ANBufferSizes mBufferSizes; ///< Of a pose of the object, kept up to date with its model.
};
