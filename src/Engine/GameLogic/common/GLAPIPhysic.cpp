// The simulation as a whole, and the state of a body other than its motion.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"

GL_DEFINE_API(APIPhysic);

namespace {

// Sets or clears bits of the manager's flag word and keeps the others. The walk keeps a call from
// the loading thread out of a running step.
void SetMgrFlag(PSPhysicMgrFlags_e uiFlag, bool bSet)
{
    const PSScopedWalk walk;
    PSPhysicMgrFlags_e& uiFlags = gpPhysicMgrPtr->muiFlags;
    uiFlags = bSet ? uiFlags | uiFlag : uiFlags & ~uiFlag;
}

/// No step shows a body that rests, so its object takes the new orientation at once. One that is
/// carried follows its parent instead, and a ragdoll places its object itself.
void ShowTurnOfResting(PSRigidBodyGO& body)
{
    GOGameObj* pOwner = body.GetOwner();
    if (body.IsAwake() || !pOwner || pOwner->GetParent() || pOwner->GetPrimGroup())
        return;
    // This is a copy, so the body's own mGOTransform keeps its unscaled axes. The owner needs them
    // scaled, or it would lose its size when turned.
    BUMatrix shown = body.mGOTransform;
    const BUVector3 vScale =
        body.muiFlags & kPhysicFlag_Scaled ? body.mTransformScale : pOwner->GetCachedScale();
    shown.Right() *= vScale.x;
    shown.Up() *= vScale.y;
    shown.At() *= vScale.z;
    body.PlaceOwner(shown);
}

// Zero, negative and NaN distances all turn into kfFloatMax, which is too far to be reached: 50
// stays 50, while 0 and -1 mean never.
float DistanceOrNever(float fDistance)
{
    return fDistance > 0.0f ? fDistance : kfFloatMax;
}

} // namespace

void GLAPIPhysic::SetWorldLowestLimit(float fY)
{
    gpPhysicMgrPtr->mfLowerLimitY = fY;
}

u32 GLAPIPhysic::GetPhysicFrameCount()
{
    return gpPhysicMgrPtr->muiFrameCount;
}

void GLAPIPhysic::PausePhysic(bool bPaused)
{
    SetMgrFlag(kPhysicMgrFlag_Paused, bPaused);
}

void GLAPIPhysic::SetFixedTimeStep(float fSeconds)
{
    const PSScopedWalk walk;
    // Both bounds are exclusive, so 0.02 is taken while 0, 1 and NaN are ignored. A call from
    // within an update is ignored too, so the step length does not change under a running step.
    if (!gpPhysicMgrPtr->IsUpdating() && fSeconds > 0.0f && fSeconds < 1.0f)
        gpPhysicMgrPtr->SetFixedTimeStep(fSeconds);
}

void GLAPIPhysic::SetFixedTimeStepEnabled(bool bEnabled)
{
    SetMgrFlag(kPhysicMgrFlag_FixedStep, bEnabled);
}

bool GLAPIPhysic::GetFixedTimeStepEnabled()
{
    return gpPhysicMgrPtr->muiFlags & kPhysicMgrFlag_FixedStep;
}

void GLAPIPhysic::AddFlags(GameObjHandle hObj, GetObjParams* pParams, PSPhysicFlags_e uiFlags)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        // This must be worked out before the flags are merged, since afterwards the body would
        // already count as rotating. Only a body that starts to rotate needs its inertia computed;
        // one that already rotates keeps what it has.
        const bool bStartsRotating = uiFlags & ~body.muiFlags & kPhysicFlag_Rotates;
        // Bits outside kPhysicFlags_Logic are not for logic to set and are dropped from the
        // request.
        body.muiFlags |= uiFlags & kPhysicFlags_Logic;
        if (bStartsRotating)
            body.CalculateInertiaFromNewMass();
        // Follows the change of flags, so that the static state is judged by the new ones.
        body.UpdateStaticFlag();
    }
}

void GLAPIPhysic::RemoveFlags(GameObjHandle hObj, GetObjParams* pParams, PSPhysicFlags_e uiFlags)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        body.RemovePhysicFlags(uiFlags & kPhysicFlags_Logic);
        body.UpdateStaticFlag();
    }
}

PSPhysicFlags_e GLAPIPhysic::GetFlags(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? PSPhysicFlags_e(pBody->muiFlags) & kPhysicFlags_Logic : kPhysicFlag_None;
}

void GLAPIPhysic::CollidableFlagsAdd(GameObjHandle hObj, GetObjParams* pParams,
                                     PSEntityFlags_e uiFlags)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.AddEntityFlags(uiFlags & kEntityFlags_Logic);
}

void GLAPIPhysic::CollidableFlagsRemove(GameObjHandle hObj, GetObjParams* pParams,
                                        PSEntityFlags_e uiFlags)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.RemoveEntityFlags(uiFlags & kEntityFlags_Logic);
}

PSEntityFlags_e GLAPIPhysic::CollidableFlagsGet(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? PSEntityFlags_e(pBody->muiEntityFlags) : kEntityFlag_None;
}

void GLAPIPhysic::SetActivationState(GameObjHandle hObj, GetObjParams* pParams,
                                     PSActivationState_e state)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        PSRequestUtils::QuickSetActivationState(&body, state);
}

PSActivationState_e GLAPIPhysic::GetActivationState(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->mActivationState : kPSActivationState_Disabled;
}

void GLAPIPhysic::SetContext(GameObjHandle hObj, GetObjParams* pParams, u32 uiContext)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        body.muiContext = uiContext;
        body.UpdateShouldExecutePhysModules();
    }
}

u32 GLAPIPhysic::GetContext(GameObjHandle hObj, GetObjParams* pParams)
{
    const PSScopedWalk walk;
    const PSRigidBodyGO* pBody = GLAPIResolveBody(hObj, pParams);
    return pBody ? pBody->muiContext : 0;
}

void GLAPIPhysic::ResetPhysicGOTransform(GameObjHandle hObj, GetObjParams* pParams)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.ResetFromOwner();
}

void GLAPIPhysic::SetPhysicOri(GameObjHandle hObj, GetObjParams* pParams,
                               const BXMatrix3& orientation)
{
    const BUMatrix3 axes = ToBUMatrix(orientation);
    // One NaN or infinity would spoil the transform of every matched body, so the matrix is
    // checked before the first is touched. The zero translation only completes the matrix for the
    // test.
    if (!IsFinite(BUMatrix(axes, kvZero)))
        return;
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        // The object's transform, the quaternion and the body's transform must agree on the
        // orientation. The quaternion is converted from the transform, so the axes come first; the
        // positions stay as they are.
        body.mGOTransform.SetAxes(axes);
        body.ConvertTransformToQuaternion();
        body.mTransform = {axes, body.mTransform.Trans()};
        body.muiFlags |= kPhysicFlag_NeedsPrecalc;
        body.muiBodyFlags |= kBodyFlag_Moved;
        // Comes last, as it copies the mGOTransform set above.
        ShowTurnOfResting(body);
    }
}

void GLAPIPhysic::ForcePrecalc(GameObjHandle hObj, GetObjParams* pParams)
{
    const PSScopedWalk walk;
    // A call from within a step is ignored, so data is not recomputed while the step uses it. The
    // walk is held from this test to the last body, so the answer stays true throughout.
    if (gpPhysicMgrPtr->IsUpdating())
        return;
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.PrecalcData();
}

void GLAPIPhysic::SetPhysicTimeScale(GameObjHandle hObj, GetObjParams* pParams, float fScale)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        // Unlike a package's time scale, 0 is refused here, along with negative, NaN and infinite
        // values; the old scale then stays.
        if (fScale > 0.0f && IsFinite(fScale))
            body.mfTimeScale = fScale;
    }
}

float GLAPIPhysic::GetPhysicTimeScale(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->mfTimeScale : 1.0f;
}

void GLAPIPhysic::SetPSUpdateFrequency(GameObjHandle hObj, GetObjParams* pParams,
                                       const PSUpdateFrequencyParams& distances)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        body.mfUpdateFrequencyVisibleDistance = DistanceOrNever(distances.fVisibleDistanceToPause);
        body.mfUpdateFrequencyHiddenDistance = DistanceOrNever(distances.fHiddenDistanceToPause);
    }
}

void GLAPIPhysic::GetPSUpdateFrequency(GameObjHandle hObj, GetObjParams* pParams,
                                       PSUpdateFrequencyParams& distances)
{
    // With no match the caller's distances are left untouched. A limit that was switched off reads
    // back as kfFloatMax, not as the 0 that was passed in.
    for (const PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        distances = {body.mfUpdateFrequencyVisibleDistance, body.mfUpdateFrequencyHiddenDistance};
}

bool GLAPIPhysic::GetPhysicTransform(GameObjHandle hObj, GetObjParams* pParams,
                                     BXMatrix4& transform)
{
    const GLAPIBodies pBody(hObj, pParams);
    if (!pBody)
        return false;
    transform = ToBXMatrix(pBody->mTransform);
    return true;
}

bool GLAPIPhysic::CalculateBoundingBox(GameObjHandle hObj, GetObjParams* pParams, BUBox& box)
{
    const GLAPIBodies pBody(hObj, pParams);
    if (!pBody)
        return false;
    BUVector3 vMin, vMax;
    pBody->GetAabb(pBody->GetOwner()->GetWorldMat(), vMin, vMax);
    // The centre is the minimum plus half the size: for a box from (1, 0, 2) to (5, 2, 4) the half
    // size is (2, 1, 1) and the origin (3, 1, 3).
    box.mHalfDims = (vMax - vMin) * 0.5f;
    box.mOrigin = vMin + box.mHalfDims;
    return true;
}

u32 GLAPIPhysic::GetKeyColPrimID(GameObjHandle hObj, GetObjParams* pParams)
{
    const GLAPIBodies pBody(hObj, pParams);
    return pBody ? pBody->muiKeyCollisionPrimitiveID : kPrimIdNone;
}

void GLAPIPhysic::SetKeyColPrimID(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        if (uiPrim != kPrimIdNone && uiPrim >= body.mColModel.muiNbPrims)
            return;
        body.muiKeyCollisionPrimitiveID = uiPrim;
        // Precalculated data is marked stale, as it may rest on the former key primitive. Both
        // flags are set for kPrimIdNone too.
        body.muiFlags |= kPhysicFlag_KeyAssigned | kPhysicFlag_NeedsPrecalc;
    }
}
