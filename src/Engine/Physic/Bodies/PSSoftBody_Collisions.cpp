// Particles against the primitives of rigid bodies.

#include "Engine/Physic/Bodies/PSSoftBody.h"

#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColPlane.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"

#include <optional>

namespace {

/// Nearer to a centre or an axis than this, a particle has no direction from it.
constexpr float kfMinSqrDistance = 0.00001f;
// Held against the squared length of a cross product: below it a direction runs along the
// capsule's axis and is taken never to meet its side.
constexpr float kfParallel = 1e-8f;

/// The way out of a shape that is grown by the margin.
struct Contact {
    BUVector3 vNormal;
    float fDepth; ///< Not positive.
};
using MaybeContact = std::optional<Contact>;

MaybeContact TestPlane(const BUPlane& plane, const BUVector3& vPoint, float fMargin)
{
    const float fDepth = plane.GetDist(vPoint) - fMargin;
    return fDepth <= 0.0f ? MaybeContact({plane.mNormal, fDepth}) : std::nullopt;
}

// vFromCore runs from the nearest point of the core to the particle. The fallback is a callable,
// so its normal is worked out only for a particle on the core.
template <class FallbackFn>
MaybeContact TestRound(const BUVector3& vFromCore, float fRadius, FallbackFn GetFallbackNormal)
{
    const float fDistanceSq = SqrLength(vFromCore);
    // Negated so that a NaN distance fails the test and gives no contact.
    if (!(fDistanceSq <= BUSqr(fRadius)))
        return std::nullopt;
    if (fDistanceSq <= kfMinSqrDistance)
        return Contact{GetFallbackNormal(), -fRadius};
    const float fDistance = BUFastSqrtf(fDistanceSq);
    return Contact{vFromCore / fDistance, fDistance - fRadius};
}

BUVector3 GetPerpendicular(const BUVector3& v)
{
    // The axis that v leans on least cannot be parallel to v, so something is left to normalise:
    // (0, 3, 4) chooses x and gives (1, 0, 0).
    const BUVector3 vSize = Abs(v);
    const u32 uiLeast = vSize.x <= BUMin(vSize.y, vSize.z) ? 0 : vSize.y <= vSize.z ? 1 : 2;
    return Normalized(ProjectOnPlane(BUVector3::Axis(uiLeast), NormalizedOr(v, kvZero)));
}

/// Where a point lies along a capsule's axis: -1 at its start, 1 at its end.
float ProjectOnAxis(const PSColSweptSphere& capsule, const BUVector3& vPoint)
{
    const BUVector3& vHalfAxis = capsule.mAttrib.mWorldVector;
    const float fLengthSq = SqrLength(vHalfAxis);
    // Not clamped, since GetCapsuleExit looks for values past the ends: 3 along a half axis of
    // length 2 gives 6 / 4 = 1.5. A capsule without length yields its centre.
    return fLengthSq > 0.0f ? Dot(vPoint - capsule.mWorldTransform.Trans(), vHalfAxis) / fLengthSq
                            : 0.0f;
}

MaybeContact TestCapsule(const PSColSweptSphere& capsule, const BUVector3& vPoint, float fMargin)
{
    const BUVector3& vHalfAxis = capsule.mAttrib.mWorldVector;
    // Past either end this stays at the end's centre, which rounds the caps.
    const float fAlong = BUClamp(ProjectOnAxis(capsule, vPoint), -1.0f, 1.0f);
    return TestRound(vPoint - (capsule.mWorldTransform.Trans() + vHalfAxis * fAlong),
                     capsule.mAttrib.mfRadius + fMargin,
                     [&] { return GetPerpendicular(vHalfAxis); });
}

MaybeContact TestBox(const PSColBox& box, const BUVector3& vPoint, float fMargin)
{
    const BUVector3& vHalfSize = box.mAttrib.mDims;
    const BUVector3 vLocal = box.mAttrib.mInvMatrix.TransformPoint(vPoint);
    const BUVector3 vGaps = Abs(vLocal) - vHalfSize;
    const float fOutsideSq = SqrLength(Max(vGaps, kvZero));
    if (fOutsideSq > BUSqr(fMargin))
        return std::nullopt;

    if (fOutsideSq > 0.0f) {
        const float fDistance = BUFastSqrtf(fOutsideSq);
        // Measured from the nearest point of the box, so the margin rounds edges and corners. With
        // a half size of 1 and a margin of 0.5, x = 1.3 beside a face gives a depth of 0.3 - 0.5 =
        // -0.2.
        const BUVector3 vFromSurface = vLocal - Clamped(vLocal, -vHalfSize, vHalfSize);
        return Contact{box.mWorldTransform.TransformVector(vFromSurface) / fDistance,
                       fDistance - fMargin};
    }
    // Inside, no gap is positive and the greatest belongs to the nearest face: -0.2, -0.9 and -0.5
    // choose x.
    const u32 uiFace = vGaps.x >= BUMax(vGaps.y, vGaps.z) ? 0 : vGaps.y >= vGaps.z ? 1 : 2;
    return Contact{box.mWorldTransform.GetAxes()[uiFace] * BUSign(vLocal[uiFace]),
                   vGaps[uiFace] - fMargin};
}

/// Hulls touch no particle.
MaybeContact TestShape(const PSShape& shape, const BUVector3& vPoint, float fMargin)
{
    switch (shape.mShape) {
    case kCMColPrimType_Plane:
        return TestPlane(static_cast<const PSColPlane&>(shape).mPlane, vPoint, fMargin);
    case kCMColPrimType_Sphere:
        return TestRound(vPoint - shape.mWorldTransform.Trans(), shape.mfMaxRadius + fMargin,
                         [] { return kvAxisY; });
    case kCMColPrimType_SweptSphere:
        return TestCapsule(static_cast<const PSColSweptSphere&>(shape), vPoint, fMargin);
    case kCMColPrimType_Box: return TestBox(static_cast<const PSColBox&>(shape), vPoint, fMargin);
    default: return std::nullopt;
    }
}

/// The t at which offset + t direction leaves a sphere about the origin.
float GetSphereExit(const BUVector3& vOffset, const BUVector3& vDirection, float fRadiusSq)
{
    // The larger root of the quadratic is the way out ahead. vDirection must not be zero, but need
    // not be a unit. An offset of 1 along a unit direction with a squared radius of 4 gives fB =
    // 1, a discriminant of 4 and t = 1.
    const float fA = SqrLength(vDirection), fB = Dot(vOffset, vDirection);
    const float fDiscriminant = BUSqr(fB) - fA * (SqrLength(vOffset) - fRadiusSq);
    return (BUFastSqrtf(BUMax(fDiscriminant, 0.0f)) - fB) / fA;
}

float GetCapsuleExit(const PSColSweptSphere& capsule, const BUVector3& vPoint,
                     const BUVector3& vDirection, float fMargin)
{
    const float fRadiusSq = BUSqr(capsule.mAttrib.mfRadius + fMargin);
    const BUVector3 vAxis = capsule.GetEnd() - capsule.GetStart();
    // Crossing with the axis drops the part along it and scales the rest by the axis's length, so
    // the squared radius is scaled to match and t still counts in vDirection.
    const BUVector3 vAcross = Cross(vDirection, vAxis);
    float fAlong = Dot(vDirection, vAxis);
    if (SqrLength(vAcross) >= kfParallel) {
        // Seen along its axis the side is a circle.
        const float fExit = GetSphereExit(Cross(vPoint - capsule.GetStart(), vAxis), vAcross,
                                          fRadiusSq * SqrLength(vAxis));
        // An exit beyond either end goes through that end's cap instead, chosen by the sign. For a
        // parallel direction the dot product has given the sign already.
        fAlong = ProjectOnAxis(capsule, vPoint + vDirection * fExit);
        if (BUAbs(fAlong) <= 1.0f)
            return fExit;
    }
    return GetSphereExit(vPoint - (fAlong > 0.0f ? capsule.GetEnd() : capsule.GetStart()),
                         vDirection, fRadiusSq);
}

/// A garment that has slipped past the middle of a limb comes back out on its own side.
void LeaveAlongOwnNormal(Contact& contact, const PSShape& shape, const SBSpringParticle& particle,
                         float fMargin)
{
    if (shape.mShape == kCMColPrimType_Plane || Dot(contact.vNormal, particle.vNormal) >= 0.0f)
        return;

    contact.vNormal = particle.vNormal;
    // The depth belonged to the old normal, so it is measured anew along this one, negated because
    // depths are not positive.
    if (shape.mShape == kCMColPrimType_Sphere) {
        contact.fDepth = -GetSphereExit(particle.vPosition - shape.mWorldTransform.Trans(),
                                        particle.vNormal, BUSqr(shape.mfMaxRadius + fMargin));
    } else if (shape.mShape == kCMColPrimType_SweptSphere) {
        contact.fDepth = -GetCapsuleExit(static_cast<const PSColSweptSphere&>(shape),
                                         particle.vPosition, particle.vNormal, fMargin);
    }
}

bool Meets(const PSSoftBody& softBody, const PSObjPrimitiveInfo& prim)
{
    // One side's wish is enough for a contact, but one side's refusal outweighs both.
    const u64 uiType = softBody.muiCollisionFlagsType;
    const bool bWanted = (uiType & prim.muiCollisionFlagCollide) ||
                         (softBody.muiCollisionFlagsCollideObj & prim.muiCollisionFlagType);
    const bool bRefused = (uiType & prim.muiCollisionFlagDisable) ||
                          (softBody.muiCollisionFlagsDisable & prim.muiCollisionFlagType);
    return bWanted && !bRefused;
}

} // namespace

void PSSoftBody::CheckRigidCollision(PSRigidBody* pBody)
{
    const PSColModel& model = pBody->mColModel;
    // The model's active mask holds only the first 32 primitives; particles meet them all.
    for (u32 uiPrim = 0; uiPrim < model.muiNbPrims; ++uiPrim) {
        if (!model.IsPrimActive(uiPrim) || !Meets(*this, model.mpInfo[uiPrim]))
            continue;
        const PSShape& shape = *model.mpPrims[uiPrim].mpShape;
        for (u32 i = 0; i < mSpringParticlesArray.GetCount(); ++i) {
            const SBSpringParticle& particle = mSpringParticlesArray[i];
            if (particle.fInvMass > 0.0f &&
                TestShape(shape, particle.vPosition, mfCollisionMargin)) {
                // Only indices are kept of the contact, since SolveRigidBodiesCollision finds it
                // anew where the particle then is. pBody must outlive the constraint. A particle
                // touching two primitives gets two.
                mCollisionConstraints.Append({i, pBody, uiPrim, mfCollisionMargin});
                pBody->Wake();
            }
        }
    }
}

void PSSoftBody::SolveRigidBodiesCollision()
{
    for (const auto& [uiParticle, pBody, uiPrim, fMargin] : mCollisionConstraints) {
        // A contact handler may have changed the model since.
        const PSColModel& model = pBody->mColModel;
        if (!model.IsPrimActive(uiPrim))
            continue;

        SBSpringParticle& particle = mSpringParticlesArray[uiParticle];
        const PSShape& shape = *model.mpPrims[uiPrim].mpShape;
        // Tested again, as an earlier constraint in the list may already have pushed the particle
        // out.
        MaybeContact contact = TestShape(shape, particle.vPosition, fMargin);
        if (!contact)
            continue;
        if (mSpringSystemType == kSBSpringSystemType_Mesh &&
            (model.mpInfo[uiPrim].muiFlags & kPrimFlag_SoftMeshOutside))
            LeaveAlongOwnNormal(*contact, shape, particle, fMargin);
        // Subtracting a depth that is not positive moves the particle outwards: -0.2 with a normal
        // of +y lifts it by 0.2.
        particle.vPosition -= contact->vNormal * contact->fDepth;
    }
}
