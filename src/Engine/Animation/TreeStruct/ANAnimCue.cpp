#include "Engine/Animation/TreeStruct/ANAnimCue.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/Procedural/ANProceduralTransition.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <cmath>

namespace {

constexpr RZResDiscardablePriority_e kCueDataPriority = static_cast<RZResDiscardablePriority_e>(2);

bool IsTreeLike(const ANAnimSlot* pSlot)
{
    return pSlot && pSlot->IsAnimTree();
}

ANAnimCue* IncomingCue(const ANAnimSlot* pSlot)
{
    return pSlot && pSlot->IsTransition()
               ? static_cast<const ANAnimationTrans*>(pSlot)->GetIncomingCue()
               : nullptr;
}

} // namespace

ANAnimCue::~ANAnimCue() {}

// Playing

bool ANAnimCue::Play(ANAnimationHandler& handler, ANTree& tree, AnimCueParams* pParams,
                     u32 uiParamsCount, bool bCanMixAdditive)
{
    if (!pParams)
        return false;
    AnimPlayInfo info;
    info.mbCanMixAdditive = bCanMixAdditive;
    if (AnimPlayInfo::CheckAnimProc(pParams))
        return PlayAnimProc_HACK(handler, tree, pParams, uiParamsCount);
    if (!info.ValidateAnimCue(handler, this, pParams))
        return false;
    return PlayChecked(handler, info);
}

bool ANAnimCue::PlayChecked(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    if (info.muiTransition != kTransition_None && PlayTransition(handler, info))
        return true;
    const bool bPlayed = PlayValidated(handler, info);
    if (!bPlayed) {
        info.mbReleaseRes = true;
        info.Free();
    }
    return bPlayed;
}

bool ANAnimCue::PlayValidated(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    Stop(handler, true);
    AddSyncSource(handler, info.mpAnimCueSync);
    mpAnimCueRes = std::exchange(info.mpResAnimCue, nullptr);
    if (mpAnimCueRes)
        gpResourceMgrPtr->AcquireDiscardableData(mpAnimCueRes, kCueDataPriority, false);
    info.mbFromLoop = false;
    return PlayNewAnim(handler, info);
}

bool ANAnimCue::PlayNewAnim(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    RZResource* pResource = info.mpResAnim;
    const auto drop = [&]() {
        if (mpCurrentAnim) {
            ANAnimSlot* pOld = std::exchange(mpCurrentAnim, nullptr);
            mBuffer.ReleaseBuffer();
            gpAnimationMgrPtr->StopAnim(handler, pOld);
        }
    };
    if (!pResource) {
        drop();
        return false;
    }

    ANAnimSlot* pSlot = nullptr;
    switch (pResource->GetType()) {
    case kCMResourceType_HAnim: {
        const RZAnimInfo& anim = static_cast<RZHAnim*>(pResource)->mAnimInfo;
        if ((info.muiAnimCueFlags & kAnimCueFlag_Loop) && anim.fDuration == anim.fFrameTime) {
            info.muiAnimCueFlags &= ~kAnimCueFlag_Loop;
            info.muiAnimCueFlags |= kAnimCueFlag_HoldLastFrame | kAnimCueFlag_EndNotClamped;
        }
        const bool bAdditive = anim.uiFlags & RZAnimInfo::kFlag_Additive;
        const AnimationType_e eType =
            bAdditive ? kAnimation_AnimationKFAdd : kAnimation_AnimationKF;
        if (mpCurrentAnim && mpCurrentAnim->GetType() == eType) {
            pSlot = mpCurrentAnim;
        } else {
            drop();
            pSlot = gpfnNewKeyframeSlot ? gpfnNewKeyframeSlot(handler, bAdditive) : nullptr;
        }
        break;
    }
    case kCMResourceType_AnimTree:
        if (mpCurrentAnim && mpCurrentAnim->GetType() == kAnimation_AnimationTree &&
            mpCurrentAnim->mpResource == pResource) {
            pSlot = mpCurrentAnim;
        } else {
            drop();
            pSlot = new ANAnimationTree(handler);
            // A loop that draws another of the cue's animations starts this tree afresh: a new
            // slot has no running leaves to re-time.
            info.mbFromLoop = false;
        }
        break;
    default: drop(); return false;
    }
    if (!pSlot)
        return false;
    mpCurrentAnim = pSlot;
    pSlot->Play(handler, info);
    return true;
}

bool ANAnimCue::PlayTransition(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    muiNodeFlags = (muiNodeFlags & ~kANNode_LeftOut) | kANNode_Update;
    if (!info.mbTransitionUseCurrentState && !IsPlaying()) {
        info.muiTransition = kTransition_None;
        info.mfTransitionDuration = 0.0f;
        return false;
    }
    ANAnimationTrans* pTrans;
    if (mpCurrentAnim && mpCurrentAnim->GetType() == kAnimation_AnimationTransition) {
        pTrans = static_cast<ANAnimationTrans*>(mpCurrentAnim);
        pTrans->PlayTransition(handler, info, *this, mBuffer.mpBuffer);
    } else {
        pTrans = new ANAnimationTrans(handler);
        pTrans->PlayTransition(handler, info, *this, mBuffer.mpBuffer);
        if (mpCurrentAnim) {
            // What played has moved into the transition, or was frozen there.
            ANAnimSlot* pOld = std::exchange(mpCurrentAnim, nullptr);
            mBuffer.ReleaseBuffer();
            gpAnimationMgrPtr->StopAnim(handler, pOld);
        }
        mpCurrentAnim = pTrans;
    }
    mBuffer.ReleaseBuffer();
    return true;
}

bool ANAnimCue::PlayCutScene(ANAnimationHandler& handler, AnimCuePlayParams& params)
{
    AnimPlayInfo info;
    if (!info.ValidateCutscene(handler, this, &params))
        return false;
    return PlayChecked(handler, info);
}

void ANAnimCue::PlayStaticAnim(ANAnimationHandler& handler, ANAnimStatic* pSlot)
{
    if (mpCurrentAnim && mpCurrentAnim != pSlot)
        Stop(handler, true);
    mpCurrentAnim = pSlot;
}

void ANAnimCue::PlayProceduralTransition(ANAnimationHandler& handler, ANAnimSlot* pSlot)
{
    Stop(handler, true);
    mpCurrentAnim = pSlot;
    pSlot->SetStatus(kAnimationStatus_Paused);
}

bool ANAnimCue::PlayAnimProc_HACK(ANAnimationHandler& handler, ANTree& tree, AnimCueParams* pParams,
                                  u32 uiParamsCount)
{
    ANAnimSlot* pSlot = nullptr;
    switch (pParams->uiStructId) {
    case kSId_ProceduralTransitionBone:
    case kSId_ProceduralTransitionAdd:
    case kSId_ProceduralTransitionAuto:
        // These start from what plays now.
        if (!mpCurrentAnim)
            return false;
        [[fallthrough]];
    case kSId_ProceduralRagdollToAnim:
    case kSId_ProceduralTransition:
        pSlot = ANProceduralTransition::CreateTransition(handler, tree, *this, pParams);
        break;
    default: pSlot = ANProcedural::Create(handler, *this, pParams, uiParamsCount); break;
    }
    if (!pSlot)
        return false;
    Stop(handler, true);
    mpCurrentAnim = pSlot;
    return true;
}

bool ANAnimCue::AnimProcUpdateTarget(ANAnimationHandler& handler, ANTree&, AnimCueParams* pParams,
                                     u32 uiParamsCount)
{
    if (!mpCurrentAnim)
        return false;
    if (mpCurrentAnim->IsProcedural())
        return mpCurrentAnim->UpdateTarget(handler, pParams, uiParamsCount);
    return mpCurrentAnim->IsAnimTree();
}

void ANAnimCue::Pause(bool bPause)
{
    if (mpCurrentAnim)
        mpCurrentAnim->SetStatus(bPause ? kAnimationStatus_Paused : kAnimationStatus_Playing);
}

void ANAnimCue::SetTime(float fTime)
{
    if (mpCurrentAnim)
        mpCurrentAnim->SetTime(fTime);
}

// Stopping

void ANAnimCue::SendSkippedEvents(ANAnimationHandler& handler)
{
    if (!mpCurrentAnim || !mpCurrentAnim->mpResource ||
        mpCurrentAnim->mpResource->GetType() != kCMResourceType_HAnim)
        return;
    auto* pAnim = static_cast<RZHAnim*>(mpCurrentAnim->mpResource);
    const float fDuration = mpCurrentAnim->GetDuration();
    if (pAnim->mpAnimEvents.IsEmpty() || mpCurrentAnim->GetTime() == fDuration)
        return;
    ANJobReadKF_SendMsg job;
    job.fPreviousTime = mpCurrentAnim->GetTime();
    job.fCurrentTime = fDuration;
    job.bSkipped = true;
    job.pObj = &handler.GetObj();
    job.pAnimRes = pAnim;
    ANJobsMgrBC::JobSendMsg(job);
}

void ANAnimCue::Stop(ANAnimationHandler& handler, bool bStopSync)
{
    SendSkippedEvents(handler);
    if (mpCurrentAnim && mpCurrentAnim->HasFlag(kAnimCueFlag_NotifyStopped)) {
        AnimCueStoppedPlaying_MsgData msg;
        msg.hAnimCueHandle = mpAnimCueRes ? mpAnimCueRes->GetHandle() : kResourceHandleInvalid;
        handler.GetObj().SendMessage(kAnimMsg_CueStopped, &msg);
    }
    RemoveSyncSource(handler);
    muiAnimCueFlags &= ~kANCue_SyncFollower;
    if (bStopSync && (muiAnimCueFlags & kANCue_SyncSource)) {
        for (ANAnimCue* pFollower = mpSyncNext; pFollower;)
            pFollower = pFollower->UnregisterSyncAnimCueFromSource();
        mpSyncNext = nullptr;
        muiAnimCueFlags &= ~kANCue_SyncSource;
    }
    mBuffer.ReleaseBuffer();
    muiNodeFlags = (muiNodeFlags & ~kANNode_LeftOut) | kANNode_Update;

    if (ANAnimSlot* pSlot = std::exchange(mpCurrentAnim, nullptr)) {
        pSlot->SetStatus(kAnimationStatus_Stopped);
        if (mBuffer.mpAnimOwner == pSlot) {
            mBuffer.mpAnimOwner = nullptr;
            if (!(mBuffer.mpBuffer && (mBuffer.mpBuffer->uiMemoryFlags & kANBufferMemory_Sync)))
                mBuffer.mpBuffer = nullptr;
        }
        if (mpAnimCueRes)
            gpResourceMgrPtr->ReleaseDiscardableData(mpAnimCueRes, false);
        RZSafeRelease(mpAnimCueRes);
        gpAnimationMgrPtr->StopAnim(handler, pSlot);
    } else if (mpAnimCueRes) {
        gpResourceMgrPtr->ReleaseDiscardableData(mpAnimCueRes, false);
        RZSafeRelease(mpAnimCueRes);
    }
}

// Per frame

bool ANAnimCue::IsPlaying() const
{
    return mpCurrentAnim && mpCurrentAnim->GetID() != kResourceHandleInvalid &&
           mpCurrentAnim->GetStatus() != kAnimationStatus_Stopped;
}

bool ANAnimCue::IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, bool bParentActive,
                         bool bFlag)
{
    if (!bParentActive)
        return HasFlag(kANNode_Active);
    muiNodeFlags &= ~kANNode_Active;
    const bool bPlaying = IsPlaying();
    if (!bPlaying && !mpSyncSource)
        return false;
    if (bFlag && HasFlag(kANNode_Update)) {
        if (bPlaying && IsTreeLike(mpCurrentAnim)) {
            ANBlender* pRoot =
                static_cast<ANAnimationTree*>(mpCurrentAnim)->GetTree()->GetRootBlender();
            if (!pRoot || !pRoot->IsActive(handler, update, true, true))
                return false;
        }
        muiNodeFlags |= kANNode_Active;
        return true;
    }
    if (bPlaying && IsTreeLike(mpCurrentAnim)) {
        if (ANBlender* pRoot =
                static_cast<ANAnimationTree*>(mpCurrentAnim)->GetTree()->GetRootBlender())
            pRoot->IsActive(handler, update, true, false);
    }
    return false;
}

void ANAnimCue::Update(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                       ANUpdateStates_e eParentState, bool bReset)
{
    if (!IsActive(handler, update, bReset, true)) {
        node.muiUpdateState = kANUpdateState_updateFail;
        return;
    }
    if (node.mpBuffer)
        node.mpBuffer->uiBufferFlags &= ~kANBufferFlag_Evaluated;

    if (!IsPlaying()) {
        if (mpSyncSource && node.mpBuffer && UpdateSync(handler, *node.mpBuffer))
            node.muiUpdateState = kANUpdateState_updateNow;
        else
            node.muiUpdateState = kANUpdateState_updateFail;
        return;
    }

    ANAnimSlot& slot = *mpCurrentAnim;
    float fInvSpeed = 1.0f;
    float fStep =
        slot.GetDeltaT(node.mfDeltaT, node.muiUpdateFlags & kANUpdate_FirstStep, fInvSpeed);
    if (const ANCutSceneObject* pActor = handler.CutSceneGetObject();
        pActor && slot.HasFlag(kAnimCueFlag_FromCutscene))
        fStep = pActor->GetDeltaT();
    const float fPrevious = slot.SetTimeApply(handler, node.mpBuffer);
    float fCurrent = fPrevious + fStep;
    const float fDuration = slot.GetDuration();
    float fRemaining = 0.0f;

    if (muiAnimCueFlags & kANCue_SyncSource)
        node.muiUpdateState = kANUpdateState_updateNow;

    const bool bAtEnd = fCurrent >= fDuration;
    if (bAtEnd) {
        if (!slot.HasFlag(kAnimCueFlag_EndNotClamped)) {
            // What runs past the end is carried over, in frame time.
            const float n = fDuration > 0.0f ? std::floor(fCurrent / fDuration) : 0.0f;
            fRemaining = BUMin((fCurrent - n * fDuration) * fInvSpeed, node.mfDeltaT);
            fStep = BUMin(fDuration - fPrevious, fStep);
            fCurrent = fDuration;
            if (slot.HasFlag(kAnimCueFlag_Loop)) {
                node.muiUpdateState = kANUpdateState_updateNow;
                node.muiUpdateFlags |= kANUpdate_Loop;
            }
        }
        if (slot.HasFlag(kAnimCueFlag_NotifyEnd) && (node.muiUpdateFlags & kANUpdate_EndAllowed)) {
            node.muiUpdateState = kANUpdateState_updateNow;
            node.muiUpdateFlags |= kANUpdate_NotifyEnd;
        } else if (slot.IsTransition()) {
            node.muiUpdateState = kANUpdateState_updateNow;
            node.muiUpdateFlags |= kANUpdate_EndTransition;
        }
    }

    node.mfDeltaT = fStep;
    node.mfPreviousTime = fPrevious;
    node.mfCurrentTime = fCurrent;
    node.mfDuration = fDuration;
    node.mfRemainingTime = fRemaining;
    slot.mfTime = fCurrent;

    const bool bSynced = node.mpBuffer && UpdateSync(handler, *node.mpBuffer);

    if (IsTreeLike(&slot)) {
        slot.Update(handler, node);
        ANTree* pInner = static_cast<ANAnimationTree&>(slot).GetTree();
        ANBlender* pRoot = pInner ? pInner->GetRootBlender() : nullptr;
        if (!pRoot) {
            node.muiUpdateState = kANUpdateState_updateFail;
            return;
        }
        node.mpBlender = pRoot;
        node.mpTreeBlender = pInner;
        if (!bSynced && node.mpBuffer)
            ANJobsBlend::ResetUpdate(node.mpBuffer);
        pRoot->Update(handler, update, node, node.mpBuffer, bReset);
        if (node.muiUpdateState == kANUpdateState_updateFail)
            return;
        ANAnimBuffer* pInnerRoot = pInner->GetBuffer(handler);
        if (pInnerRoot != node.mpBuffer)
            AddCopyNode(handler, pRoot, node, pInnerRoot);
    } else {
        const AnimationType_e eType = slot.GetType();
        if (!bSynced && node.mpBuffer &&
            (eType == kAnimation_AnimationKF || eType == kAnimation_AnimationKFAdd))
            ANJobsBlend::ResetUpdate(node.mpBuffer);
        if (!slot.Update(handler, node)) {
            node.muiUpdateState = kANUpdateState_updateFail;
            return;
        }
        if (slot.IsAdditive())
            node.muiUpdateFlags |= kANUpdate_Additive;
    }

    if (!bAtEnd || !mpCurrentAnim)
        return;
    bool bContinue = false;
    const u32 uiFlags = node.muiUpdateFlags;
    if (uiFlags & kANUpdate_Loop) {
        if ((uiFlags & kANUpdate_NotifyEnd) && UpdateNotifyEnd(handler, node.mpTreeAnimCue)) {
            bContinue = fStep > 0.0f && fRemaining > 0.0f;
        } else {
            UpdateLoop(handler);
            bContinue = fRemaining > 0.0f;
        }
    } else if (uiFlags & kANUpdate_NotifyEnd) {
        bContinue = UpdateNotifyEnd(handler, node.mpTreeAnimCue) && fRemaining > 0.0f;
    } else if (uiFlags & kANUpdate_EndTransition) {
        bContinue = UpdateStopTransition(handler, node.mpTreeAnimCue) && fRemaining > 0.0f;
    } else if (slot.HasFlag(kAnimCueFlag_HoldLastFrame)) {
        slot.SetStatus(kAnimationStatus_Paused);
    } else if (slot.IsTransition() || slot.GetStatus() != kAnimationStatus_Paused) {
        Stop(handler, false);
    }

    if (!bContinue || !mpCurrentAnim)
        return;
    ANAnimBuffer* pOwn = GetUpdateBuffer(handler);
    if (pOwn && pOwn != node.mpBuffer && node.mpBuffer) {
        Buffer::Copy(*pOwn, *node.mpBuffer);
        node.mpBuffer = pOwn;
    }
    const bool bFirst = node.muiUpdateFlags & kANUpdate_FirstStep;
    node.mfDeltaT = fRemaining;
    node.muiUpdateState = eParentState;
    node.muiUpdateFlags &=
        ~(kANUpdate_FirstStep | kANUpdate_Loop | kANUpdate_NotifyEnd | kANUpdate_EndTransition);
    Update(handler, update, node, eParentState, true);
    if (node.muiUpdateState != kANUpdateState_updateFail && mpCurrentAnim &&
        !mpCurrentAnim->IsAnimTree()) {
        node.muiChildrenCount = 0;
        node.SetJobType(kANJobType_Anim);
    } else if (node.muiUpdateState == kANUpdateState_updateFail) {
        node.muiUpdateState = kANUpdateState_updateNow;
    }
    if (bFirst)
        node.muiUpdateFlags |= kANUpdate_FirstStep;
}

namespace {

u32 TreeCRC(const ANTree* pTree)
{
    return pTree && pTree->GetResource() ? pTree->GetResource()->GetCRC() : 0;
}

} // namespace

bool ANAnimCue::UpdateNotifyEnd(ANAnimationHandler& handler, ANTree* pTree)
{
    AnimCueEnd_MsgData msg;
    GetParams(msg);
    msg.uiStructId = kSId_AnimCueEnd_MsgData;
    msg.uiSizeof = msuiAnimCueMsgEndVersion == 4 ? kAnimCueEndMsgV4Size : sizeof(msg);
    msg.fStartTime = 0.0f;
    msg.uiTreeCRC = TreeCRC(pTree);
    msg.uiTreeNodeCueCRC = muiNodeCRC;
    msg.hAnimCueHandle = mpAnimCueRes ? mpAnimCueRes->GetHandle() : kResourceHandleInvalid;
    msg.hCurrentAnimEnd = GetPlayingAnim();
    if (mpCurrentAnim)
        mpCurrentAnim->muiAnimFlags &= ~kAnimCueFlag_NotifyEnd;
    handler.GetObj().SendMessage(kAnimMsg_CueEnd, &msg);

    if (msg.hNextAnimCueHandle == kResourceHandleInvalid || !pTree)
        return false;
    if (msg.transition == kTransition_CrossFade)
        msg.transition = kTransition_CrossFadeOut;
    else if (msg.transition == kTransition_CrossFadeIn)
        msg.transition = kTransition_CrossFadePaused;
    msg.hAnimCueHandle = msg.hNextAnimCueHandle;
    AnimCuePlayParams next;
    static_cast<AnimCueParams&>(next) = static_cast<const AnimCueParams&>(msg);
    next.uiStructId = kSId_AnimCuePlayParams;
    next.uiSizeof = sizeof(next);
    return Play(handler, *pTree, &next, 1, false);
}

void ANAnimCue::UpdateLoop(ANAnimationHandler& handler)
{
    AnimCuePlayParams params;
    GetParams(params);
    params.uiStructId = kSId_AnimCuePlayParams;
    params.uiSizeof = sizeof(params);
    params.fStartTime = 0.0f;
    params.uiAnimCueFlags &= ~kAnimCueFlag_KeepIndex;
    params.transition = kTransition_None;
    params.fTransitionDuration = 0.0f;
    AnimPlayInfo info(true);
    info.mbCanMixAdditive = false;
    if (info.ValidateAnimCue(handler, this, &params))
        PlayNewAnim(handler, info);
}

bool ANAnimCue::UpdateStopTransition(ANAnimationHandler& handler, const ANTree* pTree)
{
    ANAnimCue* pIncoming = IncomingCue(mpCurrentAnim);
    if (!pIncoming)
        return false;
    ANTransitionInfo info;
    pIncoming->DetachTransitionInfo(handler, info, false);
    AttachTransitionInfo(handler, info);
    if (!mpCurrentAnim)
        return false;
    mpCurrentAnim->SetStatus(kAnimationStatus_Playing);
    if (mpCurrentAnim->HasFlag(kAnimCueFlag_NotifyTransitionEnd)) {
        AnimTransitionEnd_MsgData msg;
        msg.uiTreeNodeCueCRC = muiNodeCRC;
        msg.uiTreeCRC = TreeCRC(pTree);
        msg.hAnimCueHandle = mpAnimCueRes ? mpAnimCueRes->GetHandle() : kResourceHandleInvalid;
        msg.uiAnimCueFlags = AnimCueFlags_e(mpCurrentAnim->muiAnimFlags);
        handler.GetObj().SendMessage(kAnimMsg_TransitionEnd, &msg);
    }
    return true;
}

void ANAnimCue::AddCopyNode(ANAnimationHandler& handler, ANBlender* pRoot, ANUpdateNode& node,
                            ANAnimBuffer* pTarget)
{
    if (node.muiUpdateState == kANUpdateState_updateDelay) {
        ANUpdateNode copy = node;
        copy.mpBuffer = pTarget;
        copy.SetJobType(kANJobType_Blend);
        pRoot->Replace(handler, copy, &node, nullptr);
        node.muiUpdateFlags = copy.muiUpdateFlags;
        node.muiJobInfo = copy.muiJobInfo;
        node.mpBuffer = pTarget;
        node.mfBlendValue = 1.0f;
        node.muiChildrenCount = 0;
    } else if (node.mpBuffer) {
        ANJobsBlend::Replace(*pTarget, *node.mpBuffer);
    }
}

bool ANAnimCue::UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere)
{
    return mpCurrentAnim && mpCurrentAnim->UpdateBSphere(handler, sphere);
}

bool ANAnimCue::IsLeftBranchNeeded() const
{
    return mpCurrentAnim && mpCurrentAnim->IsProcedural();
}

void ANAnimCue::SimulateUpdate(ANAnimationHandler& handler, ANAnimBuffer* pOut)
{
    ANBuffersInfo buffers;
    buffers.Init(handler);
    {
        ANTreeUpdate pass(0.0f, &buffers);
        if (ANUpdateNode* pNode = pass.GetNextNode()) {
            ANUpdateNode& node = *pNode;
            node = {};
            node.muiUpdateState = kANUpdateState_updateNow;
            node.mfAnimWeight = 1.0f;
            node.muiJobInfo = kANJobType_Anim | kANJobIndex_None;
            node.mpAnimCue = this;
            node.mpBuffer = pOut;
            Update(handler, pass, node, kANUpdateState_updateNow, true);
        }
    }
    buffers.Terminate();
}

// Queries

bool ANAnimCue::GetParams(AnimCueParams& out) const
{
    out.hAnimCueHandle = mpAnimCueRes ? mpAnimCueRes->GetHandle() : kResourceHandleInvalid;
    if (mpCurrentAnim) {
        mpCurrentAnim->GetParams(out);
    } else {
        out.fAdditiveFactor = 1.0f;
        out.fTransitionDuration = 0.0f;
        out.transition = kTransition_None;
        out.uiAnimCueFlags = kAnimCueFlag_None;
    }
    return true;
}

RZResource* ANAnimCue::GetPlayingAnimRes() const
{
    if (ANAnimCue* pIncoming = IncomingCue(mpCurrentAnim))
        return pIncoming->GetPlayingAnimRes();
    return mpCurrentAnim ? mpCurrentAnim->mpResource : nullptr;
}

ResourceHandle ANAnimCue::GetPlayingAnim() const
{
    const RZResource* pResource = GetPlayingAnimRes();
    return pResource ? pResource->GetHandle() : kResourceHandleInvalid;
}

RZAnimationCue* ANAnimCue::GetResource() const
{
    if (mpAnimCueRes)
        return mpAnimCueRes;
    ANAnimCue* pIncoming = IncomingCue(mpCurrentAnim);
    return pIncoming ? pIncoming->GetResource() : nullptr;
}

ResourceHandle ANAnimCue::GetPlayingCue() const
{
    if (mpAnimCueRes)
        return mpAnimCueRes->GetHandle();
    if (mpCurrentAnim && !mpCurrentAnim->IsTransition() && mpCurrentAnim->mpResource)
        return mpCurrentAnim->mpResource->GetHandle();
    return kResourceHandleInvalid;
}

float ANAnimCue::InTransitionGetTime() const
{
    const ANAnimCue* pIncoming = IncomingCue(mpCurrentAnim);
    return pIncoming && pIncoming->mpCurrentAnim ? pIncoming->mpCurrentAnim->GetTime() : 0.0f;
}

AnimTreeHandle ANAnimCue::TreeGetHandle() const
{
    const ANAnimSlot* pSlot = mpCurrentAnim;
    if (const ANAnimCue* pIncoming = IncomingCue(pSlot))
        pSlot = pIncoming->mpCurrentAnim;
    if (pSlot && pSlot->GetType() == kAnimation_AnimationTree) {
        const ANTree* pTree = static_cast<const ANAnimationTree*>(pSlot)->GetTree();
        if (pTree)
            return pTree->GetHandle();
    }
    return kAnimTreeHandleInvalid;
}

float ANAnimCue::GetDuration() const
{
    return mpCurrentAnim ? mpCurrentAnim->GetDuration() : 0.0f;
}

bool ANAnimCue::IsCueFlagSet(u32 uiBits) const
{
    return mpCurrentAnim && mpCurrentAnim->HasFlag(uiBits);
}

ANAnimBuffer* ANAnimCue::GetUpdateBuffer(ANAnimationHandler& handler)
{
    return mBuffer.GetUpdateBuffer(handler, *this);
}

void ANAnimCue::CopyCurrentBuffer(ANAnimationHandler& handler, ANAnimBuffer* pDst)
{
    if (mBuffer.mpBuffer)
        ANJobsBlend::Replace(*pDst, *mBuffer.mpBuffer);
    else if (!mpCurrentAnim)
        ANUtils::FillBufferWithCurrentBonePos(handler, *pDst);
}

void ANAnimCue::CopyCurrentBuffer_HACK(ANAnimationHandler& handler, ANAnimBuffer* pDst)
{
    if (mBuffer.mpBuffer)
        ANJobsBlend::Replace(*pDst, *mBuffer.mpBuffer);
    else
        ANUtils::FillBufferWithCurrentBonePos(handler, *pDst);
}

// Transitions

void ANAnimCue::DetachTransitionInfo(ANAnimationHandler& handler, ANTransitionInfo& out,
                                     bool bFromInitTrans)
{
    out = {mpAnimCueRes, mpCurrentAnim, mpSyncSource};
    RemoveSyncSource(handler);
    // A controller that a transition takes over stops running in its chain.
    if (ANProcedural* pProc = ANProcedural::FromSlot(mpCurrentAnim); pProc && bFromInitTrans)
        pProc->Unchain(handler);
    if (mBuffer.mpAnimOwner == mpCurrentAnim) {
        mBuffer.mpAnimOwner = nullptr;
        if (!(mBuffer.mpBuffer && (mBuffer.mpBuffer->uiMemoryFlags & kANBufferMemory_Sync)))
            mBuffer.mpBuffer = nullptr;
    }
    mpAnimCueRes = nullptr;
    mpCurrentAnim = nullptr;
}

void ANAnimCue::AttachTransitionInfo(ANAnimationHandler& handler, const ANTransitionInfo& info)
{
    Stop(handler, false);
    mpAnimCueRes = info.pAnimCueRes;
    mpCurrentAnim = info.pAnim;
    AddSyncSource(handler, info.pSyncSource);
}

// Synchronisation

void ANAnimCue::AddSyncSource(ANAnimationHandler& handler, ANAnimCue* pSource)
{
    if (!pSource || pSource == this)
        return;
    mpSyncSource = pSource;
    muiAnimCueFlags |= kANCue_SyncFollower;
    pSource->RegisterSyncAnimCue(handler, this);
}

void ANAnimCue::RegisterSyncAnimCue(ANAnimationHandler& handler, ANAnimCue* pFollower)
{
    pFollower->mpSyncNext = mpSyncNext;
    mpSyncNext = pFollower;
    muiAnimCueFlags |= kANCue_SyncSource;
    mBuffer.GetSyncSourceBuffer(handler);
}

void ANAnimCue::RemoveSyncSource(ANAnimationHandler& handler)
{
    if (!mpSyncSource)
        return;
    muiAnimCueFlags &= ~kANCue_SyncFollower;
    std::exchange(mpSyncSource, nullptr)->UnregisterSyncAnimCue(handler, this);
}

void ANAnimCue::UnregisterSyncAnimCue(ANAnimationHandler&, ANAnimCue* pFollower)
{
    for (ANAnimCue** ppLink = &mpSyncNext; *ppLink; ppLink = &(*ppLink)->mpSyncNext) {
        if (*ppLink == pFollower) {
            *ppLink = pFollower->mpSyncNext;
            break;
        }
    }
    pFollower->mpSyncNext = nullptr;
    if (!mpSyncNext) {
        muiAnimCueFlags &= ~kANCue_SyncSource;
        if (mBuffer.mpBuffer && (mBuffer.mpBuffer->uiMemoryFlags & kANBufferMemory_Sync)) {
            Buffer::ReleaseBuffer(mBuffer.mpBuffer);
            mBuffer.mpBuffer = nullptr;
            mBuffer.mpAnimOwner = nullptr;
        }
    }
}

ANAnimCue* ANAnimCue::UnregisterSyncAnimCueFromSource()
{
    mpSyncSource = nullptr;
    muiAnimCueFlags &= ~kANCue_SyncFollower;
    return std::exchange(mpSyncNext, nullptr);
}

bool ANAnimCue::UpdateSync(ANAnimationHandler&, ANAnimBuffer& dst)
{
    if (!mpSyncSource || !mpSyncSource->mBuffer.mpBuffer)
        return false;
    ANJobsBlend::ResetUpdate(&dst);
    ANJobsBlend::Replace(dst, *mpSyncSource->mBuffer.mpBuffer);
    return true;
}
