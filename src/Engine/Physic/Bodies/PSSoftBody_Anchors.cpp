// Particles that are tied to objects, bones and limbs.

#include "Engine/Physic/Bodies/PSSoftBody.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSPrimGroup.h"
#include "Platform/Assert.h"

namespace {

/// The part of its distance from the anchor point that a particle makes up in a pass.
constexpr float kfAnchorHardness = 0.7f;

/// A pull on a limb's very centre could not turn it.
constexpr float kfMinSqrLimbOffset = 0.000001f;
// Its squared length is 0.0025, well above the limit that brings it into use.
constexpr BUVector3 kvDefaultLimbOffset{0.0f, 0.05f, 0.0f};

/// Where an anchor is in this step, and the body that feels it, if any.
struct Mooring {
    PSRigidBody* pBody;
    BUVector3 vPoint;
};

// The count is kept as a component that exists only while it is above zero, so the last anchor to
// go removes it.
void CountAnchor(GOGameObj& obj, s32 iChange)
{
    BUAssert(iChange > 0 || obj.GetSoftBodyCount() > 0); // Each anchor leaves the count once.
    if (const u32 uiCount = obj.GetSoftBodyCount() + iChange)
        obj.mComponentArray.SetComponentValue(kGOComponent_SoftBodyAnchors, uiCount);
    else
        obj.mComponentArray.RemoveComponent(kGOComponent_SoftBodyAnchors);
}

/// Null if the object has no ragdoll, or that has no such limb.
PSRigidBodyPrim* GetLimb(const GOGameObj& obj, u32 uiLimb)
{
    PSPrimGroup* pGroup = obj.GetPrimGroup();
    return pGroup && uiLimb < pGroup->GetNbPrims() ? pGroup->mppPrims[uiLimb] : nullptr;
}

/// In the object's space. A bone that the object does not have counts as none.
BUVector3 GetLocalPoint(const SBAnchor& anchor)
{
    const std::span<BUFrame> bones = anchor.pGOBody->GetBoneFrames();
    // A limb index or bone id can exceed what the object has, so the range is tested before the
    // bone is read.
    const u32 uiBone = anchor.uiAttachedBoneId;
    return uiBone != kBoneIDNone && uiBone < bones.size()
               ? bones[uiBone].GetBoneObjSpaceMat().Trans()
               : anchor.vAnchorPositionObjSpace;
}

/// As the object is drawn.
BUVector3 GetShownPoint(const SBAnchor& anchor)
{
    return anchor.pGOBody->mFrame.ComputeWorldMat().TransformPoint(GetLocalPoint(anchor));
}

/// As the simulation has it.
Mooring GetMooring(const SBAnchor& anchor)
{
    // A limb goes before the object's own body. If the limb's ragdoll is disabled, the body takes
    // over, and if that is missing or disabled too, the anchor follows the drawn object and
    // nothing feels its pull.
    PSRigidBodyPrim* pLimb = GetLimb(*anchor.pGOBody, anchor.uiAttachedRagdollPrim);
    if (pLimb && pLimb->mpGroupOwner->GetActivationState() != kPSActivationState_Disabled)
        return {pLimb, pLimb->mTransform.TransformPoint(anchor.vAnchorPositionObjSpace)};

    PSRigidBodyGO* pBody = anchor.pGOBody->GetPhysic();
    if (pBody && !pBody->IsDisabled())
        return {pBody, pBody->mGOTransform.TransformPoint(GetLocalPoint(anchor))};
    return {nullptr, GetShownPoint(anchor)};
}

/// From an impulse at an offset from a body's centre to that point's change of velocity.
BUMatrix3 MassMatrix(float fInvMass, const BUMatrix3& invInertia, const BUVector3& vOffset)
{
    // The columns form the matrix that takes the cross product with the offset; using it twice
    // turns an impulse into a spin and the spin back into a velocity at the point. With an inverse
    // mass of 1, an identity inverse inertia and an offset of (0, 1, 0), the diagonal is 2, 1, 2:
    // a pull along the offset does not turn the body, one across it does.
    const BUMatrix3 cross{Cross(vOffset, kvAxisX), Cross(vOffset, kvAxisY),
                          Cross(vOffset, kvAxisZ)};
    return BUMatrix3::Identity() * fInvMass - cross * invInertia * cross;
}

/// Zero if neither the particle nor the body can be moved.
BUMatrix3 ImpulseMatrix(float fDeltaT, float fParticleInvMass, const PSRigidBody* pBody,
                        const BUVector3& vOffset)
{
    // Adds up how readily the particle and the body give way, then inverts that to get the impulse
    // that closes a given distance within the step. A lone particle of inverse mass 1 and a step
    // of 0.02 give 50, and fInvMassDt, 0.02, turns that back into the full distance.
    BUMatrix3 response = BUMatrix3::Identity() * fParticleInvMass;
    if (pBody)
        response =
            response + MassMatrix(pBody->mfInverseMass, pBody->mWorldInverseInertia, vOffset);
    return response.Inverted() * (1.0f / fDeltaT);
}

// An object without a body runs at normal time.
float GetTimeScale(const GOGameObj& obj)
{
    const PSRigidBodyGO* pBody = obj.GetPhysic();
    return pBody && !(pBody->muiFlags & kPhysicFlag_IgnoreTimeScale) ? gpEngineMgrPtr->mfTimeScale
                                                                     : 1.0f;
}

// For quick soft bodies: the particle jumps to its anchor, and no impulse goes to the object.
void PlaceOnAnchor(SBSpringParticle& particle, const SBAnchor& anchor)
{
    const PSRigidBodyPrim* pLimb = GetLimb(*anchor.pGOBody, anchor.uiAttachedRagdollPrim);
    particle.vPosition = pLimb ? pLimb->mTransform.TransformPoint(anchor.vAnchorPositionObjSpace)
                               : GetShownPoint(anchor);
}

void PullToAnchor(SBSpringParticle& particle, const SBAnchor& anchor, float fDeltaT)
{
    const auto [pBody, vPoint] = GetMooring(anchor);
    // The wanted move is part of the remaining distance, less what the particle has already moved
    // in this step, plus what the body's point will move. For a particle that has not moved, 1
    // away from an anchor without a body, that is 0.7.
    BUVector3 vError = (vPoint - particle.vPosition) * kfAnchorHardness -
                       (particle.vPosition - particle.vPreviousPosition);
    if (pBody)
        vError += pBody->GetVelocityInLocalPoint(anchor.vRelativeAnchor) *
                  (GetTimeScale(*anchor.pGOBody) * fDeltaT);

    const BUVector3 vImpulse = anchor.impulseMatrix.TransformVector(vError);
    particle.vPosition += vImpulse * anchor.fInvMassDt;
    // The body gets the opposite impulse at the same offset. Its velocity is read again in the
    // next pass, so the passes take account of each other.
    if (pBody && !(anchor.uiFlags & kSBAnchorFlag_OneWay))
        pBody->ApplyBodyWorldImpulse(-vImpulse, anchor.vRelativeAnchor);
}

} // namespace

void PSSoftBody::ParticleAddChild(const SBParticleChildParams& params)
{
    GOGameObj* pObj = GLAPIResolveObj(params.uiObjUID, params.pGetObjParams);
    if (!pObj || params.uiParticleIdx >= mSpringParticlesArray.GetCount() ||
        !IsFinite(params.vLocalPos))
        return;

    SBAnchor& anchor = mAnchors.Append({.uiParticle = params.uiParticleIdx,
                                        .vAnchorPositionObjSpace = params.vLocalPos,
                                        .pGOBody = pObj,
                                        .uiAttachedBoneId = params.uiBoneAttachedID,
                                        .uiFlags = params.uiFlags});
    // The id is read as a limb index first. If the object has such a limb, the anchor remembers it
    // and takes the bone from the limb; otherwise the id remains a bone id.
    if (const PSRigidBodyPrim* pLimb = GetLimb(*pObj, params.uiBoneAttachedID)) {
        anchor.uiAttachedRagdollPrim = params.uiBoneAttachedID;
        anchor.uiAttachedBoneId = pLimb->mColModel.mpInfo[0].muiBoneIndex;
        // An offset shorter than 0.001 counts as the centre: 0.0005 squares to 0.00000025 and is
        // replaced.
        if (SqrLength(params.vLocalPos) < kfMinSqrLimbOffset)
            anchor.vAnchorPositionObjSpace = kvDefaultLimbOffset;
    }
    // Both counts go up here and come down in RemoveAnchorPoint, so an anchor should be added and
    // removed only through these methods.
    ++mSpringParticlesArray[anchor.uiParticle].uiAttached;
    CountAnchor(*pObj, 1);
}

void PSSoftBody::ParticleRemoveChild(const SBParticleChildParams& params)
{
    const GOGameObj* pObj = GLAPIResolveObj(params.uiObjUID, params.pGetObjParams);
    for (u32 i = 0; i < mAnchors.GetCount(); ++i) {
        // An object that cannot be resolved matches no anchor, as ParticleAddChild does not store
        // a null one.
        if (mAnchors[i].pGOBody == pObj) {
            RemoveAnchorPoint(i);
            return;
        }
    }
}

void PSSoftBody::RemoveAnchorsOf(const GOGameObj* pObj)
{
    // Backwards, so that a removal does not shift an entry still to be looked at.
    for (u32 i = mAnchors.GetCount(); i-- > 0;) {
        if (mAnchors[i].pGOBody == pObj)
            RemoveAnchorPoint(i);
    }
}

void PSSoftBody::RemoveAllAnchors()
{
    while (!mAnchors.IsEmpty())
        RemoveAnchorPoint(0);
}

// The entry goes last, since both counts are reached through it.
void PSSoftBody::RemoveAnchorPoint(u32 uiIndex)
{
    BUAssert(mSpringParticlesArray[mAnchors[uiIndex].uiParticle].uiAttached > 0);
    --mSpringParticlesArray[mAnchors[uiIndex].uiParticle].uiAttached;
    CountAnchor(*mAnchors[uiIndex].pGOBody, -1);
    mAnchors.RemoveIndex(uiIndex);
}

// Either the object's ragdoll or its own body is enough. UpdateDeactivation uses this to hold back
// the sleep timer.
bool PSSoftBody::IsAnchoredToActiveBody() const
{
    for (const SBAnchor& anchor : mAnchors) {
        const PSPrimGroup* pGroup = anchor.pGOBody->GetPrimGroup();
        const PSRigidBodyGO* pBody = anchor.pGOBody->GetPhysic();
        if ((pGroup && pGroup->IsActive()) || (pBody && pBody->IsActive()))
            return true;
    }
    return false;
}

// Works out what stays the same during the passes: the offset from the body's centre, the impulse
// matrix and the particle's share. It divides by the time step, which must be above zero.
void PSSoftBody::PrepareAnchors()
{
    for (SBAnchor& anchor : mAnchors) {
        const auto [pBody, vPoint] = GetMooring(anchor);
        if (pBody) {
            anchor.vRelativeAnchor = vPoint - pBody->mTransform.Trans();
            // A sleeping body could not follow the pull, so it is woken at each step, without a
            // reset of its timer.
            pBody->ChangeActivationState(kPSActivationState_Active, false);
        }
        const float fInvMass = mSpringParticlesArray[anchor.uiParticle].fInvMass;
        // A one-way anchor counts the body as immovable, so the particle makes up the whole error
        // alone.
        const PSRigidBody* pPulled = anchor.uiFlags & kSBAnchorFlag_OneWay ? nullptr : pBody;
        anchor.impulseMatrix = ImpulseMatrix(mfDeltaT, fInvMass, pPulled, anchor.vRelativeAnchor);
        anchor.fInvMassDt = mfDeltaT * fInvMass;
    }
}

// The anchor point is found anew in each pass, but the offset and matrix are those from
// PrepareAnchors.
void PSSoftBody::SolveAnchors()
{
    for (const SBAnchor& anchor : mAnchors) {
        SBSpringParticle& particle = mSpringParticlesArray[anchor.uiParticle];
        if (IsQuick())
            PlaceOnAnchor(particle, anchor);
        else
            PullToAnchor(particle, anchor, mfDeltaT);
    }
}
