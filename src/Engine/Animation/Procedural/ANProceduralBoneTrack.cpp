/*
 * Turns bones toward a target within their joint constraints, either one bone for each record or a
 * chain of bones that shares one aim. Both classes go through PlayBoneTrack for setup and
 * BoneUpdate for each bone; the chain builds its own records at play and rewrites their targets on
 * every update. The resolved point and the smoothed point are held once for the whole object, not
 * once for each record. In a chain the bones run from the highest to the named one, since each has
 * to see the turns made above it.
 */
#include "Engine/Animation/Procedural/ANProceduralBoneTrack.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/Utils/ANUtils.h"

#include <cmath>

namespace {

/// The first part of the chain bones' turn, before the measured twist adds to it.
constexpr float kfChainTurnBase = 0.1f;

} // namespace

// Bone track

ANProcedural* ANProceduralBoneTrack::Make(ANAnimationHandler& handler, AnimCueParams* pParams,
                                          u32 uiCount)
{
    const auto* pRecords = static_cast<const AnimCueProcBoneTrack*>(pParams);
    // All records have to pass, including those beyond the number that PlayBoneTrack keeps. A
    // child bone is optional, but one that is given must be on the figure.
    for (u32 i = 0; i < uiCount; ++i)
        if (!ANProcTargetInfo::ValidateTarget(pRecords[i].boneTrackTarget) ||
            !ANValidation::ValidateBone(handler, pRecords[i].uiBoneTrackBoneID) ||
            (pRecords[i].uiChildBoneID != kBoneIDNone &&
             !ANValidation::ValidateBone(handler, pRecords[i].uiChildBoneID)))
            return nullptr;
    return new ANProceduralBoneTrack;
}

void ANProceduralBoneTrack::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams,
                                     u32 uiCount)
{
    ANProcedural::PlayProc(handler, pParams, uiCount);
    PlayBoneTrack(handler, static_cast<const AnimCueProcBoneTrack*>(pParams), uiCount);
}

void ANProceduralBoneTrack::PlayBoneTrack(ANAnimationHandler& handler,
                                          const AnimCueProcBoneTrack* pRecords, u32 uiCount)
{
    // Records beyond kMaxRecords are dropped, which keeps the fixed arrays in bounds.
    muiBTParamsCount = BUMin(uiCount, kMaxRecords);
    ANAnimBuffer* pPose = GetChainPose(handler);
    for (u32 i = 0; i < muiBTParamsCount; ++i) {
        mpBTParams[i] = pRecords[i];
        mpConstraints[i] = {};
        // Every record takes its joint from the first record's group.
        (void)mpConstraints[i].Init(handler, pRecords[i].uiBoneTrackBoneID,
                                    pRecords[0].uiConstraintGroupID, false);
        BUMatrix world;
        ANUtils::ComputeWorldMatrix(handler, pPose, pRecords[i].uiBoneTrackBoneID, &world);
        mpTarget[i].vStartPos = world.Trans();
        mpTarget[i].vPreviousAt = BUVector3(world.Row(2));
    }
    // Makes the next update that has time jump to its target instead of gliding from a point left
    // by an earlier play.
    mbDesiredWorldTargetSet = false;
}

bool ANProceduralBoneTrack::UpdateTarget(ANAnimationHandler&, AnimCueParams* pParams, u32 uiCount)
{
    // The id and the size are checked before the cast, because a cue of another type has another
    // layout.
    if (!pParams || pParams->uiStructId != kSId_ProceduralBoneTrack ||
        pParams->uiSizeof != sizeof(AnimCueProcBoneTrack))
        return false;
    const auto* pRecords = static_cast<const AnimCueProcBoneTrack*>(pParams);
    const u32 uiEnd = BUMin(uiCount, muiBTParamsCount);
    // Records pair up by index, and the loop ends at the first target that does not check. If the
    // second of three is bad, the first takes its new target, the other two keep their old ones,
    // and the result is still true.
    for (u32 i = 0; i < uiEnd && ANProcTargetInfo::ValidateTarget(pRecords[i].boneTrackTarget); ++i)
        mpBTParams[i].boneTrackTarget = pRecords[i].boneTrackTarget;
    return true;
}

bool ANProceduralBoneTrack::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    bool bWrote = false;
    for (u32 i = 0; i < muiBTParamsCount; ++i)
        bWrote |= BoneUpdate(handler, update, i);
    return bWrote;
}

bool ANProceduralBoneTrack::BoneUpdate(ANAnimationHandler& handler, ANProcUpdate& update,
                                       u32 uiRecord)
{
    const AnimCueProcBoneTrack& record = mpBTParams[uiRecord];
    const BoneID uiBone = record.uiBoneTrackBoneID;
    ANProcTargetInfo target(handler, uiBone, update.pLeftBuffer, record.uiChildBoneID);
    if (update.fDeltaT <= 0.0f) {
        // Paused: the last point resolved, not the smoothed one.
        if (!mbDesiredWorldTargetSet)
            return false;
        target.SetTarget(mvDesiredWorldTarget);
    } else {
        if (!target.ComputeTargetWorld(handler, record.boneTrackTarget, update.fDeltaT))
            return false;
        mvDesiredWorldTarget = target.mvTargetWS;
        if (!mbDesiredWorldTargetSet) {
            mvCurWorldTarget = mvDesiredWorldTarget;
            mbDesiredWorldTargetSet = true;
        } else {
            // Closes a share of the gap on each update: a reaction speed of 5 over 0.02 seconds
            // moves the point 0.1 of the way. The cap at 1 keeps a long frame from overshooting
            // the target.
            const float fFollow = record.boneTrackTarget.fReactionSpeed * update.fDeltaT;
            // Records that a chain builds for itself aim straight at their point.
            const bool bDirect = muiType == kAnimation_MultiBoneTrack;
            // Each bone of a chain has its own point while the smoothed one is shared, so
            // smoothing here would pull a bone toward the point of the bone before it.
            mvCurWorldTarget = bDirect
                                   ? mvDesiredWorldTarget
                                   : mvCurWorldTarget + (mvDesiredWorldTarget - mvCurWorldTarget) *
                                                            BUMin(fFollow, 1.0f);
        }
        target.SetTarget(mvCurWorldTarget);
    }
    CMTransforms trs =
        ANProcUtils::CurrentTransform(handler, *update.pAnimBuffer, update.pLeftBuffer, uiBone);
    // When the rotation fails nothing is written, and the bone keeps what the buffer holds.
    if (!target.RotateAt(handler, mpConstraints[uiRecord], trs))
        return false;
    ANProcUtils::WriteBone(*update.pAnimBuffer, uiBone, trs);
    return true;
}

// Multi-bone track

ANProcedural* ANProceduralMultiBoneTrack::Make(ANAnimationHandler& handler, AnimCueParams* pParams,
                                               u32 uiCount)
{
    // The first record is the chain's; every record must check.
    const auto* pRecords = static_cast<const AnimCueProcMultiBoneTrack*>(pParams);
    for (u32 i = 0; i < uiCount; ++i)
        if (!ANProcTargetInfo::ValidateTarget(pRecords[i].boneTrackTarget) ||
            !ANValidation::ValidateBone(handler, pRecords[i].uiBoneTrackBoneID))
            return nullptr;
    const AnimCueProcMultiBoneTrack& record = pRecords[0];
    // A chain is at most four bones, all on the figure.
    if (record.uiBonesCount > kMaxRecords)
        return nullptr;
    BoneID uiBone = record.uiBoneTrackBoneID;
    // Climbs one parent less than the number of bones: a chain of three needs two parents above
    // the named bone. A count of 0 also passes and gives a chain that does not update.
    for (u32 i = 1; i < record.uiBonesCount; ++i) {
        uiBone = ANProcUtils::Parent(handler, uiBone);
        if (uiBone == kBoneIDNone)
            return nullptr;
    }
    return new ANProceduralMultiBoneTrack;
}

void ANProceduralMultiBoneTrack::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams,
                                          u32 uiCount)
{
    const auto& record = *static_cast<const AnimCueProcMultiBoneTrack*>(pParams);
    // The aim is kept apart from the chain's records, because UpdateProc overwrites the targets in
    // those.
    mTarget = record.boneTrackTarget;
    // Calls ANProcedural directly, since the bone track's PlayProc would read the record as its
    // own type.
    ANProcedural::PlayProc(handler, pParams, uiCount);

    // The chain's own records, from its highest bone down to the named one.
    AnimCueProcBoneTrack chain[kMaxRecords];
    const u32 uiBones = record.uiBonesCount;
    BoneID uiBone = record.uiBoneTrackBoneID;
    ANConstraintCone total;
    // Fills the array from its end while climbing the parents: for three bones, index 2 is the
    // named bone, 1 its parent and 0 its grandparent. Testing before the decrement lets the
    // unsigned index end at 0, also for an empty chain.
    for (u32 i = uiBones; i-- > 0;) {
        chain[i].uiBoneTrackBoneID = uiBone;
        ANConstraint joint;
        // Without a cone on every bone, all about one axis, the chain does nothing.
        if (!joint.Init(handler, uiBone, record.uiConstraintGroupID, true) ||
            joint.muiConstraintFlag != ANConstraint::kFlag_Cone || !total.Add(joint.mCone)) {
            // A count of 0 is what UpdateProc tests to leave the pose alone.
            muiBTParamsCount = 0;
            return;
        }
        // After the last bone this steps one parent above the chain, and that value is not used.
        uiBone = ANProcUtils::Parent(handler, uiBone);
    }
    (void)mTotalConstraint.Init(handler, total);
    PlayBoneTrack(handler, chain, uiBones);
}

bool ANProceduralMultiBoneTrack::UpdateTarget(ANAnimationHandler&, AnimCueParams* pParams, u32)
{
    if (!pParams || pParams->uiStructId != kSId_ProceduralMultiBoneTrack ||
        pParams->uiSizeof != sizeof(AnimCueProcMultiBoneTrack))
        return false;
    const auto& record = *static_cast<const AnimCueProcMultiBoneTrack*>(pParams);
    // A target that does not check leaves the old one in place, yet the result is still true;
    // false means only that the record is of another kind.
    if (ANProcTargetInfo::ValidateTarget(record.boneTrackTarget))
        mTarget = record.boneTrackTarget;
    return true;
}

bool ANProceduralMultiBoneTrack::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    if (muiBTParamsCount == 0)
        return false;
    const u32 uiLast = muiBTParamsCount - 1;
    const BoneID uiEnd = mpBTParams[uiLast].uiBoneTrackBoneID;
    ANProcTargetInfo end(handler, uiEnd, update.pAnimBuffer, kBoneIDNone);
    // Returning before the copy below leaves the buffer untouched when the target cannot be
    // resolved.
    if (!end.ComputeTargetWorld(handler, mTarget, update.fDeltaT))
        return false;
    const BUVector3 vTarget = end.mvTargetWS;

    // How much of the summed twist the aim asks for sets how far the chain turns.
    ANConstraintUpdate measure;
    mTotalConstraint.ComputeRotation(handler, end, measure, true);
    const float fTwistSpan = mTotalConstraint.mCone.mfTwistSpan;
    // With a twist of 0.3 in a span of 1.2, the upper bones take 0.1 + 0.25 = 0.35 of their turn.
    // From 0.9 of the span upward they take all of it, as they do when the span is zero.
    const float fT =
        fTwistSpan > 0.0f ? kfChainTurnBase + measure.fTargetTwistAngle / fTwistSpan : 1.0f;

    // Each bone reads the pose that the bones before it wrote.
    Buffer::Copy(*update.pAnimBuffer, *update.pLeftBuffer);
    // The copied step reads from the buffer that it also writes, so BoneUpdate sees the bones
    // already turned in this update.
    ANProcUpdate step = update;
    step.pLeftBuffer = update.pAnimBuffer;
    bool bWrote = false;
    for (u32 k = 0; k < uiLast; ++k) {
        // Computed inside the loop because the turn of each bone moves the ones below it.
        BUMatrix world;
        ANUtils::ComputeWorldMatrix(handler, update.pAnimBuffer, mpBTParams[k].uiBoneTrackBoneID,
                                    &world);
        const BUVector3 vAt = NormalizedOr(BUVector3(world.Row(2)), kvAxisZ, 0.0f);
        // A target right on the bone gives no direction, so the bone's own axis stands in and
        // there is no turn.
        const BUVector3 vDir = NormalizedOr(vTarget - world.Trans(), vAt, 0.0f);
        BUQuaternion q = BUQuaternion::ShortestArcQuat(vAt, vDir);
        if (fT < 1.0f)
            q = ANProcUtils::Blend(BUQuaternion::Identity(), q, fT);
        ProceduralTarget& target = mpBTParams[k].boneTrackTarget;
        target.uiTargetObjID = kGameObjHandleInvalid;
        target.uiTargetTypeOffset = kAnimTargetOffset_WorldSpace;
        // The partial turn is handed on as a point one unit from the bone along the turned axis,
        // so that BoneUpdate can aim at it and apply the bone's own constraint.
        target.vTargetOffset = world.Trans() + q.TransformVector(vAt);
        bWrote |= BoneUpdate(handler, step, k);
    }
    // The named bone aims at the real target without the share, making up what the bones above it
    // left, as far as its constraint allows.
    ProceduralTarget& last = mpBTParams[uiLast].boneTrackTarget;
    last.uiTargetObjID = kGameObjHandleInvalid;
    last.uiTargetTypeOffset = kAnimTargetOffset_WorldSpace;
    last.vTargetOffset = vTarget;
    bWrote |= BoneUpdate(handler, step, uiLast);
    return bWrote;
}
