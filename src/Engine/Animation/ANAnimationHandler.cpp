/*
 * Runs a model's animation from request to finished pose. Single-cue calls act at once on a node
 * that was looked up by tree handle and CRC. Within a frame, UpdateBegin, one Update per sample
 * and UpdateEnd must come in that order: Update runs the active tree's root blender and pushes a
 * job that comes back through JobFinalize to write the bones. Cutscenes and voice-overs each get a
 * tree of their own, made on demand. The voice-over tree borrows the root blender beneath it, so
 * it has to go before the tree it borrowed from.
 */
#include "Engine/Animation/ANAnimationHandler.h"

#include "Engine/Animation/AnimType/ANAnimationKF.h"

#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/Procedural/ANProceduralTransition.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

/// Root motion that ignores the engine's time scale.
constexpr u32 kBodyFlag_RootMotionUnscaled = 0x40;
/// Seconds into its line below which a voice-over animation starts from its beginning.
constexpr float kfVOAnimationMinStartTime = 0.01f;

} // namespace

ANAnimationHandler::ANAnimationHandler(GO3dObjBC* pObj)
{
    mContextInfo.mpObj3d = pObj;
    RefreshBufferSizes();
    ANAnimationMgr::TreeRegister(this);
}

ANAnimationHandler::~ANAnimationHandler()
{
    // Catches a handler that still holds cues or a utility tree; after a proper Terminate there is
    // nothing left to stop.
    if (mppAnimCues || mpCutsceneBlendTree || mpVOAnimationBlendTree)
        Terminate();
    ANAnimationMgr::TreeUnregister(this);
}

void ANAnimationHandler::StaticsInit()
{
    ANAnimationTree::StaticInit();
    ANAnimationTrans::StaticInit();
    ANProceduralTransitionAdd::StaticInit();
    ANAnimCue::StaticInit();
    ANBlender::StaticInit();
    ANTreeAnim::StaticInit();
    ANTreeUtil::StaticInit();
    ANAnimationHandler::StaticInit();
    ANKeyframesStaticInit();
}

void ANAnimationHandler::RefreshBufferSizes()
{
    Buffer::GetBufferSizes(*this, mBufferSizes);
}

// Set-up

bool ANAnimationHandler::Initialize()
{
    // A tree with cues is left untouched, so InitializeFromBlendTreeID cannot replace a tree that
    // is in use.
    if (AnimCueGetCount() > 0)
        return false;
    ResetAnimBSphere();
    RefreshBufferSizes();
    if (GetObj().GetGeometry(0)) {
        // The sizes were refreshed just above, so the buffer fetched next fits the present
        // geometry; the old one may have been made for another model.
        Buffer::ReleaseBuffer(std::exchange(mpRootBuffer, nullptr));
        GetBuffer(*this);
    }
    return true;
}

bool ANAnimationHandler::InitializeFromBlendTreeID(GO3dObjBC&, ResourceHandle hTree)
{
    if (!Initialize())
        return false;
    RZResource* pResource =
        hTree == kResourceHandleInvalid ? nullptr : RZResourceMgrBC::sHandles.GetObj(hTree);
    auto* pTree = pResource ? pResource->As<RZAnimTree>() : nullptr;
    // A missing tree counts as success: the object simply ends up with an empty tree.
    if (!pTree) {
        DeleteTree(*this);
        return true;
    }
    return InitializeFromResource(*this, pTree);
}

void ANAnimationHandler::ResetAnimBSphere()
{
    if (AnimCueGetCount() == 0) {
        if (const RZGeometry* pGeometry = GetObj().GetGeometry(0))
            mAnimBSphere = pGeometry->mBSphere;
    }
}

void ANAnimationHandler::Copy(GO3dObjBC&, const ANAnimationHandler& other)
{
    // Comes first because it resets the sphere from the geometry, which would overwrite the copied
    // one.
    Initialize();
    mAnimBSphere = other.mAnimBSphere;
    muiTreeFlags = other.muiTreeFlags;
    muiLastUpdateFrameCount = 0xFFFFFFFF;
    ANTree::Copy(*this, other);
}

// The order matters. The voice-over goes first, as its root blender may point into the cutscene
// tree or this one; then the cutscene lets go, and only then is this tree taken down. CutSceneStop
// may run after the actor has already stopped things, since deleting a null tree does nothing.
void ANAnimationHandler::Terminate()
{
    AnimStopVOAnimation();
    // A cutscene that holds this object hands it back now, while there is still an object.
    if (ANCutSceneObject* pActor = mpCutSceneObject)
        pActor->Terminate();
    CutSceneStop();
    for (u32 i = 0; i < AnimCueGetCount(); ++i)
        AnimCueGet(i)->Stop(*this, true);
    ANTree::Terminate(*this);
}

// Addressing

ANTree* ANAnimationHandler::TreeGetFromHandle(AnimTreeHandle hTree)
{
    // One handle value is an alias for the handler's own tree; any other is looked up in the
    // manager's table and may give null, which callers check.
    return hTree == kAnimTreeHandleBlendTree ? this : ANAnimationMgr::TreeGetFromHandle(hTree);
}

void ANAnimationHandler::MakeNodeAccess(const ANTree* pTree, ANNode* pNode,
                                        ANOperationFastAccess& out)
{
    // Stores the tree's own handle, which need not be the one the caller asked with, such as the
    // alias for this tree.
    out = {pTree->GetHandle(), pNode};
}

// Fails with null when the tree is unknown or has no resource, when the CRC names no cue, or, with
// bCheckAnim, when the cue has no current animation. The result is cleared first, so after a
// failure it holds an invalid handle and a null node.
ANAnimCue* ANAnimationHandler::ValidateAnimCue(const AnimCueGetParams& get,
                                               ANOperationFastAccess& out, bool bCheckAnim, bool)
{
    out = {};
    ANTree* pTree = TreeGetFromHandle(get.hAnimTree);
    if (!pTree || !pTree->GetResource())
        return nullptr;
    ANAnimCue* pCue =
        pTree->AnimCueGet(pTree->GetResource()->FindCueIndexFromCRC(get.uiAnimCueCRC));
    if (!pCue || (bCheckAnim && !pCue->GetCurrentAnim()))
        return nullptr;
    MakeNodeAccess(pTree, pCue, out);
    return pCue;
}

ANBlender* ANAnimationHandler::ValidateBlender(const BlenderGetParams& get,
                                               ANOperationFastAccess& out)
{
    out = {};
    ANTree* pTree = TreeGetFromHandle(get.hAnimTree);
    if (!pTree || !pTree->GetResource())
        return nullptr;
    ANBlender* pBlender =
        pTree->BlenderGet(pTree->GetResource()->FindBlenderIndexFromCRC(get.uiBlenderCRC));
    if (pBlender)
        MakeNodeAccess(pTree, pBlender, out);
    return pBlender;
}

ANAnimCue* ANAnimationHandler::AnimCueGetFromFastAccess(const ANOperationFastAccess* pAccess)
{
    // The cast is unchecked: the access must come from ValidateAnimCue or CutSceneGetMainAnimCue,
    // not from ValidateBlender, whose node is a blender.
    return static_cast<ANAnimCue*>(pAccess->uiNode);
}

ANTree* ANAnimationHandler::GetActiveTree()
{
    if (mpVOAnimationBlendTree)
        return mpVOAnimationBlendTree;
    return mpCutsceneBlendTree ? mpCutsceneBlendTree : this;
}

// Cue operations

AnimTreeHandle ANAnimationHandler::AnimCuePlay(ANOperationFastAccess* pAccess,
                                               AnimCueParams* pParams, u32 uiParamsCount)
{
    ANAnimCue* pCue = AnimCueGetFromFastAccess(pAccess);
    ANTree* pTree = TreeGetFromHandle(pAccess->hAnimTree);
    if (!pCue || !pTree || !pCue->Play(*this, *pTree, pParams, uiParamsCount, true))
        return kAnimTreeHandleInvalid;
    // Set only once a cue has really started; until then the frame functions return early.
    muiTreeFlags |= kTreeFlag_Animated;
    return pCue->TreeGetHandle();
}

void ANAnimationHandler::AnimCueStop(ANOperationFastAccess* pAccess)
{
    if (ANAnimCue* pCue = AnimCueGetFromFastAccess(pAccess))
        pCue->Stop(*this, true);
}

void ANAnimationHandler::AnimCueSetAddFade(ANOperationFastAccess* pAccess, const AnimFade* pFade)
{
    ANAnimCue* pCue = AnimCueGetFromFastAccess(pAccess);
    ANAnimSlot* pSlot = pCue ? pCue->GetCurrentAnim() : nullptr;
    // Only additive keyframe animations take this fade; for other types the call does nothing.
    if (pSlot && pFade && pSlot->GetType() == kAnimation_AnimationKFAdd)
        pSlot->SetAddFade(*pFade, *pCue);
}

// Only the tree handle of the request is used, not its cue CRC. An unknown tree makes the loop run
// zero times.
void ANAnimationHandler::AnimCueAllStop(const AnimCueGetParams& get)
{
    ANTree* pTree = TreeGetFromHandle(get.hAnimTree);
    for (u32 i = 0; pTree && i < pTree->AnimCueGetCount(); ++i)
        pTree->AnimCueGet(i)->Stop(*this, true);
}

void ANAnimationHandler::AnimCueAllSetSpeed(const AnimCueGetParams& get, float fSpeed)
{
    ANTree* pTree = TreeGetFromHandle(get.hAnimTree);
    for (u32 i = 0; pTree && i < pTree->AnimCueGetCount(); ++i) {
        // Cues without a current animation are passed over, so the speed does not carry over to
        // one that starts later.
        if (ANAnimSlot* pSlot = pTree->AnimCueGet(i)->GetCurrentAnim())
            pSlot->mfSpeed = ANValidation::ValidateSpeed(fSpeed, pSlot->mfSpeed);
    }
}

// The frame

void ANAnimationHandler::UpdateBegin(ANUpdateInfo& info)
{
    BUAssert(!(muiTreeFlags & kTreeFlag_Updating)); // An object's updates do not nest.
    // Set before the early return, so that UpdateEnd finds it on an object without animation too.
    muiTreeFlags |= kTreeFlag_Updating;
    if (!(muiTreeFlags & kTreeFlag_Animated))
        return;
    muiTreeFlags &= ~kTreeFlag_BSphereComputed;
    muiLastUpdateFrameCount = gpEngineMgrPtr ? gpEngineMgrPtr->GetFrameCount() : 0;
    // The model may have changed since the last frame, and the frame's buffers are set up right
    // after this.
    RefreshBufferSizes();
    info.buffersInfo.Init(*this);
}

// Evaluates the active tree for one sample. If the root blender reports nothing to show, no
// finalize job is pushed and the bones keep their earlier pose.
void ANAnimationHandler::Update(ANUpdateInfo& info)
{
    BUAssert(muiTreeFlags & kTreeFlag_Updating); // Between UpdateBegin and UpdateEnd.
    if (!(muiTreeFlags & kTreeFlag_Animated))
        return;
    // Must precede GetActiveTree, because it can create or delete the voice-over tree that would
    // be chosen there.
    UpdateVOAnimation();
    ANTree* pActive = GetActiveTree();
    ANBlender* pRoot = pActive->GetRootBlender();
    if (!pRoot)
        return;

    // Room for one node per cue and per blender of the active tree.
    ANTreeUpdate pass(0.0f, &info.buffersInfo,
                      pActive->AnimCueGetCount() + pActive->BlenderGetCount());
    ANAnimBuffer* pRootBuffer = pActive->GetBuffer(*this);
    ANJobsBlend::ResetUpdate(pRootBuffer);
    ANUpdateNode* pNode = pass.GetNextNode();
    if (!pNode)
        return;
    ANUpdateNode& node = *pNode;
    node = {};
    node.muiUpdateState = kANUpdateState_updateNow;
    // The tree advances by the sample's share of the frame: 0.02 s in 4 samples gives four updates
    // of 0.005 s.
    node.mfDeltaT = info.jobFinalize.fSampleTime;
    node.mfAnimWeight = node.mfMoveWeight = 1.0f;
    node.muiUpdateFlags = kANUpdate_Inherited;
    node.muiJobInfo = kANJobType_Blend | kANJobIndex_None;
    node.mpBlender = pRoot;
    node.mpTreeBlender = pActive;
    node.mpBuffer = pRootBuffer;
    node.mpJobFinalize = &info.jobFinalize;
    // Points into the local pass, so it is good only for a finalize job that runs during the push
    // below, not for one kept until later.
    info.jobFinalize.pRootBlendJob = &node;

    if (pRoot->Update(*this, pass, node, pRootBuffer, true)) {
        info.jobFinalize.pRootBlenderBuffer = node.mpBuffer;
        info.jobFinalize.pRootBuffer = pRootBuffer;
        info.jobFinalize.pAnimHandler = this;
        // The root blender may hand back another buffer than it was given. ApplyTransforms reads
        // the active tree's own buffer, so the result has to be moved there first.
        if (node.mpBuffer != pRootBuffer)
            ANJobsBlend::Replace(*pRootBuffer, *node.mpBuffer);
        ANJobsMgrBC::PushJobFinalizeUpdate(info.jobFinalize);
    }
}

void ANAnimationHandler::JobFinalize(ANJobFinalizeUpdate& job)
{
    // HierarchyUpdate may have switched the per-bone sphere on for a single update; it ends here,
    // before this pose is written.
    BSphereRemoveTemporaryAccurate();
    // With 4 samples only index 3 is the last. The earlier ones skip the bounds and feed the
    // motion trail instead; with a single sample, index 0 is already the last.
    const bool bLast = job.uiSample + 1 >= job.uiSampleCount;
    ApplyTransforms(bLast);
    if (!bLast && gpGraphicsMgrPtr)
        gpGraphicsMgrPtr->mMotionTrailMgr.SuperSample(job.iMotionTrailMgrHandle, job.fDeltaT,
                                                      job.uiSample, job.fSampleTime);
}

void ANAnimationHandler::UpdateEnd(ANUpdateInfo& info)
{
    BUAssert(muiTreeFlags & kTreeFlag_Updating);
    if (muiTreeFlags & kTreeFlag_Animated) {
        // The sphere is still missing when no finalize job ran this frame, for instance because
        // the root blender had nothing to show.
        if (!(muiTreeFlags & kTreeFlag_BSphereComputed))
            BSphereUpdate();
        info.buffersInfo.Terminate();
    }
    muiTreeFlags &= ~kTreeFlag_Updating;
}

// Root motion

void ANAnimationHandler::MoveByAnimReset()
{
    const float fTimeScale = gpEngineMgrPtr ? gpEngineMgrPtr->mfTimeScale : 1.0f;
    // A time scale of 0.5 gives a factor of 2. A scale of 0 gives 1, which avoids a division by
    // zero.
    mfTimeScaleInv = fTimeScale != 0.0f ? 1.0f / fTimeScale : 1.0f;
    bool bReset = true;
    if (const PSRigidBodyGO* pBody = GetObj().GetPhysic()) {
        bool bHasModule = false;
        bool bInContext = false;
        bReset = !pBody->IsMoveByAnimEnabled(bHasModule, bInContext);
        if (pBody->GetPhysicFlags() & kBodyFlag_RootMotionUnscaled)
            mfTimeScaleInv = 1.0f;
    }
    // Without a body, or with one that does not move by animation, the motion is dropped each
    // time. Otherwise it keeps adding up until the body has marked it as consumed.
    if (bReset || (muiTreeFlags & kTreeFlag_RootMotionConsumed)) {
        mMoveByAnim = {};
        muiTreeFlags &= ~(kTreeFlag_RootMotionConsumed | kTreeFlag_HasRootMotion);
    }
}

void ANAnimationHandler::MoveByAnimAddDisplacement(const BUVector3& vDisplacement,
                                                   const BUQuaternion& qRotation)
{
    muiTreeFlags |= kTreeFlag_HasRootMotion;
    const BUQuaternion qScaled = qRotation * mfTimeScaleInv;
    mMoveByAnim.qAngularDisplacement = mMoveByAnim.qAngularDisplacement * qScaled;
    // Adds to what is already there, so several samples or cues sum up. At a time scale of 0.5, a
    // displacement of 0.1 counts as 0.2.
    mMoveByAnim.vLinearDisplacement += vDisplacement * mfTimeScaleInv;
}

// Around the physics step

void ANAnimationHandler::PrePhysicUpdate(float fDeltaT)
{
    bool bChanged = false;
    // The next pointer is read after the call, so a procedural must not delete itself in its
    // update. The |= evaluates its right side each time, so each one is updated even after an
    // earlier one reported a change.
    for (ANProcedural* pProc = mpPrePhysicAnim; pProc; pProc = pProc->mpNextPrePhysicAnim)
        bChanged |= pProc->UpdatePrePhysic(*this, fDeltaT);
    if (bChanged)
        ApplyTransforms(false);
}

void ANAnimationHandler::PostPhysicUpdate(float fDeltaT)
{
    bool bChanged = false;
    for (ANProcedural* pProc = mpPostPhysicAnim; pProc; pProc = pProc->mpNextPostPhysicAnim)
        bChanged |= pProc->UpdatePostPhysic(*this, fDeltaT);
    // One write of the pose serves all the procedurals, and it leaves the animation sphere as it
    // was.
    if (bChanged)
        ApplyTransforms(false);
}

// Poses

void ANAnimationHandler::BlendRootBuffer(ANAnimBuffer* pBuffer, float fWeight)
{
    ANAnimBuffer* pRoot = GetBlendTreeBuffer();
    // The root pose is both input and output, so repeated calls build on each other.
    ANJobsBlend::Blend(*pRoot, *pRoot, *pBuffer, fWeight);
    ApplyTransforms(false);
}

ANAnimBuffer* ANAnimationHandler::BufferGetTemp() const
{
    return Buffer::GetBuffer(*this);
}

void ANAnimationHandler::BufferReleaseTemp(ANAnimBuffer* pBuffer)
{
    Buffer::ReleaseBuffer(pBuffer);
}

// Cutscenes

void ANAnimationHandler::DeleteUtilTree(ANTree*& pTree)
{
    if (!pTree)
        return;
    // Terminate needs the handler, which a destructor does not get, so it runs before the delete.
    // The reference lets the member itself become null, which GetActiveTree relies on.
    pTree->Terminate(*this);
    delete std::exchange(pTree, nullptr);
}

AnimTreeHandle ANAnimationHandler::CutSceneStart(ANCutSceneObject* pObject,
                                                 AnimCuePlayParams& params)
{
    // The voice-over tree may have borrowed the root of this tree or of the cutscene tree, so it
    // goes before either is touched.
    AnimStopVOAnimation();
    // A cutscene tree that already exists is reused, and the new animation plays on its cue 0.
    if (!mpCutsceneBlendTree) {
        if (AnimCueGetCount() == 0)
            Initialize();
        mpCutsceneBlendTree = new ANTreeUtil();
        ANAnimationMgr::TreeRegister(mpCutsceneBlendTree);
        mpCutsceneBlendTree->InitializeFromResource(
            *this, gpAnimationMgrPtr->GetBuiltInTree(ANAnimationMgr::kBuiltInTree_Cutscene));
    }
    // One cutscene drives an object at a time: the one it played before lets go of it.
    if (ANCutSceneObject* pDropped = std::exchange(mpCutSceneObject, pObject);
        pDropped && pDropped != pObject)
        pDropped->SetObject(kGameObjHandleInvalid);
    muiTreeFlags |= kTreeFlag_Animated;
    ANAnimCue* pCue = mpCutsceneBlendTree->AnimCueGet(0);
    return pCue && pCue->PlayCutScene(*this, params) ? mpCutsceneBlendTree->GetHandle()
                                                     : kAnimTreeHandleInvalid;
}

void ANAnimationHandler::CutScenePrepareStop()
{
    // Has to precede the deletion below: the voice-over root may hold the cutscene tree's root
    // blender as its child.
    AnimStopVOAnimation();
    DeleteUtilTree(mpCutsceneBlendTree);
    // With no blender of its own the object has nothing left to play, so its frame updates become
    // idle. mpCutSceneObject stays set, and CutSceneIsPlaying stays true until CutSceneStop.
    if (BlenderGetCount() == 0)
        muiTreeFlags &= ~kTreeFlag_Animated;
}

void ANAnimationHandler::CutSceneStop()
{
    CutScenePrepareStop();
    mpCutSceneObject = nullptr;
}

bool ANAnimationHandler::CutSceneGetMainAnimCue(ANOperationFastAccess& out)
{
    if (!mpCutSceneObject || !mpCutsceneBlendTree)
        return false;
    // Cue 0 is the one that CutSceneStart plays.
    MakeNodeAccess(mpCutsceneBlendTree, mpCutsceneBlendTree->AnimCueGet(0), out);
    return true;
}

// Voice-over

void ANAnimationHandler::UpdateVOAnimation()
{
    // All ones stands for no animation. A wish of none with one current stops it; two different
    // values start the desired one; equal values do nothing.
    if (muiDesiredVOAnimationFileCRC == 0xFFFFFFFF && muiCurrentVOAnimationFileCRC != 0xFFFFFFFF) {
        AnimStopVOAnimation();
        muiCurrentVOAnimationFileCRC = 0xFFFFFFFF;
    } else if (muiDesiredVOAnimationFileCRC != muiCurrentVOAnimationFileCRC) {
        AnimPlayVOAnimation(muiDesiredVOAnimationFileCRC, mhAudioHandle);
        // Recorded whatever came of the play call, so one request leads to one attempt rather than
        // one a frame.
        muiCurrentVOAnimationFileCRC = muiDesiredVOAnimationFileCRC;
    }
}

void ANAnimationHandler::AnimPlayVOAnimation(u32 uiFileCRC, AudioHandle hAudio)
{
    RZResource* pResource = gpResourceMgrPtr->GetResourceByCRC(kCMResourceType_HAnim, uiFileCRC);
    auto* pAnim = pResource ? pResource->As<RZHAnim>() : nullptr;
    if (!pAnim || !pAnim->IsResLoaded(false)) {
        RZSafeRelease(pResource);
        return;
    }

    // Get() takes a reference for the cue, besides the one from the lookup that is released at the
    // end of the function. If the cue refuses the animation, the flag is switched on before Free()
    // so that the extra reference is given back.
    const auto playOn = [&](ANAnimCue& cue) {
        AnimPlayInfo info;
        info.mpResAnim = pAnim;
        pAnim->Get();
        info.mfAnimDuration = pAnim->mAnimInfo.fDuration;
        info.mbAnimAdditive = pAnim->mAnimInfo.uiFlags & RZAnimInfo::kFlag_Additive;
        info.mbReleaseRes = false;
        if (!cue.PlayValidated(*this, info)) {
            info.mbReleaseRes = true;
            info.Free();
        }
    };

    // The tree is already in place around the main blender, so only the animation on cue 1
    // changes.
    if (mpVOAnimationBlendTree) {
        if (ANAnimCue* pCue = mpVOAnimationBlendTree->AnimCueGet(1))
            playOn(*pCue);
    } else {
        // Picks what the voice-over is laid over: the cutscene's root if there is a cutscene tree,
        // else this tree's own root. With neither, nothing is started.
        ANBlender* pMain = AnimCueGetCount() > 0 ? GetRootBlender() : nullptr;
        if (mpCutsceneBlendTree)
            pMain = mpCutsceneBlendTree->GetRootBlender();
        if (pMain) {
            mpVOAnimationBlendTree = new ANTreeUtil();
            ANAnimationMgr::TreeRegister(mpVOAnimationBlendTree);
            mpVOAnimationBlendTree->InitializeFromResource(
                *this, gpAnimationMgrPtr->GetBuiltInTree(ANAnimationMgr::kBuiltInTree_Transition));
            ANBlender* pRoot = mpVOAnimationBlendTree->GetRootBlender();
            pRoot->SetBlendMode(kAnimBlender_ModeLayer);
            // Borrowed, not owned: AnimStopVOAnimation must clear this entry before the tree is
            // terminated.
            pRoot->mppChildren[0] = pMain;
            // Follows the swap, so that the update and move settings are made with the borrowed
            // blender in place.
            pRoot->SetUpdateChildren(*this, pRoot->muiParamsBlenderFlags, false);
            pRoot->SetMoveChildren(pRoot->muiParamsBlenderFlags);
            if (ANAnimCue* pCue = mpVOAnimationBlendTree->AnimCueGet(1)) {
                playOn(*pCue);
                // A line that is already under way takes its animation along to where it is.
                const ADAudioHandle* pSound =
                    gpAudio2MgrPtr ? gpAudio2MgrPtr->GetHandle(hAudio) : nullptr;
                // A sound 1.5 s into its line starts the animation at 1.5 s; one at 0.005 s, or no
                // sound at all, leaves it at the beginning.
                const float fSoundTime = pSound ? pSound->GetCumulTime() : 0.0f;
                if (ANAnimSlot* pSlot = pCue->GetCurrentAnim();
                    pSlot && fSoundTime > kfVOAnimationMinStartTime)
                    pSlot->SetTime(fSoundTime);
            }
        }
    }
    pResource->Release();
    muiTreeFlags |= kTreeFlag_Animated;
}

// Does nothing without a voice-over tree, so callers need not check. It leaves
// muiCurrentVOAnimationFileCRC alone: after a stop from elsewhere, UpdateVOAnimation does not
// start the same file again until the desired CRC changes.
void ANAnimationHandler::AnimStopVOAnimation()
{
    if (!mpVOAnimationBlendTree)
        return;
    // The main blender was only borrowed.
    if (ANBlender* pRoot = mpVOAnimationBlendTree->GetRootBlender())
        pRoot->mppChildren[0] = nullptr;
    if (ANAnimCue* pCue = mpVOAnimationBlendTree->AnimCueGet(1); pCue && pCue->GetCurrentAnim())
        pCue->Stop(*this, false);
    DeleteUtilTree(mpVOAnimationBlendTree);
}
