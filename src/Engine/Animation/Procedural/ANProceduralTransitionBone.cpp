/*
 * Makes the start pose of a transition in which the object moves while its bones keep, or are
 * given, their places in the world. Each InitTransition collects world matrices, and BuildPose
 * turns them into local transforms under the object's new matrix, which is kept in a member. The
 * first UpdateProc moves the object to that matrix; later ones just show the pose. The automatic
 * kind finds the new place by a ray to the ground and uses ANAnimPossibilitiesInfo, from Init
 * through to Terminate, to pick the incoming animation.
 */
#include "Engine/Animation/Procedural/ANProceduralTransitionBone.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANTree.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZHAnim.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u32 kBoneRecordSize = sizeof(AnimCueProcTransitionBone);
constexpr u32 kAutoRecordSize = sizeof(AnimCueProcTransitionAuto);
/// The chosen animation is forced, and kept through the validation.
constexpr AnimCueFlags_e kAutoPlayFlags = kAnimCueFlag_KeepForcedIndex | kAnimCueFlag_Loop;

// The ground probe: from 0.3 above the reference bone to 1.0 below it.
constexpr float kfProbeRise = 0.3f;
constexpr float kfProbeLength = 1.3f;
constexpr u64 kProbeAllGroups = 0x00000000FFFFFFFFull;
constexpr PSIntersectFlags_e kProbeFlags =
    kIntersectFlag_EnvPriorityOnly | kIntersectFlag_SkipNoResponse;
/// Closer than this, squared, two bones count as in one place.
constexpr float kfSamePlaceSq = 0.00001f;

/// One bone's world matrix and the inverse its children need.
struct BoneTrans {
    BUMatrix worldMat;
    // Written by BuildPose for bone 0 and for bones that are a parent; that of the others is not
    // to be read.
    BUMatrix worldInv;
};

enum BoneTransFlags_e : u32 {
    kBoneTrans_Given = 0x1,
    kBoneTrans_HasChildren = 0x4,
};

BUMatrix FromRows(const BXMatrix3& axes, const BUVector3& vTrans)
{
    return {axes.Right(), axes.Up(), axes.At(), vTrans};
}

/// Kept type and duration of the record's transition, which the record then loses so that the
/// plain validation plays the animation at once.
struct KeptTransition {
    Transitions_e eKind;
    float fDuration;
};

KeptTransition TakeTransition(AnimCueParams& params)
{
    const Transitions_e eKind = params.transition == kTransition_CrossFadeOut ||
                                        params.transition == kTransition_CrossFadePaused
                                    ? params.transition
                                    : kTransition_CrossFadePaused;
    const KeptTransition kept = {eKind, params.fTransitionDuration};
    params.transition = kTransition_None;
    params.fTransitionDuration = 0.0f;
    return kept;
}

void GiveTransition(AnimPlayInfo& info, const AnimCueParams& params, const KeptTransition& kept)
{
    info.muiTransition = kept.eKind;
    info.mfTransitionDuration = kept.fDuration;
    info.muiTransitionBlenderFlags =
        params.uiTransitionBlenderFlags & kTransitionBlender_MoveIncoming;
}

/// Writes into `pose` the local transforms that put each bone at its world matrix once the
/// object stands at `objMat`. The matrices of the bones not given come from `pose` as it is.
void BuildPose(ANAnimationHandler& handler, ANAnimBuffer& pose, std::span<BoneTrans> bones,
               std::span<u32> flags, const BUMatrix& objMat)
{
    const u32 n = static_cast<u32>(bones.size());
    // All world matrices have to be taken before the reset and the writes below, since they are
    // worked out from the pose that those overwrite.
    for (u32 b = 0; b < n; ++b) {
        if (!(flags[b] & kBoneTrans_Given))
            ANUtils::ComputeWorldMatrix(handler, &pose, b, &bones[b].worldMat);
        const u32 uiParent = ANProcUtils::Parent(handler, b);
        if (uiParent < n)
            flags[uiParent] |= kBoneTrans_HasChildren;
    }
    // Local = world × parent's inverse; the object is the parent of what hangs on nothing.
    const BUMatrix objInv = objMat.InvertedRigid();
    ANJobsBlend::ResetUpdate(&pose);
    for (u32 b = 0; b < n; ++b) {
        const u32 uiParent = b == 0 ? kBoneIDNone : ANProcUtils::Parent(handler, b);
        // A parent's inverse is ready just when the parent has a lower index, so bones are
        // expected parent first; anything else is taken relative to the object. With the object at
        // x = 2, bone 0 at (2, 1, 0) and its child at (2, 1.5, 0), all unrotated, the locals are
        // (0, 1, 0) and (0, 0.5, 0).
        const BUMatrix& parentInv = uiParent < b ? bones[uiParent].worldInv : objInv;
        const BUMatrix local = bones[b].worldMat * parentInv;
        CMTransforms& trs = pose.pTRS[b];
        local.Decompose(trs.scale, trs.rot, trs.trans);
        pose.SetBone(b);
        if (b == 0)
            bones[0].worldInv = bones[0].worldMat.InvertedRigid();
        else if (flags[b] & kBoneTrans_HasChildren)
            bones[b].worldInv = bones[b].worldMat.Inverted();
    }
    pose.uiFirstUsedBone = 0;
    pose.uiLastUsedBone = n ? n - 1 : 0;
    pose.uiBufferFlags = kANBufferFlag_HasContent;
}

/// The first update moves the object, then the pose is shown as it was built.
bool ShowPose(ANAnimationHandler& handler, ANProcUpdate& update, ANAnimBuffer* pPose,
              const BUMatrix& objMat, bool& bSetPos, bool bSafe)
{
    // The flag is the caller's member, so clearing it makes the move happen once. The locals were
    // worked out against objMat; shown with the object at its old place, the bones would jump.
    if (bSetPos) {
        bSetPos = false;
        handler.GetObj().SetLocalTransform(objMat, true, true, bSafe, true);
    }
    if (pPose && update.pAnimBuffer)
        ANJobsBlend::Replace(*update.pAnimBuffer, *pPose);
    return true;
}

} // namespace

// Bone-wise

bool ANProceduralTransitionBone::InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue,
                                                AnimCueParams& params, AnimPlayInfo& info)
{
    mbSafeSetPos = true;
    if (params.uiStructId != kSId_ProceduralTransitionBone || params.uiSizeof != kBoneRecordSize ||
        !(params.fTransitionDuration > 0.0f))
        return false;
    auto& record = static_cast<AnimCueProcTransitionBone&>(params);
    if (params.uiAnimCueFlags & kAnimCueFlag_UnsafeSetPos)
        mbSafeSetPos = false;
    const KeptTransition kept = TakeTransition(params);
    if (!info.ValidateAnimCue(handler, pCue, &params))
        return false;
    GiveTransition(info, params, kept);

    ANAnimBuffer* pPose = GetBufferProc(handler);
    // The present pose is the base: a bone that the record does not give gets its world matrix
    // from it, and so stays where it is while the object moves.
    pCue->CopyCurrentBuffer_HACK(handler, pPose);
    const u32 n = pPose->uiBonesCount & 0xFF;
    MMAutoWorkBuffer<BoneTrans> bones(n);
    MMAutoWorkBuffer<u32> flags(n);
    std::fill_n(flags.data(), n, 0u);
    // A null list is allowed, and then every bone keeps its place. Indices past the pose are
    // skipped, and of two entries for one bone the later one counts.
    for (u32 i = 0; record.pTransBones && i < record.uiTransBoneCount; ++i) {
        const AnimTransBone& given = record.pTransBones[i];
        if (given.uiBoneIndex >= n)
            continue;
        bones.data()[given.uiBoneIndex].worldMat = FromRows(given.matOrientation, given.vTrans);
        flags.data()[given.uiBoneIndex] |= kBoneTrans_Given;
    }
    mWorldMatObj = FromRows(record.matObjOrientation, record.vObjTrans);
    BuildPose(handler, *pPose, {bones.data(), n}, {flags.data(), n}, mWorldMatObj);
    mbSetPosFirstUpdateFrame = true;
    ANProcedural::PlayProc(handler, &params, 1);
    return true;
}

bool ANProceduralTransitionBone::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    return ShowPose(handler, update, GetBufferProc(handler), mWorldMatObj, mbSetPosFirstUpdateFrame,
                    mbSafeSetPos);
}

// Automatic

bool ANProceduralTransitionAuto::InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue,
                                                AnimCueParams& params, AnimPlayInfo& info)
{
    if (params.uiStructId != kSId_ProceduralTransitionAuto || params.uiSizeof != kAutoRecordSize ||
        !(params.fTransitionDuration > 0.0f))
        return false;
    const BoneID uiRefBone = static_cast<AnimCueProcTransitionAuto&>(params).uiRefBone;
    const KeptTransition kept = TakeTransition(params);

    // A cue that plays but has no pose yet copies nothing: the bones' own pose then serves.
    ANAnimBuffer* pPose = GetBufferProc(handler);
    ANJobsBlend::ResetUpdate(pPose);
    pCue->CopyCurrentBuffer(handler, pPose);
    const u32 n = pPose->uiBonesCount & 0xFF;
    // Besides checking the reference bone, this refuses an empty pose, so entry 0 written further
    // down exists.
    if (uiRefBone >= n)
        return false;
    MMAutoWorkBuffer<BoneTrans> bones(n);
    MMAutoWorkBuffer<u32> flags(n);
    std::fill_n(flags.data(), n, 0u);

    // The object goes onto the ground below the reference bone, or where bone 0 is.
    GO3dObjBC& obj = handler.GetObj();
    BUMatrix refMat;
    ANUtils::ComputeWorldMatrix(handler, pPose, uiRefBone, &refMat);
    // On a hit the object keeps its own orientation and takes the hit point as position; on a
    // miss, or without a raycast manager, the whole matrix of bone 0 is used, rotation included.
    BUMatrix objMat = obj.GetFrame().mLocalMat;
    PSRayIntersectIn ray;
    // Starting above the bone finds the ground even when the bone is slightly sunk into it. A bone
    // at height 0.9 is probed from 1.2 down to -0.1, so ground at 0 is hit.
    ray.origin = refMat.Trans() + BUVector3(0.0f, kfProbeRise, 0.0f);
    ray.ray = {0.0f, -kfProbeLength, 0.0f};
    ray.uiObjCollisionFlags = kProbeAllGroups;
    ray.uiEnvCollideWithFlags = kProbeAllGroups;
    ray.hExcludeObj = obj.GetHandle();
    ray.uiIntersectFlag = kProbeFlags;
    PSRayIntersectOut hit;
    if (gpRaycastMgrPtr &&
        gpRaycastMgrPtr->TestRayIntersection(ray, hit, nullptr) != kRayIntersectResult_NoCollision)
        objMat.Trans() = hit.intersectionPoint;
    else
        ANUtils::ComputeWorldMatrix(handler, pPose, 0, &objMat);

    RZResource* pCueRes = ANValidation::ValidateResourceLoaded(params.hAnimCueHandle);
    if (!pCueRes)
        return false;
    bool bChosen = false;
    if (pCueRes->GetType() == kCMResourceType_AnimCue) {
        const auto* pCueAnims = static_cast<const RZAnimationCue*>(pCueRes);
        // Each entry has 2 matrices of the pose and 3 for each of 16 candidates, 50 in all, so 256
        // entries come to 12800 matrices, far more than a stack frame should hold.
        MMAutoWorkBuffer<ANOutAnimBoneInfo> scratch(ANAnimPossibilitiesInfo::kMaxBones);
        ANAnimPossibilitiesInfo possibilities;
        possibilities.mpOutAnimBoneInfo = scratch.data();
        if (possibilities.Init(handler, pCueAnims)) {
            possibilities.FillWorkBuffers(handler);
            possibilities.ComputeMatrix(handler, pPose, objMat);
            if (const RZHAnim* pClosest = possibilities.FindClosestAnim(handler)) {
                // The closest animation must be looked up before Terminate, which gives back its
                // usage. The index is asked of the cue by handle, because candidates that Init
                // skipped make the two numberings differ.
                info.muiForcedIndex =
                    static_cast<u32>(pCueAnims->AnimationGetIndex(pClosest->GetHandle()));
                info.muiAnimCueFlags |= kAutoPlayFlags;
                bChosen = info.ValidateAnimCue(handler, pCue, &params);
            }
        }
        possibilities.Terminate();
    }
    pCueRes->Release();
    if (!bChosen)
        return false;
    GiveTransition(info, params, kept);

    // Bone 0 is put exactly on the object, so its local transform becomes the identity; its
    // children take up the difference and keep their places in the world.
    bones.data()[0].worldMat = objMat;
    flags.data()[0] = kBoneTrans_Given;
    mWorldMatObj = objMat;
    BuildPose(handler, *pPose, {bones.data(), n}, {flags.data(), n}, mWorldMatObj);
    mbSetPosFirstUpdateFrame = true;
    ANProcedural::PlayProc(handler, &params, 1);
    return true;
}

bool ANProceduralTransitionAuto::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    return ShowPose(handler, update, GetBufferProc(handler), mWorldMatObj, mbSetPosFirstUpdateFrame,
                    false);
}

// Choosing among the cue's animations

bool ANAnimPossibilitiesInfo::Init(ANAnimationHandler& handler, const RZAnimationCue* pCue)
{
    ResourceHandle hAnims[ANOutAnimBoneInfo::kMaxAnims];
    const u32 uiCount = pCue->AnimationGetHandles(ANOutAnimBoneInfo::kMaxAnims, hAnims);
    if (uiCount == 0)
        return false;
    const ANAnimBuffer* pNow = handler.GetActiveTree()->GetBuffer(handler);
    for (u32 i = 0; i < std::min(uiCount, ANOutAnimBoneInfo::kMaxAnims); ++i) {
        float fDuration = 0.0f;
        bool bAdditive = false;
        RZResource* pRes =
            ANValidation::ValidateResourceType(handler, hAnims[i], false, fDuration, bAdditive);
        if (!pRes)
            continue;
        if (pRes->GetType() != kCMResourceType_HAnim) {
            pRes->Release();
            continue;
        }
        // Kept candidates are packed without gaps. If none is kept, Init still returns true and
        // FindClosestAnim then returns null.
        ANPossibleAnimInfo& candidate = mpAnimsInfo[muiAnimsKFCount++];
        candidate.pAnimRes = static_cast<RZHAnim*>(pRes);
        candidate.pAnimKFBuf = Buffer::GetBuffer(handler);
        // Starting from the present pose gives content to bones that the animation does not drive;
        // FillWorkBuffers writes over the others.
        Buffer::Copy(*candidate.pAnimKFBuf, *pNow);
    }
    muiBonesCount = std::min(handler.GetBufferSizes().uiBonesCount, kMaxBones);
    return true;
}

void ANAnimPossibilitiesInfo::FillWorkBuffers(ANAnimationHandler& handler)
{
    for (u32 c = 0; c < muiAnimsKFCount; ++c)
        ANUtils::FillBufferWithAnim(handler, *mpAnimsInfo[c].pAnimKFBuf,
                                    mpAnimsInfo[c].pAnimRes->GetHandle(), 0.0f, nullptr);
}

// Needs the buffers that FillWorkBuffers fills. The comparison is between the bones as they are
// seen now and as each candidate would show them after the object has moved.
void ANAnimPossibilitiesInfo::ComputeMatrix(ANAnimationHandler& handler, ANAnimBuffer* pPose,
                                            const BUMatrix& objMat)
{
    for (u32 b = 0; b < muiBonesCount; ++b) {
        ANOutAnimBoneInfo& bone = mpOutAnimBoneInfo[b];
        ANUtils::GetLocalMatrix(handler, *pPose, b, &bone.boneMatLS);
        ANUtils::ComputeWorldMatrix(handler, pPose, b, &bone.boneMatWS);
        for (u32 c = 0; c < muiAnimsKFCount; ++c) {
            ANAnimMat& mat = bone.pAnimMat[c];
            const ANAnimBuffer& first = *mpAnimsInfo[c].pAnimKFBuf;
            ANUtils::GetLocalMatrix(handler, first, b, &mat.matLS);
            ANUtils::ComputeObjSpaceMatrix(handler, first, b, &mat.matOS);
            mat.matWS = mat.matOS * objMat;
        }
    }
}

// Cost of a candidate:  Σ over bones of  |pc − pa| + (1 − max(0, zc·za)),  the distance counted
// only from 0.0032 on; the candidate of least cost wins, the first of equals.
RZHAnim* ANAnimPossibilitiesInfo::FindClosestAnim(ANAnimationHandler&) const
{
    RZHAnim* pBest = nullptr;
    float fBestScore = 0.0f;
    for (u32 c = 0; c < muiAnimsKFCount; ++c) {
        float fCost = 0.0f;
        for (u32 b = 0; b < muiBonesCount; ++b) {
            const BUMatrix& now = mpOutAnimBoneInfo[b].boneMatWS;
            const BUMatrix& first = mpOutAnimBoneInfo[b].pAnimMat[c].matWS;
            const float fDistSq = SqrDistance(now.Trans(), first.Trans());
            // Comparing squares spares the root for near bones: 0.002 apart gives 0.000004, under
            // 0.00001, and adds nothing, while 0.3 apart adds 0.3.
            if (fDistSq >= kfSamePlaceSq)
                fCost += std::sqrt(fDistSq);
            // Facing the same way adds 0, 60 degrees apart adds 0.5, and 90 degrees or more adds
            // 1, so a bone turned backwards costs no more than one turned sideways. This needs At
            // rows of unit length.
            fCost += 1.0f - std::max(0.0f, Dot(now.At(), first.At()));
        }
        // Costs 0.8 and 0.5 become scores -0.8 and -0.5, and the second wins. With costs of 0 or
        // more no score exceeds the starting 0, so the first candidate gets in through the null
        // test; the strict comparison keeps the earlier one of equals.
        const float fScore = -fCost;
        if (!pBest || fScore > fBestScore) {
            pBest = mpAnimsInfo[c].pAnimRes;
            fBestScore = fScore;
        }
    }
    return pBest;
}

void ANAnimPossibilitiesInfo::Terminate()
{
    // The count ends at 0, so a call after a failed Init, or a second call, does nothing.
    while (muiAnimsKFCount > 0) {
        ANPossibleAnimInfo& candidate = mpAnimsInfo[--muiAnimsKFCount];
        RZSafeRelease(candidate.pAnimRes);
        Buffer::ReleaseBuffer(candidate.pAnimKFBuf);
        candidate.pAnimKFBuf = nullptr;
    }
}
