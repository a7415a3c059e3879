/*
 * Keeps a body and its game object in step. ResetFromOwner takes the owner's world matrix in,
 * RigidBodyPrecalcData refreshes what is derived from it, RigidBodyUpdateTransform integrates a
 * step, and UpdateFrame hands the owner a pose blended between the last two steps. The blend
 * starts from the pose that StorePreviousTransform saved, so that call belongs before the step.
 * Changes that make derived data stale raise kPhysicFlag_NeedsPrecalc.
 */
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"

#include <cmath>

namespace {

/// Turns at an even speed, the short way round.
BUQuaternion Slerp(const BUQuaternion& qFrom, const BUQuaternion& qTo, float fT)
{
    constexpr float kfTolerance = 1e-4f;

    float fCos = Dot(qFrom, qTo);
    // A quaternion and its negative are the same rotation, so a negative dot product flips qTo's
    // weight and the blend takes the shorter arc.
    const float fSign = fCos < -kfTolerance ? -1.0f : 1.0f;
    fCos *= fSign;

    float fFrom = 1.0f - fT, fTo = fT;
    // Nearly equal rotations keep the linear weights, as sin(fAngle) would be close to zero. This
    // also catches a dot product that rounding pushed above 1, for which acos gives NaN. With fCos
    // = 0 and fT = 0.5 both weights are sin(45°) / sin(90°), about 0.707.
    if (1.0f - fCos > kfTolerance) {
        const float fAngle = std::acos(fCos);
        fFrom = std::sin(fFrom * fAngle) / std::sin(fAngle);
        fTo = std::sin(fTo * fAngle) / std::sin(fAngle);
    }
    BUQuaternion q = qFrom * fFrom + qTo * (fSign * fTo);
    q.w = BUClampF(q.w, -1.0f, 1.0f);
    return q;
}

} // namespace

PSRigidBodyGO::PSRigidBodyGO()
    : PSRigidBody(kBodyType_RigidBodyGO), PSCollidable(kCollidableType_RigidBodyGO)
{
    UpdateStaticFlag();
}

void PSRigidBodyGO::Copy(PSCollidable* pDest)
{
    // pDest must really be a PSRigidBodyGO: the cast goes down from one base class so that the
    // other can be reached.
    PSCollidable::Copy(pDest);
    PSRigidBody::Copy(static_cast<PSRigidBodyGO*>(pDest));
}

void PSRigidBodyGO::ResetFromOwner()
{
    // Rotations come first, because ResetPositions carries mCenterOfMass through the axes of
    // mGOTransform.
    ResetRotations(true);
    ResetPositions();
    muiFlags |= kPhysicFlag_NeedsPrecalc;
}

void PSRigidBodyGO::ResetRotations(bool bResetPrevious)
{
    constexpr float kfScaleTolerance = 1e-4f;

    const BUMatrix& world = mpOwner->mFrame.GetWorldMat();
    mTransformScale = world.GetScale();
    // The deviations of the three axes are summed: a scale of (1.1, 1, 1) gives 0.1 and counts as
    // scaled, (1.00005, 1, 1) does not. UpdateFrame and IntegrateTransform read the flag when they
    // put the scale back on rebuilt axes.
    if (Dot(Abs(mTransformScale - 1.0f), BUVector3(1.0f)) > kfScaleTolerance)
        muiFlags |= kPhysicFlag_Scaled;
    else
        muiFlags &= ~kPhysicFlag_Scaled;

    mGOTransform.SetAxes(world.GetAxes());
    mTransform.SetAxes(world.GetAxes());
    ConvertTransformToQuaternion();
    if (bResetPrevious)
        mOldGORotation = mGORotation;
}

void PSRigidBodyGO::ResetPositions()
{
    mGOTransform.Trans() = mpOwner->mFrame.GetWorldMat().Trans();
    mTransform.Trans() = BUPoseMath::TransformPoint(mGOTransform, mCenterOfMass);
    // GetPivot picks one of the two translations, so both must be written by now. With old and
    // current position equal, a reset body does not glide in from its former place.
    mOldGOPosition = GetPivot();
}

void PSRigidBodyGO::StorePreviousTransform()
{
    mOldGOPosition = GetPivot();
    mOldGORotation = mGORotation;
}

void PSRigidBodyGO::Translate(const BUVector3& vOffset)
{
    // Both transforms shift alike, which keeps their distance. The old position stays, so
    // UpdateFrame still blends across the shift.
    mGOTransform.Trans() += vOffset;
    mTransform.Trans() += vOffset;
    muiFlags |= kPhysicFlag_NeedsPrecalc;
}

void PSRigidBodyGO::CalculateTransform()
{
    BUVector3 vWorld, vCenter;
    FetchCenterOfMass(vWorld, vCenter);
    mTransform = {mGOTransform.GetAxes(), BUPoseMath::TransformPoint(mGOTransform, vCenter)};
    CalculateInverseTransform();
}

void PSRigidBodyGO::RigidBodyPrecalcData()
{
    CheckLowerLimit(mGOTransform.Trans().y);
    CalculateTransform();
    CalculateWorldInertia();
    mColModel.PreCalcData(&mGOTransform);
    // The radius comes from the sphere of the posed model, so PreCalcData has to run before this.
    ChangeEnvManifoldContactThreshold(mColModel.mWorldBSphere.mfRadius);
    mColModelBSphere = mColModel.mWorldBSphere;
}

void PSRigidBodyGO::RigidBodyUpdateTransform(float fDeltaT)
{
    UpdateNewTransform(fDeltaT);
    if (!(muiBodyFlags & kBodyFlag_Moved))
        return;
    // The reverse of ResetPositions: with the centre of mass at (0, 1, 0) and no rotation, a body
    // integrated to (5, 3, 0) has its origin at (5, 2, 0).
    mGOTransform = {mTransform.GetAxes(), BUPoseMath::TransformPoint(mTransform, -mCenterOfMass)};
    ConvertTransformToQuaternion();
}

void PSRigidBodyGO::UpdateFrame(float fRatio, float)
{
    // An owner with a parent is placed through that parent, see PostSynchroTransform, and must not
    // be moved here as well.
    if (!(gpPhysicMgrPtr->muiFlags & kPhysicMgrFlag_FixedStep) || !mpOwner ||
        mpOwner->GetParent() || mpOwner->GetPrimGroup())
        return;

    // A ratio of 1 shows the newest pose. Otherwise a pivot that went from 0 to 4 is shown at 1
    // for a ratio of 0.25.
    const float fT = muiFlags & (kPhysicFlag_NoInterpolation | kPhysicFlag_Placed) ? 1.0f : fRatio;
    BUMatrix shown(Slerp(mOldGORotation, mGORotation, fT), Lerp(mOldGOPosition, GetPivot(), fT));
    // Axes built from a quaternion have unit length, so the scale has to be applied again.
    ScaleAxes(shown, muiFlags & kPhysicFlag_Scaled ? mTransformScale : mpOwner->GetCachedScale());
    if (muiFlags & kPhysicFlag_Rotates)
        shown.Trans() -= mTransform.TransformVector(mCenterOfMass);
    PlaceOwner(shown);
}

void PSRigidBodyGO::PlaceOwner(const BUMatrix& transform)
{
    mpOwner->mFrame.GetLocalMat() = transform;
    // The owner's frame is updated before the children's bodies are reset, since those read world
    // matrices.
    mpOwner->UpdateFrame();
    PostSynchroTransform();
}

void PSRigidBodyGO::PostSynchroTransform()
{
    // Only direct children are visited. ResetFromOwner also overwrites their previous pose, so
    // their bodies do not interpolate on their own.
    for (GOGameObj* pChild = mpOwner->GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        if (PSRigidBodyGO* pBody = pChild->GetPhysic())
            pBody->ResetFromOwner();
    }
}

void PSRigidBodyGO::UpdateMovedColPrims()
{
    constexpr float kfTolerance = 0.001f;

    bool bAnyMoved = false;
    for (u32 i = 0; i < mColModel.muiNbPrims; ++i) {
        PSObjPrimitiveInfo& info = mColModel.mpInfo[i];
        if (info.muiBoneIndex == kBoneIDNone || !mColModel.IsPrimActive(i))
            continue;
        const PSObjColPrim& prim = mColModel.mpPrims[i];
        const BUMatrix& bone = prim.GetParent()->GetBoneObjSpaceMat();
        BUMatrix& last = prim.mpDynamicData->lastFrameObjTransform;
        // The comparison is with the last accepted matrix, not with that of the previous call, so
        // slow drift adds up: at 0.0004 a call, the third call sees 0.0012 and reports a move.
        if (bone.IsIdentical(last, kfTolerance))
            continue;
        last = bone;
        info.muiFlags |= kPrimFlag_Moved;
        bAnyMoved = true;
    }

    if (bAnyMoved) {
        muiFlags |= kPhysicFlag_NeedsPrecalc | kPhysicFlag_PrimsMoved;
        // The primitives now lie differently about the origin, so the old centre of mass no longer
        // holds.
        muiFlags &= ~kPhysicFlag_CenterOfMassValid;
        Wake();
    }
}

void PSRigidBodyGO::RemovePhysicFlags(PSPhysicFlags_e uiFlags)
{
    // Must be read before the flags are cleared. It is true only if the body did rotate and loses
    // that flag now, which is when the inertia tensor has to be worked out again.
    const bool bStopsRotating = muiFlags & uiFlags & kPhysicFlag_Rotates;
    muiFlags &= ~uiFlags;
    if (bStopsRotating)
        CalculateInertiaTensor();
}

void PSRigidBodyGO::GetAabb(BUVector3& vMin, BUVector3& vMax)
{
    mColModel.GetAabb(vMin, vMax, mTransform.Trans());
    mCurrentAABB = {vMin, vMax};
}

void PSRigidBodyGO::OverrideActivationState(PSActivationState_e state)
{
    // The test needs the old state, so it precedes the base call that replaces it.
    if (IsDisabled() && state != kPSActivationState_Disabled && mpOwner)
        mpOwner->ResetDeactivableState();
    PSRigidBody::OverrideActivationState(state);
}

void PSRigidBodyGO::UpdateActivationState(float fDeltaT, float fTimeScale)
{
    // Runs first, so that the inactive time compared below includes this step.
    UpdateDeactivation(fDeltaT, fTimeScale);

    const bool bReadyToRest = IsSleeping() || mActivationState == kPSActivationState_Wait ||
                              mfInactiveTime > mfDeactivationTime;
    if (!bReadyToRest)
        ChangeActivationState(kPSActivationState_Active, false);
    else if (IsRigidBodyStatic()) // It belongs to no island that it could wait for.
        ChangeActivationState(kPSActivationState_Sleeping, false);
    else if (IsSleeping())
        mLinearVelocity = mAngularVelocity = kvZero;
    else
        ChangeActivationState(kPSActivationState_Wait, false);
}

void PSRigidBodyGO::AdjustVelocitiesFromTimescale(float fTimeScale)
{
    // ResetVelocitiesFromTimescale undoes this and needs the same, non-zero scale: at 0.5 a speed
    // of 10 becomes 5 for the step and then 10 again.
    mfCurrentFrameTimeScale = mfRBCurrentFrameTimeScale = fTimeScale;
    mLinearVelocity *= fTimeScale;
    mAngularVelocity *= fTimeScale;
}

void PSRigidBodyGO::ResetVelocitiesFromTimescale(float fTimeScale)
{
    mfCurrentFrameTimeScale = mfRBCurrentFrameTimeScale = 1.0f;
    mLinearVelocity /= fTimeScale;
    mAngularVelocity /= fTimeScale;
}

void PSRigidBodyGO::CollisionMapHasChanged(u32 uiMgrFlags, u64 uiChangedTypes)
{
    if (!(uiMgrFlags & kPhysicMgrFlag_TypesLost))
        return CheckDirtyEnvPrimitives();
    // A body that collides with none of the changed types is not woken.
    if (!(uiChangedTypes & mColModel.muiMergedCollisionFlagsCollideEnv))
        return;

    if (uiMgrFlags & kPhysicMgrFlag_CachesOutdated)
        ResetColPrimCache();
    Wake();
    RefreshOldEnvCollisions();
}

void PSRigidBodyGO::StoreInitPosition()
{
    // The ID indexes mpPrims below, so a body without a key primitive must leave here.
    if (muiKeyCollisionPrimitiveID == kPrimIdNone)
        return;
    mInitPosition =
        IsKeyPhysics()
            ? mColModel.mpPrims[muiKeyCollisionPrimitiveID].mpShape->mWorldTransform.Trans()
            : kvZero;
}

BUVector3 PSRigidBodyGO::CalculateKeyPosition()
{
    // Poses the key primitive from mGOTransform first, so the result is current even if the model
    // has not been precalculated since the last move. The ID must be valid, as it is not checked
    // here.
    mColModel.PrecalcPrim(muiKeyCollisionPrimitiveID, &mGOTransform);
    return mColModel.mpPrims[muiKeyCollisionPrimitiveID].mpShape->mWorldTransform.Trans();
}
