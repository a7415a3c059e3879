/*
 * Turns a target description into a world-space point and then turns one bone toward it.
 * ComputeTargetWorld fills both target points, AdjustTargetToReactionSpeed may replace them with a
 * point nearer the previous aim, and Rotate or RotateToTarget writes the new local rotation. The
 * world matrices behind the turn are built on first request and then kept, so a later change to
 * the pose does not reach them. Matrices compose child first, as local * parent.
 */
#include "Engine/Animation/Procedural/ANProcTarget.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/Procedural/ANConstraint.h"
#include "Engine/Animation/Procedural/ANProcUtils.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZHierarchy.h"

#include <cmath>

namespace {

constexpr float kfMinAim = 0.0001f;

} // namespace

BUMatrix ANProcObjectWorld(ANAnimationHandler& handler)
{
    GO3dObjBC& obj = handler.GetObj();
    BUMatrix world = obj.mFrame.mLocalMat;
    if (obj.mFrame.mpParent) {
        BUMatrix parent;
        ANUtils::ComputeParentObjectWorldMatrix(obj, obj.mFrame.mpParent, &parent);
        world = world * parent;
    }
    return world;
}

ANProcTargetInfo::ANProcTargetInfo(ANAnimationHandler&, BoneID uiBone, ANAnimBuffer* pBuffer,
                                   BoneID uiChild)
    : muiBoneID(uiBone), muiTargetBoneChildID(uiChild), mpAnimBuffer(pBuffer)
{
}

GOGameObj* ANProcTargetInfo::ResolveObject(GameObjHandle hObj)
{
    if (!gpGameObjMgrPtr || hObj == kGameObjHandleLastFound)
        return nullptr;
    if (hObj == kGameObjHandleCurrent)
        return GOGameObjMgr::GetObjVerifications(GOGameObjMgr::GetCurrentGameObj(), nullptr,
                                                 kGameObjectType_Any);
    return gpGameObjMgrPtr->GetObjEx(hObj, nullptr, nullptr, kGameObjectType_Any);
}

bool ANProcTargetInfo::ValidateTarget(const ProceduralTarget& target)
{
    // With no object the offset alone gives the point, so a target without an offset type has
    // nothing to aim at. A local-space offset passes here, yet resolves only when
    // ComputeTargetWorld is given a reference matrix.
    if (target.uiTargetObjID == kGameObjHandleInvalid)
        return target.uiTargetTypeOffset != kAnimTargetOffset_None;
    GOGameObj* pObj = ResolveObject(target.uiTargetObjID);
    if (!pObj)
        return false;
    if (target.uiTargetBoneID == kBoneIDNone)
        return true;
    // The type test must come first: && stops there, and the cast holds only for a 3D object. An
    // object-space offset is refused when a bone is named.
    return pObj->mGameObjType == kGameObjectType_3dObj &&
           target.uiTargetTypeOffset != kAnimTargetOffset_ObjectSpace &&
           ANValidation::ValidateBone(static_cast<const GO3dObjBC&>(*pObj), target.uiTargetBoneID);
}

bool ANProcTargetInfo::ComputeTargetWorld(ANAnimationHandler& handler,
                                          const ProceduralTarget& target, float fDeltaT)
{
    BUVector3 v{0.0f};
    // Resolving into a temporary keeps both target points as they were on failure. The null
    // reference makes a local-space offset without an object fail on this path.
    if (!ComputeTargetWorld(handler, target, fDeltaT, v, nullptr))
        return false;
    SetTarget(v);
    return true;
}

bool ANProcTargetInfo::ComputeTargetWorld(ANAnimationHandler& handler,
                                          const ProceduralTarget& target, float, BUVector3& vOut,
                                          const BUMatrix* pReference)
{
    const BUVector3& vOffset = target.vTargetOffset;
    if (target.uiTargetObjID == kGameObjHandleInvalid) {
        switch (target.uiTargetTypeOffset) {
        case kAnimTargetOffset_WorldSpace: vOut = vOffset; return true;
        case kAnimTargetOffset_ObjectSpace:
            vOut = handler.GetObj().GetWorldMat().TransformPoint(vOffset);
            return true;
        case kAnimTargetOffset_LocalSpace:
            if (!pReference)
                return false;
            vOut = pReference->TransformPoint(vOffset);
            return true;
        default: return false;
        }
    }
    GOGameObj* pObj = ResolveObject(target.uiTargetObjID);
    if (!pObj)
        return false;
    BUMatrix reference = pObj->GetWorldMat();
    if (target.uiTargetBoneID != kBoneIDNone) {
        // The bone was checked when the target was given, but the object may have changed.
        if (pObj->mGameObjType != kGameObjectType_3dObj)
            return false;
        const auto& obj = static_cast<const GO3dObjBC&>(*pObj);
        const std::span<BUFrame> bones = obj.GetBoneFrames();
        if (!ANValidation::ValidateBone(obj, target.uiTargetBoneID) ||
            target.uiTargetBoneID >= bones.size())
            return false;
        reference = bones[target.uiTargetBoneID].ComputeWorldMat();
    }
    // The reference is the bone if one is named, else the object. At (10, 0, 0) with offset (0, 0,
    // 1), world space gives (10, 0, 1) however the reference is turned; the default case, for
    // local and object space, sends the offset through the whole matrix, so it turns with it.
    switch (target.uiTargetTypeOffset) {
    case kAnimTargetOffset_None: vOut = reference.Trans(); break;
    case kAnimTargetOffset_WorldSpace: vOut = reference.Trans() + vOffset; break;
    default: vOut = reference.TransformPoint(vOffset); break;
    }
    return true;
}

void ANProcTargetInfo::AdjustTargetToReactionSpeed(const ProceduralTarget& target, float fDeltaT,
                                                   ANProcTargetSaved& saved)
{
    BUVector3 vDir = mvTargetWS - saved.vStartPos;
    const float fLength = Length(vDir);
    if (fLength < kfMinAim) {
        saved.vPreviousAt = NormalizedOr(mvTargetWS, saved.vPreviousAt, 0.0f);
        return;
    }
    vDir = vDir * (1.0f / fLength);
    if (target.fReactionSpeed <= 0.0f) {
        saved.vPreviousAt = vDir;
        return;
    }
    // At 2 radians a second over 0.016 seconds the step is 0.032. An aim 0.5 radians off turns by
    // about 0.031 in this update; one 0.02 off takes the wanted direction at once and leaves the
    // target points alone.
    const float fStep = target.fReactionSpeed * fDeltaT;
    const float fAngle = std::acos(BUClamp(Dot(vDir, saved.vPreviousAt), -1.0f, 1.0f));
    if (fAngle <= fStep) {
        saved.vPreviousAt = vDir;
        return;
    }
    // A chord of the step's length toward the wanted direction.
    BUVector3 vDelta = vDir - saved.vPreviousAt;
    const float fDelta = Length(vDelta);
    vDelta = fDelta > 0.001f ? vDelta * (fStep / fDelta) : kvZero;
    const BUVector3 vNewAt = NormalizedOr(saved.vPreviousAt + vDelta, vDir, 0.0f);
    saved.vPreviousAt = vNewAt;
    // The slowed target lies one unit from the start point, not at the real distance, so only its
    // direction has meaning from here on.
    SetTarget(saved.vStartPos + vNewAt);
}

const BUMatrix& ANProcTargetInfo::GetBoneParentMatWS(ANAnimationHandler& handler)
{
    // The flag marks the matrix as built, and writing to the pose buffer does not clear it. The
    // posed and the rest matrix of the bone both come through here, so they share one parent.
    if (!(muiTargetFlags & kCache_Parent)) {
        muiTargetFlags |= kCache_Parent;
        const BoneID uiParent = ANProcUtils::Parent(handler, muiBoneID);
        // A root hangs on the object itself.
        if (uiParent == kBoneIDNone)
            matBoneParentWS = ANProcObjectWorld(handler);
        else
            ANUtils::ComputeWorldMatrix(handler, mpAnimBuffer, uiParent, &matBoneParentWS);
    }
    return matBoneParentWS;
}

const BUMatrix& ANProcTargetInfo::GetBoneMatWS(ANAnimationHandler& handler)
{
    if (!(muiTargetFlags & kCache_Bone)) {
        muiTargetFlags |= kCache_Bone;
        BUMatrix local;
        ANUtils::GetLocalMatrix(handler, *mpAnimBuffer, muiBoneID, &local);
        matBoneWS = local * GetBoneParentMatWS(handler);
    }
    return matBoneWS;
}

const BUMatrix& ANProcTargetInfo::GetBoneModelMatWS(ANAnimationHandler& handler)
{
    if (!(muiTargetFlags & kCache_BoneModel)) {
        muiTargetFlags |= kCache_BoneModel;
        matBoneModelWS = ANProcUtils::Node(handler, muiBoneID).mat * GetBoneParentMatWS(handler);
    }
    return matBoneModelWS;
}

const BUMatrix& ANProcTargetInfo::GetBoneChildMatWS(ANAnimationHandler& handler)
{
    if (!(muiTargetFlags & kCache_Child)) {
        muiTargetFlags |= kCache_Child;
        BUMatrix local;
        ANUtils::GetLocalMatrix(handler, *mpAnimBuffer, muiTargetBoneChildID, &local);
        matBoneChildWS = local * GetBoneMatWS(handler);
    }
    return matBoneChildWS;
}

bool ANProcTargetInfo::RotateToTarget(ANAnimationHandler& handler, CMTransforms& trs, u32 uiAxis)
{
    const BUMatrix& bone = GetBoneMatWS(handler);
    // Target and aim are both brought into the bone's own frame, so the arc between them is
    // relative to the current rotation and is multiplied onto trs.rot. For that to fit, trs must
    // hold the rotation that the bone matrix was built from.
    BUVector3 vTarget = bone.InverseTransformVector(mvConstrainedTargetWS - bone.Trans());
    if (Length(vTarget) < kfMinAim)
        return false;
    vTarget = Normalized(vTarget);
    const BUVector3 vAim = muiTargetBoneChildID == kBoneIDNone
                               ? BUVector3(bone.Row(uiAxis))
                               : GetBoneChildMatWS(handler).Trans() - bone.Trans();
    const BUVector3 vLocalAim = bone.InverseTransformVector(vAim);
    if (SqrLength(vLocalAim) == 0.0f)
        return false;
    trs.rot = trs.rot * BUQuaternion::ShortestArcQuat(Normalized(vLocalAim), vTarget);
    return true;
}

// Without a cone bRotateAt has no effect: the child aims if there is one, else the bone's row 0.
// Only trs.rot is written; translation and scale stay.
bool ANProcTargetInfo::Rotate(ANAnimationHandler& handler, ANConstraint& constraint,
                              CMTransforms& trs, bool bRotateAt)
{
    // Only the cone limits a bone; the other kinds of constraint leave it free.
    if (!(constraint.muiConstraintFlag & ANConstraint::kFlag_Cone))
        return RotateToTarget(handler, trs, 0);
    ANConstraintUpdate update;
    constraint.ComputeRotation(handler, *this, update, bRotateAt);
    const BUMatrix& parent = GetBoneParentMatWS(handler);
    // The wanted world rows go back into the parent's space because trs is local. Normalising
    // takes out the length that scale leaves in a row, and a row without length becomes the
    // identity's, so ToQuat gets unit rows.
    BUMatrix3 local;
    for (u32 i = 0; i < 3; ++i)
        local[i] = NormalizedOr(parent.InverseTransformVector(update.matWorld.Row(i)),
                                BUMatrix3::Identity()[i], 0.0f);
    trs.rot = local.ToQuat();
    return true;
}
