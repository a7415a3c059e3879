/*
 * Evaluates one inner node of an animation tree: it steps the fade, picks the children that count,
 * updates them into child update nodes and pushes the jobs that merge their poses. Update leads
 * the pass and hands a pair cross-fade to UpdatePair and the rest to UpdateLayers; both go through
 * UpdateChild, which comes back into Update for nested blenders. Blend and Replace turn finished
 * child nodes into jobs. The fade setters and the pass share muiParamsBlenderFlags, mfFadeBase and
 * mFadeInfo, while the children's Update, LeftOut and Active bits carry decisions from step to
 * step.
 */
#include "Engine/Animation/TreeStruct/ANBlender.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Platform/Assert.h"

#include <cmath>

// Set-up

void ANBlender::Initialize(ANAnimationHandler& handler, u32 uiIndex, ANTree& tree)
{
    const RZAnimTree& res = *tree.GetResource();
    const CMChunkBaseAnimationTreeNodeBlender& record = res.mpBlendersInfo[uiIndex];
    // A CRC table shorter than the blender list leaves the node with ~0u.
    muiNodeCRC =
        res.mBlendersCRCTable.GetCount() > uiIndex ? res.mBlendersCRCTable.FindCRC(uiIndex) : ~0u;
    // The index goes into the low byte, which the constructor left at zero. The tree refuses more
    // than 256 blenders, so it can't run into the type bits.
    muiNodeFlags |= ANNodeFlags_e(uiIndex);
    muiChildrenCount = record.uiChildrenCount;
    std::fill_n(mppChildren, kMaxChildren, nullptr);
    muiParamsBlenderFlags = kAnimBlender_Default;
    // Pair wins if a record carries both mode bits; with neither, the mode stays the one in
    // kAnimBlender_Default.
    if (record.uiBlenderFlags & kRZBlenderMode_Pair)
        SetBlendMode(kAnimBlender_ModePair);
    else if (record.uiBlenderFlags & kRZBlenderMode_Layer4)
        SetBlendMode(kAnimBlender_ModeLayer4);
    // Base and target start equal with no duration, so the blender holds its clamped factor until
    // a fade is set.
    mfFadeBase = mFadeInfo.fFadeTarget = ANFade::ClampFactor(record.fBlendFactor);
    mFadeInfo.fFadeDuration = mFadeInfo.fFadeTime = 0.0f;

    u32 uiSlot = 0;
    // A cue leaves its slot null but still takes a number: children blender, cue, blender fill
    // slots 0 and 2, and the tree puts the cue into slot 1 later. The tree must have created all
    // its blenders by now, as their pointers are read here.
    for (const CMChunkBaseAnimationTreeChildren& child : res.GetChildren(uiIndex)) {
        if (child.uiChildType == CMChunkBaseAnimationTreeChildren::kType_Blender)
            mppChildren[uiSlot] = tree.mppBlenders[child.uiChildIndex];
        ++uiSlot;
    }
    // Reaches only the child blenders linked so far, since null slots are skipped. That is why the
    // tree repeats both calls for each cue it links.
    SetUpdateChildren(handler, muiParamsBlenderFlags, false);
    SetMoveChildren(muiParamsBlenderFlags);
}

// Bit i of `uiFlags` decides whether slot i is updated. The bits are stored as well as handed to
// the children, because UpdateUnusedChildren builds its next mask from the stored ones.
void ANBlender::SetUpdateChildren(ANAnimationHandler&, u32 uiFlags, bool bRecursive)
{
    muiParamsBlenderFlags =
        (muiParamsBlenderFlags & ~kAnimBlender_UpdateMask) | (uiFlags & kAnimBlender_UpdateMask);
    // Turning off reaches below a child only if the caller asks for it and SkipLeftOut is set;
    // otherwise a child blender loses its own bit and its descendants keep theirs.
    const bool bDeep = bRecursive && (muiParamsBlenderFlags & kBlenderFade_SkipLeftOut);
    for (u32 i = 0; i < kMaxChildren; ++i) {
        if (!mppChildren[i])
            continue;
        // TurnOn also clears LeftOut, whereas TurnOff with this bit leaves LeftOut standing.
        // UpdateUnusedChildren depends on that difference.
        if (uiFlags & (1u << i))
            mppChildren[i]->TurnOn(kANNode_Update);
        else
            mppChildren[i]->TurnOff(kANNode_Update, bDeep);
    }
}

void ANBlender::SetMoveChildren(u32 uiFlags)
{
    muiParamsBlenderFlags =
        (muiParamsBlenderFlags & ~kAnimBlender_MoveMask) | (uiFlags & kAnimBlender_MoveMask);
    for (u32 i = 0; i < kMaxChildren; ++i) {
        if (!mppChildren[i])
            continue;
        // The move bits sit one byte above the update bits, so slot 2 is 0x400. Turning off clears
        // the child's own bit and nothing below it.
        if (uiFlags & (0x100u << i))
            mppChildren[i]->TurnOn(kANNode_Move);
        else
            mppChildren[i]->muiNodeFlags &= ~kANNode_Move;
    }
}

// ANNode::TurnOff calls this for blenders, and this calls ANNode::TurnOff for the children, so the
// two walk the subtree together down to the cues.
void ANBlender::TurnOffTree(ANNodeFlags_e uiBits, bool bRecursive)
{
    muiNodeFlags &= ~uiBits;
    if (!bRecursive)
        return;
    for (ANNode* pChild : mppChildren) {
        if (pChild)
            pChild->TurnOff(uiBits, true);
    }
}

// An index out of range or an empty slot is ignored. Only the child changes: the bits stored in
// this blender stay as they were, so a later SetUpdateChildren can undo the change.
void ANBlender::ChildTurnOn(u32 uiChild, ANNodeFlags_e uiBits)
{
    if (uiChild < kMaxChildren && mppChildren[uiChild])
        mppChildren[uiChild]->TurnOn(uiBits);
}

void ANBlender::ChildTurnOff(u32 uiChild, ANNodeFlags_e uiBits, bool bRecursive)
{
    if (uiChild < kMaxChildren && mppChildren[uiChild])
        mppChildren[uiChild]->TurnOff(uiBits, bRecursive);
}

// Fades

void ANBlender::SetFade(ANAnimationHandler&, const BlenderFadeParams& params)
{
    const float fTarget = ANFade::ClampFactor(params.fFadeTarget);
    const float fDuration = params.fFadeDuration;
    const u32 uiFlags = params.uiFadeFlags;
    // Written as a negated test so that a NaN duration also ends up here. The new value is then
    // set at once, as it is when a blender resting at 0 is asked to go to 0.
    if (!(fDuration > 0.0f) ||
        (mfFadeBase == 0.0f && fTarget == 0.0f && mFadeInfo.fFadeTime <= 0.0001f)) {
        SetFadeParameters(fTarget, fTarget, 0.0f, 0.0f, uiFlags);
        return;
    }
    // A layered blender has no cross-fade value to continue from, so the fade starts at 1. With a
    // target of 1 nothing starts, and SetFadeParameters leaves the mode alone.
    if (GetBlendMode() == kAnimBlender_ModeLayer) {
        SetFadeParameters(1.0f, fTarget, 0.0f, fTarget == 1.0f ? 0.0f : fDuration, uiFlags);
        return;
    }
    // Starting from the present value avoids a jump when a running fade is redirected: halfway
    // from 0 to 1, a new target of 0 starts from 0.5. It has to be read before SetFadeParameters
    // replaces the base and the curve flags.
    const float fCurrent = ANFade::ClampFactor(GetFadeValue());
    SetFadeParameters(fCurrent, fTarget, 0.0f, fCurrent == fTarget ? 0.0f : fDuration, uiFlags);
}

void ANBlender::SetFadeParameters(float fBase, float fTarget, float fTime, float fDuration,
                                  u32 uiFlags)
{
    mfFadeBase = fBase;
    muiParamsBlenderFlags =
        (muiParamsBlenderFlags & ~kBlenderFade_Mask) | (uiFlags & kBlenderFade_Mask);
    mFadeInfo.fFadeTarget = fTarget;
    const bool bStarted = fDuration > 0.0f && fBase != fTarget;
    if (bStarted) {
        mFadeInfo.fFadeTime = fTime;
        // Per unit, the duration is the time for a full change of 1: 2 seconds from 0.25 to 0.75
        // gives 2 * 0.5 = 1 second.
        mFadeInfo.fFadeDuration =
            uiFlags & kBlenderFade_PerUnit ? fDuration * std::fabs(fBase - fTarget) : fDuration;
    } else {
        mFadeInfo.fFadeTime = mFadeInfo.fFadeDuration = 0.0f;
    }
    // A blend value matters only in pair mode, so a running fade, or a base other than 1, switches
    // the blender to it. Nothing here switches back when the fade ends.
    if (bStarted || fBase != 1.0f)
        SetBlendMode(kAnimBlender_ModePair);
}

float ANBlender::GetFadeValue() const
{
    if (!mFadeInfo.IsFading())
        return mfFadeBase;
    return muiParamsBlenderFlags & kBlenderFade_Linear ? mFadeInfo.GetLinearFadeFactor(mfFadeBase)
                                                       : mFadeInfo.GetCubicFadeFactor(mfFadeBase);
}

float ANBlender::StepFade(float fDeltaT)
{
    mFadeInfo.fFadeTime += fDeltaT;
    // At the end the target becomes the new base and the duration goes to zero, so GetFadeValue
    // keeps returning exactly the target from then on. Time beyond the end is dropped.
    if (mFadeInfo.fFadeTime >= mFadeInfo.fFadeDuration) {
        mFadeInfo.fFadeTarget = ANFade::ClampFactor(mFadeInfo.fFadeTarget);
        mFadeInfo.fFadeDuration = mFadeInfo.fFadeTime = 0.0f;
        mfFadeBase = mFadeInfo.fFadeTarget;
        return mFadeInfo.fFadeTarget;
    }
    return GetFadeValue();
}

// Activity

bool ANBlender::IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, bool bParentActive,
                         bool)
{
    // Answers from the last full test without looking at the children. UpdateChild passes false to
    // nested blenders, so they reuse the Active bits they already have.
    if (!bParentActive)
        return HasFlag(kANNode_Active);
    bool bAny = false;
    // There is no early exit, because each call also refreshes the Active bits further down, which
    // the pass reads later.
    for (ANNode* pChild : mppChildren) {
        if (pChild && ANNode::IsActive(handler, update, pChild, true, HasFlag(kANNode_Update)))
            bAny = true;
    }
    // Either bit is enough. A blender left out by its parent's value has lost Update but carries
    // LeftOut, so it still reports active if a child does; with neither bit it is inactive
    // whatever its children say.
    if (!HasFlag(kANNode_LeftOut | kANNode_Update))
        bAny = false;
    muiNodeFlags = (muiNodeFlags & ~kANNode_Active) | (bAny ? kANNode_Active : ANNodeFlags_e{});
    return bAny;
}

// The pass

bool ANBlender::IsRootOfOwnTree(const ANAnimationHandler& handler) const
{
    return handler.GetRootBlender() == this;
}

// Each false return comes with updateFail in `node`, and UpdateChild goes by that state, not by
// the returned value.
bool ANBlender::Update(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                       ANAnimBuffer* pBuffer, bool bParentActive)
{
    node.muiChildrenCount = 0;
    node.SetJobType(kANJobType_Blend);
    if (!node.mpBuffer)
        node.mpBuffer = pBuffer;

    // The fade moves before any child is updated, so the GetFadeValue call in UpdateChild sees the
    // new value.
    const float fValue = mFadeInfo.IsFading() ? StepFade(node.mfDeltaT) : mfFadeBase;
    node.mfBlendValue = fValue;

    const bool bPair = GetBlendMode() == kAnimBlender_ModePair;
    u32 puiList[kMaxChildren];
    u32 uiCount = 0;
    for (u32 i = 0; i < kMaxChildren; ++i) {
        ANNode* pChild = mppChildren[i];
        if (!pChild)
            continue;
        // In pair mode an inactive child stays in the list, because the blend value is spread over
        // the candidates and dropping one would shift the weights of the rest. In the layer modes
        // it is skipped.
        const bool bActive = ANNode::IsActive(handler, update, pChild, bParentActive, true);
        if (!bActive && !bPair)
            continue;
        // A cue that needs its left branch and has a candidate before it marks the whole node
        // updateNow; UpdateChild passes this state on to the cue's Update.
        if (uiCount > 0 && pChild->GetType() == kANNodeType_AnimCue &&
            static_cast<ANAnimCue*>(pChild)->IsLeftBranchNeeded())
            node.muiUpdateState = kANUpdateState_updateNow;
        puiList[uiCount++] = i;
    }
    if (uiCount == 0) {
        node.muiUpdateState = kANUpdateState_updateFail;
        return false;
    }
    // Taken before UpdateUnusedChildren shortens the list, since the weights must still be worked
    // out over all candidates.
    const u32 uiSpread = uiCount;
    if (bPair && uiCount > 1 && (muiParamsBlenderFlags & kBlenderFade_SkipLeftOut)) {
        UpdateUnusedChildren(handler, fValue, uiCount, puiList);
        // A child just turned on again may still hold an inactive bit from the test above, so it
        // is asked once more.
        for (u32 k = 0; k < uiCount; ++k) {
            ANNode* pChild = mppChildren[puiList[k]];
            if (!pChild->HasFlag(kANNode_Active))
                ANNode::IsActive(handler, update, pChild, true, true);
        }
    }

    ANAutoBuffer autoBuffers[kMaxChildren];
    // Leaving children out can reduce the list to one, as at a value of 0 or 1; that child then
    // runs as a single layer.
    if (bPair && uiCount >= 2)
        return UpdatePair(handler, update, node, pBuffer, fValue, puiList, uiCount, uiSpread,
                          autoBuffers);
    return UpdateLayers(handler, update, node, pBuffer, puiList, uiCount, autoBuffers);
}

// Pair cross-fade, with n candidates: the pair k, k + 1 and the weights a, b of its two sides.
//   n = 2: k = 0, b = v;  otherwise s = 1 / (n − 1), k = floor(v / s), b = (v − s·k) / s,
//   with v = 1 taking the last pair whole and v = 0 the first; a = 1 − b.
// The weights come from all n candidates even when only the pair is left in the list, so that
// not updating the others changes nothing in the pose.
bool ANBlender::UpdatePair(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                           ANAnimBuffer* pBuffer, float fValue, const u32* puiList, u32 uiCount,
                           u32 uiSpread, ANAutoBuffer* pAutoBuffers)
{
    u32 k = 0;
    float b = fValue;
    if (uiSpread > 2) {
        if (fValue >= 1.0f) {
            k = uiSpread - 2;
            b = 1.0f;
        } else if (fValue <= 0.0f) {
            b = 0.0f;
        } else {
            // With three candidates and v = 0.75, s = 0.5, k = 1 and b = (0.75 - 0.5) / 0.5 = 0.5:
            // candidates 1 and 2 get half each.
            const float s = 1.0f / static_cast<float>(uiSpread - 1);
            // Just below 1 the division can round up to n - 1, so the limit keeps k + 1 inside the
            // list.
            k = BUMin(static_cast<u32>(std::floor(fValue / s)), uiSpread - 2);
            b = (fValue - s * static_cast<float>(k)) / s;
        }
    }
    // Only the pair is left: it heads the list.
    if (uiCount < uiSpread)
        k = 0;
    const float a = 1.0f - b;
    // The caller lists two candidates at least, and k stops short of the last.
    BUAssert(k + 1 < uiCount);
    const u32 uiFirst = puiList[k];
    const u32 uiSecond = puiList[k + 1];
    const bool bMoveFirst = mppChildren[uiFirst]->HasFlag(kANNode_Move);
    const bool bMoveSecond = mppChildren[uiSecond]->HasFlag(kANNode_Move);
    const float m = node.mfMoveWeight;
    // Root motion is shared only when both sides move; a side that moves alone takes the full
    // weight. With m = 1 and b = 0.75 the shares are 0.25 and 0.75, or 1 and 0 if just the first
    // moves.
    const float fMoveFirst = bMoveFirst ? (bMoveSecond ? m * a : m) : 0.0f;
    const float fMoveSecond = bMoveSecond ? (bMoveFirst ? m * b : m) : 0.0f;
    ANAnimBuffer* pDefaultLeft = handler.GetActiveTree()->GetBuffer(handler);

    // The others move on in time and show nothing.
    const auto advance = [&](u32 uiIndex) {
        const u32 uiChild = puiList[uiIndex];
        if (!mppChildren[uiChild]->HasFlag(kANNode_Active))
            return;
        if (UpdateChild(handler, update, node, pAutoBuffers[uiChild], uiChild, 0.0f, 0.0f, nullptr,
                        nullptr, false)) {
            BUAssert(node.muiChildrenCount > 0);
            // The node is taken off the list at once, so that the last entries remain the sides of
            // the pair, which are picked by position below.
            update.ReleaseUpdateNode(*node.mppChildren[--node.muiChildrenCount]);
            pAutoBuffers[uiChild].Terminate();
        }
    };
    for (u32 i = 0; i < k; ++i)
        advance(i);

    bool bBlend = false;
    bool bCopy = false;
    const float fWeight = node.mfAnimWeight;
    if (mppChildren[uiFirst]->HasFlag(kANNode_Active) &&
        UpdateChild(handler, update, node, pAutoBuffers[uiFirst], uiFirst, fWeight * a, fMoveFirst,
                    pBuffer, pDefaultLeft, true)) {
        ANAnimBuffer* pFirstOut = node.mppChildren[node.muiChildrenCount - 1]->mpBuffer;
        // The second side gets the first one's output as its left buffer. If the first gives no
        // pose, the second takes over the caller's buffer and the default left instead.
        bBlend = mppChildren[uiSecond]->HasFlag(kANNode_Active) &&
                 UpdateChild(handler, update, node, pAutoBuffers[uiSecond], uiSecond, fWeight * b,
                             fMoveSecond, nullptr, pFirstOut, true);
        // A side left alone is copied only if it has weight; with a = 0 there is nothing to show
        // and the node fails.
        bCopy = !bBlend && a != 0.0f;
    } else if (mppChildren[uiSecond]->HasFlag(kANNode_Active) &&
               UpdateChild(handler, update, node, pAutoBuffers[uiSecond], uiSecond, fWeight * b,
                           fMoveSecond, pBuffer, pDefaultLeft, true)) {
        bCopy = b != 0.0f;
    }
    for (u32 i = k + 2; i < uiCount; ++i)
        advance(i);

    if (!bBlend && !bCopy) {
        node.muiUpdateState = kANUpdateState_updateFail;
        return false;
    }
    node.mpBuffer = pAutoBuffers[uiFirst].VerifyBlenderBuffer(node);
    const u32 c = node.muiChildrenCount;
    // The pair are the last two entries, left before right, and b is the share of the right one.
    if (bBlend)
        Blend(handler, node, node.mppChildren[c - 2], node.mppChildren[c - 1], b);
    else
        Replace(handler, node, node.mppChildren[c - 1], nullptr);
    return true;
}

bool ANBlender::UpdateLayers(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                             ANAnimBuffer* pBuffer, const u32* puiList, u32 uiCount,
                             ANAutoBuffer* pAutoBuffers)
{
    ANAnimBuffer* pLeft = handler.GetActiveTree()->GetBuffer(handler);
    // Layers pile up in list order, each with the node's full weight. For three layers, the first
    // two are merged into the node, then the node is merged with the third. A child that fails is
    // passed over without breaking the chain.
    for (u32 k = 0; k < uiCount; ++k) {
        const u32 uiChild = puiList[k];
        const bool bFirst = node.muiChildrenCount == 0;
        if (!UpdateChild(handler, update, node, pAutoBuffers[uiChild], uiChild, node.mfAnimWeight,
                         node.mfMoveWeight, bFirst ? pBuffer : nullptr, pLeft, true))
            continue;
        const u32 c = node.muiChildrenCount;
        if (c == 1) {
            pLeft = node.mppChildren[0]->mpBuffer;
        } else if (c == 2) {
            Replace(handler, node, node.mppChildren[0], node.mppChildren[1]);
            // From here on the left side of later layers is the merged result, not the first
            // child's pose.
            pLeft = node.mpBuffer;
        } else {
            Replace(handler, node, &node, node.mppChildren[c - 1]);
        }
    }
    if (node.muiChildrenCount == 0) {
        node.muiUpdateState = kANUpdateState_updateFail;
        return false;
    }
    // A single pose had nothing to merge with in the loop, so its job is pushed here.
    if (node.muiChildrenCount == 1)
        Replace(handler, node, node.mppChildren[0], nullptr);
    return true;
}

bool ANBlender::UpdateChild(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& parent,
                            ANAutoBuffer& autoBuffer, u32 uiChild, float fAnimWeight,
                            float fMoveWeight, ANAnimBuffer* pBuffer, ANAnimBuffer* pLeft,
                            bool bSample)
{
    ANUpdateNode* pNode = update.GetNextNode();
    if (!pNode || parent.muiChildrenCount >= ANUpdateNode::kMaxChildren)
        return false;
    ANUpdateNode& node = *pNode;
    ANNode* pChild = mppChildren[uiChild];

    if (pChild->GetType() == kANNodeType_AnimCue) {
        auto* pCue = static_cast<ANAnimCue*>(pChild);
        ++update.uiActiveAnimationCount;
        bool bNotify = pCue->muiAnimCueFlags & kANCue_EndAllowed;
        // With NoFadedOutEnd, a cue that can't be seen must not report its end: one that isn't
        // sampled, child 0 at a value of 1, or the last child at 0.
        if (bNotify && (muiParamsBlenderFlags & kBlenderFade_NoFadedOutEnd)) {
            const float fValue = GetFadeValue();
            if (!bSample || (uiChild == 0 && fValue == 1.0f) ||
                (uiChild + 1 == muiChildrenCount && fValue == 0.0f))
                bNotify = false;
        }
        node.InitNode(parent, fAnimWeight, fMoveWeight, pLeft, bSample);
        if (!bNotify)
            node.muiUpdateFlags &= ~kANUpdate_EndAllowed;
        node.muiJobInfo = kANJobType_Anim | kANJobIndex_None;
        node.mpAnimCue = pCue;
        node.mpTreeAnimCue = parent.mpTreeBlender;
        autoBuffer.InitFromAnimCue(handler, *update.pBuffersInfo, node, pCue, pBuffer);
        pCue->Update(handler, update, node, parent.muiUpdateState, false);
    } else {
        auto* pBlender = static_cast<ANBlender*>(pChild);
        node.InitNode(parent, fAnimWeight, fMoveWeight, pLeft, bSample);
        node.muiJobInfo = kANJobType_Blend | kANJobIndex_None;
        node.mpBlender = pBlender;
        node.mpTreeBlender = parent.mpTreeBlender;
        node.mpBuffer = pBuffer;
        autoBuffer.InitFromBlender(*update.pBuffersInfo, node, pBlender);
        // The nested blender needs a buffer to write to, given by the caller or by the auto
        // buffer; without one its node fails and is released below.
        if (node.mpBuffer)
            pBlender->Update(handler, update, node, node.mpBuffer, false);
        else
            node.muiUpdateState = kANUpdateState_updateFail;
    }

    // Only a child with a pose joins the parent's list. Otherwise both its update node and its
    // auto buffer are given back here, so callers have nothing to undo.
    if (node.muiUpdateState != kANUpdateState_updateFail && node.mpBuffer) {
        parent.mppChildren[parent.muiChildrenCount++] = &node;
        return true;
    }
    update.ReleaseUpdateNode(node);
    autoBuffer.Terminate();
    return false;
}

// Keeps the one or two candidates that the blend value shows and turns off the rest. The choice
// must match the k of UpdatePair, which expects the kept pair at the head of the list.
void ANBlender::UpdateUnusedChildren(ANAnimationHandler& handler, float fValue, u32& uiCount,
                                     u32* puiList)
{
    u32 uiKeep[2];
    u32 uiKept = 0;
    const u32 n = uiCount;
    if (n < 3) {
        if (fValue == 0.0f)
            uiKeep[uiKept++] = 0;
        else if (fValue == 1.0f)
            uiKeep[uiKept++] = 1;
        else
            uiKeep[uiKept++] = 0, uiKeep[uiKept++] = 1;
    } else if (fValue >= 1.0f) {
        uiKeep[uiKept++] = n - 1;
    } else if (fValue <= 0.0f) {
        uiKeep[uiKept++] = 0;
    } else {
        // For n = 4 and v = 0.9, v / (1 / 3) = 2.7 gives k = 2, so candidates 2 and 3 stay.
        const u32 k =
            BUMin(static_cast<u32>(std::floor(fValue / (1.0f / static_cast<float>(n - 1)))), n - 2);
        uiKeep[uiKept++] = k;
        uiKeep[uiKept++] = k + 1;
    }

    u32 uiMask = muiParamsBlenderFlags & kAnimBlender_UpdateMask;
    for (u32 i = 0; i < n; ++i) {
        const bool bKept = (uiKept > 0 && uiKeep[0] == i) || (uiKept > 1 && uiKeep[1] == i);
        if (bKept) {
            uiMask |= 1u << puiList[i];
        } else {
            uiMask &= ~(1u << puiList[i]);
            // Set before SetUpdateChildren, which clears Update on this child but leaves LeftOut,
            // so the child can still count as active.
            mppChildren[puiList[i]]->muiNodeFlags |= kANNode_LeftOut;
        }
    }
    SetUpdateChildren(handler, uiMask, false);
    // Kept positions ascend and are never below i, so the list can be packed in place.
    for (u32 i = 0; i < uiKept; ++i)
        puiList[i] = puiList[uiKeep[i]];
    uiCount = uiKept;
}

// Jobs

namespace {

bool Additive(const ANUpdateNode* pNode)
{
    return pNode && pNode->IsAdditive();
}

} // namespace

void ANBlender::Blend(ANAnimationHandler& handler, ANUpdateNode& node, ANUpdateNode* pLeft,
                      ANUpdateNode* pRight, float fFactor)
{
    ANJobBlendBuffers job;
    job.fBlendFactor = fFactor;
    const bool bLeft = Additive(pLeft);
    const bool bRight = Additive(pRight);
    node.muiUpdateFlags &= ~kANUpdate_Additive;
    // Two additive poses give an additive pose, which the flag passes on to the next blender up.
    // If just one is additive it is laid over the other, and the result is a full pose.
    if (bLeft && bRight) {
        job.uiBlendFlags = kANBlend_AddBlend;
        node.muiUpdateFlags |= kANUpdate_Additive;
    } else {
        job.uiBlendFlags = bLeft    ? kANBlend_AddOverRight
                           : bRight ? kANBlend_AddOverLeft
                                    : kANBlend_Blend;
    }
    job.uiLeftInfo = pLeft->muiJobInfo;
    job.uiRightInfo = pRight->muiJobInfo;
    job.pLeftBuffer = pLeft->mpBuffer;
    job.pRightBuffer = pRight->mpBuffer;
    job.pJobFinalize = node.mpJobFinalize;
    job.pResultBuffer = node.mpBuffer;
    job.pAnimHandler = &handler;
    ANJobsMgrBC::PushJobBlend(node, job);
}

void ANBlender::Replace(ANAnimationHandler& handler, ANUpdateNode& node, ANUpdateNode* pLeft,
                        ANUpdateNode* pRight)
{
    ANJobBlendBuffers job;
    job.pJobFinalize = node.mpJobFinalize;
    job.pResultBuffer = node.mpBuffer;
    job.pAnimHandler = &handler;
    job.uiLeftInfo = pLeft->muiJobInfo;
    job.pLeftBuffer = pLeft->mpBuffer;
    const bool bLeft = Additive(pLeft);

    if (pRight) {
        const bool bRight = Additive(pRight);
        job.uiRightInfo = pRight->muiJobInfo;
        job.pRightBuffer = pRight->mpBuffer;
        if (bLeft && bRight) {
            // For two additive sides the mode decides: the plain layer mode replaces, the others
            // add.
            job.uiBlendFlags =
                GetBlendMode() == kAnimBlender_ModeLayer ? kANBlend_ReplaceBoth : kANBlend_AddAdd;
            node.muiUpdateFlags |= kANUpdate_Additive;
        } else {
            job.uiBlendFlags = bLeft    ? kANBlend_AddOverRight
                               : bRight ? kANBlend_AddOverLeft
                                        : kANBlend_ReplaceBoth;
            node.muiUpdateFlags &= ~kANUpdate_Additive;
        }
        ANJobsMgrBC::PushJobBlend(node, job);
        return;
    }

    // The buffers must differ, because filling the node's buffer would otherwise overwrite the
    // additive pose before it is used.
    if (bLeft && IsRootOfOwnTree(handler) && pLeft->mpBuffer != node.mpBuffer) {
        // An additive pose alone at the root lies over the bones as they stand.
        ANUtils::FillBufferWithCurrentBonePos(handler, *node.mpBuffer);
        job.uiBlendFlags = kANBlend_AddOverRight;
        job.pRightBuffer = node.mpBuffer;
        // The right side was filled just above and not by a job, hence the Done index.
        job.uiRightInfo = kANJobIndex_Done;
        node.muiUpdateFlags &= ~kANUpdate_Additive;
    } else {
        if (bLeft)
            node.muiUpdateFlags |= kANUpdate_Additive;
        else
            node.muiUpdateFlags &= ~kANUpdate_Additive;
        job.uiBlendFlags = kANBlend_Replace;
        job.uiRightInfo = kANJobIndex_None;
    }
    ANJobsMgrBC::PushJobBlend(node, job);
}
