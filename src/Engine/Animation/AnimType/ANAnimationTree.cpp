/*
 * Plays a whole tree resource as one slot, and cross-fades two cues through a small built-in tree.
 * A sub-tree takes the resource out of the play request, starts the cue of each usable leaf and
 * derives one duration from them. A transition has its tree from construction on: it gives the
 * requested animation to the incoming cue, puts the old animation or a frozen pose in the outgoing
 * one, then sets which sides advance and starts the fade on the root blender. Both kinds end in
 * Terminate, which deletes the tree and leaves mpAnimTree null.
 */
#include "Engine/Animation/AnimType/ANAnimationTree.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr RZResDiscardablePriority_e kTreeDataPriority = static_cast<RZResDiscardablePriority_e>(2);

enum LeafFlags_e : u32 {
    kLeaf_Loop = 0x1,
    kLeaf_Hold = 0x2,
    kLeaf_NoMove = 0x4,
    kLeaf_Main = 0x8,
};

// A transition holds its built-in tree by a plain Get and acquires no discardable data for it, so
// Terminate uses this test to skip that release.
bool IsBuiltIn(const RZResource* pResource)
{
    return pResource &&
           (pResource ==
                gpAnimationMgrPtr->GetBuiltInTree(ANAnimationMgr::kBuiltInTree_Transition) ||
            pResource == gpAnimationMgrPtr->GetBuiltInTree(ANAnimationMgr::kBuiltInTree_Cutscene));
}

} // namespace

// A sub-tree

ANAnimationTree::ANAnimationTree(ANAnimationHandler&) : ANAnimSlot(kAnimation_AnimationTree)
{
    mpAnimTree = new ANTreeAnim(this);
    ANAnimationMgr::TreeRegister(mpAnimTree);
}

void ANAnimationTree::Play(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    // A loop restart keeps the tree and its resource and only moves the leaves back. The request's
    // reference is surplus then, and is dropped if the request owns it.
    if (info.mbFromLoop) {
        if (info.mbReleaseRes)
            RZSafeRelease(info.mpResAnim);
        // While the slot still stands at its end, so that the jump back reaches every leaf.
        SetTime(info.mfStartTime);
        PlayBase(info);
        return;
    }
    RZSafeRelease(mpResource);
    // The reference moves from the request to the slot, so no Get is needed and the request is
    // left with null.
    mpResource = std::exchange(info.mpResAnim, nullptr);
    gpResourceMgrPtr->AcquireDiscardableData(mpResource, kTreeDataPriority, false);
    InitTree(handler);
    PlayBase(info);
}

// Derives the tree's duration from its leaves. A main leaf sets it outright and ends the search
// for a maximum: leaves of 2 s, 1.5 s (main) and 4 s give 1.5 s, and the same leaves without a
// main one give 4 s. With several main leaves the last one counts.
void ANAnimationTree::InitTree(ANAnimationHandler& handler)
{
    mpAnimTree->InitializeFromResource(handler, static_cast<RZAnimTree*>(mpResource));
    mfTreeDuration = 0.0f;
    bool bMainSeen = false;
    for (u32 i = 0; i < mpAnimTree->AnimCueGetCount(); ++i) {
        bool bMain = false;
        const float fContribution = StartAnim(handler, i, bMain);
        if (bMain) {
            mfTreeDuration = fContribution;
            bMainSeen = true;
        } else if (!bMainSeen) {
            mfTreeDuration = BUMax(mfTreeDuration, fContribution);
        }
    }
    // If no leaf started, the maximum is still 0, and the tree then lasts forever instead of
    // ending at once.
    if (!(mfTreeDuration > 0.0f))
        mfTreeDuration = kfAnimDurationForever;
}

// Returns what the leaf adds to the tree's duration. A leaf with no cue, or whose cue does not
// play, returns 0 and is not reported as main, so the other leaves decide.
float ANAnimationTree::StartAnim(ANAnimationHandler& handler, u32 uiLeaf, bool& bMainAnim)
{
    const RZBlendTreeAnim& leaf = mpAnimTree->GetResource()->mpAnimsInfo[uiLeaf];
    bMainAnim = false;
    if (leaf.uiLeafCRC == kRZNoCRC || !leaf.pAnimCue)
        return 0.0f;

    AnimCuePlayParams params;
    params.hAnimCueHandle = leaf.pAnimCue->GetHandle();
    // Loop wins when a leaf has both the loop and the hold bit.
    params.uiAnimCueFlags = leaf.uiLeafFlags & kLeaf_Loop   ? kAnimCueFlag_Loop
                            : leaf.uiLeafFlags & kLeaf_Hold ? kAnimCueFlag_HoldLastFrame
                                                            : kAnimCueFlag_None;
    ANAnimCue* pCue = mpAnimTree->AnimCueGet(uiLeaf);
    if (!pCue->Play(handler, *mpAnimTree, &params, 1, true))
        return 0.0f;
    pCue->TurnOn(kANNode_Update);
    // The bit is written either way, so it follows the leaf whatever the cue's flags held before.
    if (leaf.uiLeafFlags & kLeaf_NoMove)
        pCue->muiNodeFlags &= ~kANNode_Move;
    else
        pCue->muiNodeFlags |= kANNode_Move;

    if (leaf.uiLeafFlags & kLeaf_Main) {
        bMainAnim = true;
        return pCue->GetDuration();
    }
    // A looping leaf that is not main makes the tree endless unless a main leaf overrides it. A
    // main leaf gives its cue's own duration even when it loops.
    return leaf.uiLeafFlags & kLeaf_Loop ? kfAnimDurationForever : pCue->GetDuration();
}

void ANAnimationTree::Stop(ANAnimationHandler& handler)
{
    if (mpAnimTree) {
        // The leaves must stop first, since Terminate deletes the tree that holds their cues.
        for (u32 i = 0; i < mpAnimTree->AnimCueGetCount(); ++i)
            mpAnimTree->AnimCueGet(i)->Stop(handler, true);
    }
    Terminate(handler);
}

void ANAnimationTree::Terminate(ANAnimationHandler& handler)
{
    // The discardable data is given back while the slot still holds its reference to the resource.
    if (mpResource && !IsBuiltIn(mpResource))
        gpResourceMgrPtr->ReleaseDiscardableData(mpResource, false);
    RZSafeRelease(mpResource);
    if (mpAnimTree) {
        mpAnimTree->Terminate(handler);
        // The member is null before the destructor runs, so nothing can reach the dying tree
        // through this slot.
        delete std::exchange(mpAnimTree, nullptr);
    }
}

void ANAnimationTree::SetTreeTime(float fTime)
{
    if (!mpAnimTree)
        return;
    for (u32 i = 0; i < mpAnimTree->AnimCueGetCount(); ++i)
        mpAnimTree->AnimCueGet(i)->SetTime(fTime);
}

bool ANAnimationTree::UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere)
{
    if (!mpAnimTree)
        return false;
    // The first leaf that reports a sphere settles it, and the later ones are not asked.
    for (u32 i = 0; i < mpAnimTree->AnimCueGetCount(); ++i) {
        if (mpAnimTree->AnimCueGet(i)->UpdateBSphere(handler, sphere))
            return true;
    }
    return false;
}

float ANAnimationTree::GetDuration() const
{
    return mpResource ? mfTreeDuration : 0.0f;
}

// A transition

ANAnimationTrans::ANAnimationTrans(ANAnimationHandler& handler, AnimationType_e eType)
    : ANAnimationTree(eType)
{
    RZAnimTree* pTree = gpAnimationMgrPtr->GetBuiltInTree(ANAnimationMgr::kBuiltInTree_Transition);
    // This reference is the slot's own and is given back by the release in Terminate.
    pTree->Get();
    mpResource = pTree;
    mpAnimTree = new ANTreeUtil();
    ANAnimationMgr::TreeRegister(mpAnimTree);
    mpAnimTree->InitializeFromResource(handler, pTree);
}

ANAnimCue* ANAnimationTrans::GetIncomingCue() const
{
    return mpAnimTree ? mpAnimTree->AnimCueGet(0) : nullptr;
}

ANAnimCue* ANAnimationTrans::GetOutgoingCue() const
{
    return mpAnimTree ? mpAnimTree->AnimCueGet(1) : nullptr;
}

// Splits one request in two: `incoming` receives the animation to play, with references of its
// own, while this request keeps only what describes the transition.
void AnimPlayInfo::SetupTransition(AnimPlayInfo& incoming)
{
    mbReleaseRes = false;
    // What `incoming` held must go before its pointers are overwritten.
    incoming.Free();
    incoming.mpResAnimCue = mpResAnimCue;
    incoming.mpResAnim = mpResAnim;
    if (incoming.mpResAnimCue)
        incoming.mpResAnimCue->Get();
    if (incoming.mpResAnim)
        incoming.mpResAnim->Get();
    incoming.mbReleaseRes = true;
    incoming.mfAdditiveFactor = mfAdditiveFactor;
    incoming.mfStartSpeed = mfStartSpeed;
    incoming.mfStartTime = mfStartTime;
    incoming.mfAnimDuration = mfAnimDuration;
    incoming.mbAnimAdditive = mbAnimAdditive;
    incoming.muiAnimCueFlags = muiAnimCueFlags;
    incoming.mpAnimCueSync = mpAnimCueSync;
    incoming.muiRefBoneForInterpolation = muiRefBoneForInterpolation;
    // The incoming copy carries no transition, so playing it in the incoming cue asks for no
    // second fade.
    incoming.muiTransition = kTransition_None;
    incoming.muiTransitionBlenderFlags = 0;
    incoming.mfTransitionDuration = 0.0f;
    incoming.mbTransitionUseCurrentState = false;

    // The request is later passed to PlayBase for the transition slot itself, so it returns to
    // neutral values. Otherwise a start at 2 s and double speed, meant for the animation, would
    // apply to the fade too.
    mfAdditiveFactor = 1.0f;
    mfStartSpeed = 1.0f;
    mfStartTime = 0.0f;
    mbAnimAdditive = false;
    muiAnimCueFlags = {};
    mpAnimCueSync = nullptr;
}

bool ANAnimationTrans::PlayTransition(ANAnimationHandler& handler, AnimPlayInfo& request,
                                      ANAnimCue& fromCue, ANAnimBuffer* pFromBuffer)
{
    AnimPlayInfo incoming;
    request.SetupTransition(incoming);
    ANAnimCue& in = *GetIncomingCue();
    ANAnimCue& out = *GetOutgoingCue();
    ANAnimBuffer* pTransBuffer = mpAnimTree->GetBuffer(handler);
    const ANAnimSlot* pFromSlot = fromCue.GetCurrentAnim();
    // Read now, because the outgoing slot may be detached from `fromCue` just below.
    const BoneID uiRefBone = pFromSlot ? pFromSlot->muiRefBoneForInterpolation : kBoneIDNone;

    // PrepareTree records the kind of each transition, so kTransition_None means that this slot
    // has not faded yet; any other value is a restart.
    if (muiTransition == kTransition_None) {
        // In the plain case the old animation moves to the outgoing cue and can go on playing. If
        // the current state is asked for, or a reference bone must stay in place, the blend tree's
        // pose is frozen in a static slot instead.
        if (!request.mbTransitionUseCurrentState && uiRefBone == kBoneIDNone) {
            ANTransitionInfo info;
            fromCue.DetachTransitionInfo(handler, info, true);
            out.AttachTransitionInfo(handler, info);
        } else {
            Buffer::Copy(*pTransBuffer, *handler.GetBlendTreeBuffer());
            // The frozen copy drops bone 0, which ReRoot stores anew when it runs. The count is
            // checked because the buffer may be empty.
            if (pTransBuffer->uiBonesCount > 0)
                pTransBuffer->ClearBone(0);
            auto* pStatic = new ANAnimStatic();
            pStatic->Init(handler, pTransBuffer, mpResource);
            out.PlayStaticAnim(handler, pStatic);
        }
        // A pose given by the caller replaces the one in the transition's buffer, and in the
        // outgoing cue's buffer if it has one.
        if (pFromBuffer) {
            Buffer::Copy(*pTransBuffer, *pFromBuffer);
            if (ANAnimBuffer* pOwn = out.GetUpdateBuffer(handler))
                Buffer::Copy(*pOwn, *pFromBuffer);
        }
    } else {
        FreezeCurrentMix(handler, out, pTransBuffer);
    }

    // This must come before ReRoot, which simulates the incoming cue, and before PrepareTree,
    // which reads its time and duration.
    in.PlayValidated(handler, incoming);

    if (uiRefBone != kBoneIDNone && out.GetCurrentAnim() &&
        out.GetCurrentAnim()->GetType() == kAnimation_AnimationStatic) {
        ReRoot(handler, uiRefBone, static_cast<ANAnimStatic*>(out.GetCurrentAnim())->GetBuffer());
        // The outgoing side is now a fixed pose, so each kind that would let it play becomes the
        // one that treats the incoming side alike but pauses the outgoing.
        if (request.muiTransition == kTransition_CrossFadeIn)
            request.muiTransition = kTransition_CrossFadePaused;
        else if (request.muiTransition == kTransition_CrossFade)
            request.muiTransition = kTransition_CrossFadeOut;
    }
    PrepareTree(handler, request);
    PlayBase(request);
    return true;
}

void ANAnimationTrans::FreezeCurrentMix(ANAnimationHandler& handler, ANAnimCue& outgoing,
                                        ANAnimBuffer* pTransBuffer)
{
    ANAnimSlot* pSlot = outgoing.GetCurrentAnim();
    // On a repeated restart the static slot is already there, and is filled again instead of
    // allocating another.
    if (pSlot && pSlot->GetType() == kAnimation_AnimationStatic) {
        static_cast<ANAnimStatic*>(pSlot)->Init(handler, pTransBuffer, mpResource);
        return;
    }
    auto* pStatic = new ANAnimStatic();
    pStatic->Init(handler, pTransBuffer, mpResource);
    outgoing.PlayStaticAnim(handler, pStatic);
}

bool ANAnimationTrans::PlayProceduralTransition(ANAnimationHandler& handler, AnimPlayInfo& request)
{
    AnimPlayInfo copy;
    request.SetupTransition(copy);
    // SetupTransition cleared this. The copy has its own references, so the request goes back to
    // releasing those it holds.
    request.mbReleaseRes = true;
    const bool bPlayed = GetIncomingCue()->PlayValidated(handler, copy);
    // If the play fails, the fade and the recorded kind stay as they were.
    if (bPlayed)
        PrepareTree(handler, request);
    return bPlayed;
}

void ANAnimationTrans::PrepareTree(ANAnimationHandler& handler, AnimPlayInfo& request)
{
    ANAnimCue& in = *GetIncomingCue();
    ANAnimCue& out = *GetOutgoingCue();
    float fDuration = request.mfTransitionDuration;
    const Transitions_e eKind = request.muiTransition;

    // A transition that would outlast what it leads into ends with it.
    if (eKind != kTransition_CrossFadeIn && eKind != kTransition_CrossFadePaused) {
        const ANAnimSlot* pIn = in.GetCurrentAnim();
        // A looping or holding animation has no end to outlast, and a paused or stopped one does
        // not advance towards it.
        if (pIn && !pIn->HasFlag(kAnimCueFlag_Loop | kAnimCueFlag_HoldLastFrame) &&
            pIn->GetStatus() != kAnimationStatus_Paused &&
            pIn->GetStatus() != kAnimationStatus_Stopped) {
            // The time that the incoming animation will have reached when the fade is over, with a
            // small margin.
            const float fEnd = (fDuration + 0.0001f) * pIn->GetSpeed() + pIn->GetTime();
            const float fInDuration = in.GetDuration();
            if (fEnd >= fInDuration) {
                // The overshoot is in animation time; the transition runs in frame time.
                const float fSpeed = pIn->GetSpeed() > 0.0f ? pIn->GetSpeed() : 1.0f;
                // For a fade of 0.5 s into an animation of 0.8 s at speed 2 from time 0, fEnd is
                // 1.0002, the overshoot 0.2002, and the fade shrinks to 0.3998 s. The animation
                // then stands at 0.7996, just before its end.
                fDuration -= (fEnd - fInDuration) / fSpeed + 0.0001f;
            }
        }
    }
    // What would take no time at all is no transition: the incoming side shows at once.
    mfTreeDuration = BUMax(fDuration, 0.0f);
    // The slot and the blender share the clamped length, so both end together. An animation
    // already at its end turns a fade of 0.5 s into -0.0002, hence 0.
    fDuration = mfTreeDuration;
    muiTransition = eKind;

    // Both flags are written at each start, since a restart reuses the same cues.
    in.muiAnimCueFlags |= kANCue_EndAllowed;
    out.muiAnimCueFlags &= ~kANCue_EndAllowed;

    // Either side may be without a slot, and is then left alone.
    const auto setStatus = [](ANAnimCue& cue, bool bPlaying) {
        if (cue.GetCurrentAnim())
            cue.GetCurrentAnim()->SetStatus(bPlaying ? kAnimationStatus_Playing
                                                     : kAnimationStatus_Paused);
    };
    switch (eKind) {
    case kTransition_CrossFade: setStatus(in, true), setStatus(out, true); break;
    case kTransition_CrossFadeOut: setStatus(in, true), setStatus(out, false); break;
    case kTransition_CrossFadeIn: setStatus(in, false), setStatus(out, true); break;
    case kTransition_CrossFadePaused: setStatus(in, false), setStatus(out, false); break;
    default: break;
    }

    ANBlender& root = *mpAnimTree->GetRootBlender();
    // One bit for each child of the root, stored from bit 8 up in the blender's flags. A value of
    // 0x1 sets 0x100, and turns the move flag on for child 0 and off for child 1.
    const u32 uiMove = request.muiTransitionBlenderFlags & 0x3;
    root.muiParamsBlenderFlags =
        (root.muiParamsBlenderFlags & ~kAnimBlender_MoveMask) | (uiMove << 8);
    for (u32 i = 0; i < 2; ++i) {
        if (uiMove & (1u << i))
            root.ChildTurnOn(i, kANNode_Move);
        else
            root.ChildTurnOff(i, kANNode_Move, false);
    }
    root.SetUpdateChildren(handler, 0x3, false);
    // The blender is reused on a restart, so the time of an earlier fade must be cleared before
    // the new one is set.
    root.mFadeInfo.fFadeTime = 0.0f;
    BlenderFadeParams fade;
    fade.uiFadeFlags = kBlenderFade_None;
    fade.fFadeTarget = 0.0f;
    fade.fFadeDuration = fDuration;
    root.SetFade(handler, fade);
}

// Keeping a bone in place: the object moves so that the new pose puts it where it is, and the
// frozen old pose is rewritten under the new placement.
void ANAnimationTrans::ReRoot(ANAnimationHandler& handler, BoneID uiRefBone, ANAnimBuffer* pStatic)
{
    GO3dObjBC& obj = handler.GetObj();
    const GO3dObjSourceInfo& info = obj.GetSourceInfo();
    const RZHierarchy* pHierarchy = info.pHierarchy;
    const u32 uiBones = pHierarchy ? pHierarchy->GetNbNodes() : 0;
    // These checks come before the object is moved, so a refusal leaves both the object and the
    // frozen pose untouched.
    if (!pStatic || uiRefBone >= uiBones || info.pFrames.GetCount() < uiBones)
        return;

    MMAutoWorkBuffer<u32> marks(uiBones);
    MMAutoWorkBuffer<BUMatrix> worlds(uiBones);
    if (marks.GetCount() < uiBones || worlds.GetCount() < uiBones)
        return;
    ANAnimBuffer* pTemp = handler.BufferGetTemp();
    std::fill(marks.begin(), marks.end(), 0u);

    // The ancestors of the bone; a walk that runs too long or off the hierarchy stops.
    constexpr u32 kMarked = 0x1;
    // If the kept bone 3 hangs from 2, 2 from 1 and 1 from 0, then 0, 1 and 2 are marked, and a
    // bone 4 under 1 counts as a child of a marked one. A bone under 4 is neither, and keeps its
    // stored local transform.
    constexpr u32 kChildOfMarked = 0x2;
    u32 uiSteps = 0;
    for (u32 uiBone = pHierarchy->mpNodes[uiRefBone].uiParentIndex;
         uiBone < uiBones && uiSteps++ < uiBones;
         uiBone = pHierarchy->mpNodes[uiBone].uiParentIndex)
        marks[uiBone] |= kMarked;

    GetIncomingCue()->SimulateUpdate(handler, pTemp);

    const BUFrame& refFrame = info.pFrames[uiRefBone];
    // A copy, taken before SetLocalTransform, of where the bone stands in the world now.
    BUMatrix worldRef = refFrame.mWorldMat;
    if (refFrame.mpRoot)
        worldRef = worldRef * refFrame.mpRoot->mWorldMat;
    BUMatrix objSpace;
    ANUtils::ComputeObjSpaceMatrix(handler, *pTemp, uiRefBone, &objSpace);
    // Solves objSpace * placement = worldRef. With translations alone, a bone at (0, 1, 0) in the
    // object and at (5, 1, 0) in the world puts the object at (5, 0, 0).
    BUMatrix placement = objSpace.InvertedAffine() * worldRef;
    placement.Normalize();
    obj.SetLocalTransform(placement, true, true, false, true);

    ANUtils::ComputeWorldMatrix(handler, pTemp, 0, &worlds[0]);
    for (u32 i = 1; i < uiBones; ++i) {
        const u32 uiParent = pHierarchy->mpNodes[i].uiParentIndex;
        const bool bUnder = uiParent < uiBones && (marks[uiParent] & kMarked);
        if (!(marks[i] & kMarked) && !bUnder)
            continue;
        if (bUnder)
            marks[i] |= kChildOfMarked;
        // The kept bone uses its old world matrix directly, not one computed again from the new
        // pose.
        if (i == uiRefBone)
            worlds[i] = worldRef;
        else
            ANUtils::ComputeWorldMatrix(handler, pTemp, i, &worlds[i]);
    }
    // Marked only after the loop; any sooner, its own children would pass the bUnder test and be
    // rewritten as well.
    marks[uiRefBone] |= kMarked;

    const auto store = [pStatic](u32 uiBone, const BUMatrix& local) {
        CMTransforms& trs = pStatic->pTRS[uiBone];
        local.Decompose(trs.scale, trs.rot, trs.trans);
        pStatic->SetBone(uiBone);
    };
    store(0, worlds[0] * placement.InvertedRigid());
    for (u32 i = 1; i < uiBones; ++i) {
        if (!(marks[i] & (kMarked | kChildOfMarked)))
            continue;
        const u32 uiParent = pHierarchy->mpNodes[i].uiParentIndex;
        // The parent of a stored bone lies on the marked path, so its world matrix was filled
        // above. A bone without a parent is stored relative to the object.
        const BUMatrix parentWorld = uiParent < uiBones ? worlds[uiParent] : placement;
        store(i, worlds[i] * parentWorld.InvertedAffine());
    }
    pStatic->uiBufferFlags = kANBufferFlag_HasContent;
    // One release is enough, because the early returns come before the temporary buffer is taken.
    ANAnimationHandler::BufferReleaseTemp(pTemp);
}
