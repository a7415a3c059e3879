#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/Procedural/ANProceduralUser.h"

#include <cmath>

namespace {

/// An end bone this close to its target counts as there.
constexpr float kfReached = 0.001f;
constexpr float kfMinLength = 1e-6f;

/// Turns a world matrix about an axis through its own position.
BUMatrix TurnInPlace(const BUMatrix& m, const BUQuaternion& qArc)
{
    const float fAngle = 2.0f * std::acos(BUClamp(qArc.w, -1.0f, 1.0f));
    if (fAngle == 0.0f)
        return m;
    const BUVector3 vAxis = NormalizedOr(qArc.XYZ(), kvAxisY, 0.0f);
    BUMatrix turned = m * BUMatrix(BUQuaternion::FromAxisAngle(vAxis, fAngle), kvZero);
    turned[3] = m[3];
    return turned;
}

} // namespace

ANProcedural* ANProceduralIK::Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    const auto* pRecords = static_cast<const AnimCueProcIK*>(pParams);
    for (u32 i = 0; i < uiCount; ++i) {
        const BoneID uiEnd = pRecords[i].uiIkBoneID;
        if (!ANProcTargetInfo::ValidateTarget(pRecords[i].ikTarget) ||
            !ANValidation::ValidateBone(handler, uiEnd))
            return nullptr;
        // A limb is three bones: the end needs a parent and a grandparent.
        const BoneID uiMiddle = ANProcUtils::Parent(handler, uiEnd);
        if (uiMiddle == kBoneIDNone || ANProcUtils::Parent(handler, uiMiddle) == kBoneIDNone)
            return nullptr;
    }
    return new ANProceduralIK;
}

void ANProceduralIK::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    const auto* pRecords = static_cast<const AnimCueProcIK*>(pParams);
    muiIKParamsCount = BUMin(uiCount, kMaxLimbs);
    for (u32 i = 0; i < muiIKParamsCount; ++i) {
        mpTargets[i] = pRecords[i].ikTarget;
        BoneID* pLimb = &mpuiBones[3 * i];
        pLimb[2] = pRecords[i].uiIkBoneID;
        pLimb[1] = ANProcUtils::Parent(handler, pLimb[2]);
        pLimb[0] = ANProcUtils::Parent(handler, pLimb[1]);
    }
    ANProceduralUser::PlayProc(handler, pParams, uiCount);
}

bool ANProceduralIK::UpdateTarget(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    if (!pParams || pParams->uiStructId != kSId_ProceduralIK ||
        pParams->uiSizeof != sizeof(AnimCueProcIK) || muiIKParamsCount == 0 ||
        uiCount != muiIKParamsCount)
        return false;
    const auto* pRecords = static_cast<const AnimCueProcIK*>(pParams);
    for (u32 i = 0; i < uiCount; ++i)
        if (ANProcTargetInfo::ValidateTarget(pRecords[i].ikTarget) &&
            ANValidation::ValidateBone(handler, pRecords[i].uiIkBoneID))
            mpTargets[i] = pRecords[i].ikTarget;
    return true;
}

bool ANProceduralIK::UpdateUser(ANAnimationHandler& handler, float fDeltaT)
{
    if (!UserInit(mpuiBones, 3 * muiIKParamsCount))
        return false;
    UserUseResultBuffer();
    bool bSolved = false;
    for (u32 i = 0; i < muiIKParamsCount; ++i)
        bSolved |= UpdateBone(handler, fDeltaT, i);
    UserTerminate(bSolved);
    return bSolved;
}

bool ANProceduralIK::UpdateBone(ANAnimationHandler& handler, float fDeltaT, u32 uiLimb)
{
    // Each limb reaches for its own target, resolved now.
    BUVector3 vTarget;
    if (!ANProcTargetInfo::ComputeTargetWorld(handler, mpTargets[uiLimb], fDeltaT, vTarget,
                                              nullptr))
        return false;
    return ComputeIK(&mpuiBones[3 * uiLimb], vTarget);
}

// One step of two-bone IK. With the upper segment b = P_M − P_R (length Lb), the lower a =
// P_E − P_M (La) and d = T − P_R: out of reach (|d| ≥ La + Lb) the upper segment points at T;
// in reach the middle joint goes to m = d + (q − d)·La/|q − d| from the root, q being b moved
// across the limb's plane (normal n = a × b) by n·(n̂·b − n̂·d). The root turns b onto m, then
// the middle joint turns a onto T.
bool ANProceduralIK::ComputeIK(const BoneID* pBones, const BUVector3& vTarget)
{
    const BoneID uiRoot = pBones[0];
    const BoneID uiMiddle = pBones[1];
    const BoneID uiEnd = pBones[2];
    BUMatrix root, middle, end;
    if (!UserGetWorldMat(uiEnd, end) || !UserGetWorldMat(uiMiddle, middle) ||
        !UserGetWorldMat(uiRoot, root))
        return false;
    if (Distance(end.Trans(), vTarget) <= kfReached)
        return true;

    const BUVector3 a = end.Trans() - middle.Trans();
    const BUVector3 b = middle.Trans() - root.Trans();
    const BUVector3 d = vTarget - root.Trans();
    const float fLa = Length(a);
    const float fLb = Length(b);
    const float fLd = Length(d);
    if (fLa < kfMinLength || fLb < kfMinLength || fLd < kfMinLength)
        return false;

    BUVector3 m = d * (fLb / fLd);
    if (fLd < fLa + fLb) {
        // A straight limb has no plane to bend in; it then bends toward the target's side.
        const BUVector3 n = Cross(a, b);
        const BUVector3 nHat = NormalizedOr(n, kvZero, 1e-12f);
        const BUVector3 q = b + n * (Dot(nHat, b) - Dot(nHat, d));
        const BUVector3 vToQ = q - d;
        const float fToQ = Length(vToQ);
        if (fToQ > kfMinLength)
            m = d + vToQ * (fLa / fToQ);
    }
    root = TurnInPlace(root, BUQuaternion::ShortestArcQuat(b / fLb, Normalized(m)));
    UserSetWorldMat(uiRoot, root);

    (void)UserGetWorldMat(uiMiddle, middle);
    (void)UserGetWorldMat(uiEnd, end);
    const BUVector3 vLower = end.Trans() - middle.Trans();
    const BUVector3 vWanted = vTarget - middle.Trans();
    if (Length(vLower) >= kfMinLength && Length(vWanted) >= kfMinLength) {
        middle = TurnInPlace(
            middle, BUQuaternion::ShortestArcQuat(Normalized(vLower), Normalized(vWanted)));
        UserSetWorldMat(uiMiddle, middle);
    }
    return true;
}
