// A rigid body's mass, centre of mass and inertia.

#include "Engine/Physic/Bodies/PSRigidBody.h"

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

/// Visits the primitives that carry mass: the active ones, planes excepted.
template <class VisitFn>
void ForEachSolid(const PSColModelBC& model, VisitFn&& Visit)
{
    // Inactive primitives are skipped by index before their shape is looked at.
    for (u32 i = 0; i < model.muiNbPrims; ++i) {
        if (model.IsPrimActive(i) && model.mpPrims[i].mpShape->mShape != kCMColPrimType_Plane)
            Visit(model.mpPrims[i]);
    }
}

// The tag in mShape picks the concrete class for the cast, so tag and class must agree. A shape of
// any other kind adds nothing, as its tensor stays zero.
BUMatrix3 GetInertia(const PSShape& shape, float fMass, const BUVector3& vOffset)
{
    BUMatrix3 tensor{};
    const auto Ask = [&](const auto& solid) {
        solid.CalculateInertiaTensor(tensor, fMass, vOffset);
    };
    switch (shape.mShape) {
    case kCMColPrimType_Sphere: Ask(static_cast<const PSColSphere&>(shape)); break;
    case kCMColPrimType_SweptSphere: Ask(static_cast<const PSColSweptSphere&>(shape)); break;
    case kCMColPrimType_Box: Ask(static_cast<const PSColBox&>(shape)); break;
    case kCMColPrimType_ConvexHull: Ask(static_cast<const PSColConvexHull&>(shape)); break;
    default: break;
    }
    return tensor;
}

} // namespace

// A mass that is zero, negative, not a number, as large as kfFloatMax, or so small that its
// reciprocal overflows makes the body immovable: mass kfFloatMax, inverse mass 0. A mass of 4
// gives an inverse of 0.25. The test for more than zero comes first, so 0 is not divided by.
void PSRigidBody::SetMass(float fMass)
{
    const bool bFinite = fMass > 0.0f && fMass < kfFloatMax && IsFinite(1.0f / fMass);
    mfMass = bFinite ? fMass : kfFloatMax;
    mfInverseMass = bFinite ? 1.0f / fMass : 0.0f;
    // Both calls read the inverse mass, so they have to follow its assignment.
    UpdateStaticFlag();
    CalculateInertiaFromNewMass();
    if (IsRigidBodyRegistered())
        AllocEnvManifold(&gpPhysicMgrPtr->mEnvPhysic);
}

// The answer is kept in a flag and is only as fresh as the last call, so a change of the owner's
// parent or of the DynamicAsChild flag needs another one.
void PSRigidBody::UpdateStaticFlag()
{
    const bool bHeldByParent = mpRigidBodyOwner && mpRigidBodyOwner->GetParent() &&
                               !(muiFlags & kPhysicFlag_DynamicAsChild);
    if (mfInverseMass == 0.0f || bHeldByParent)
        muiFlags |= kPhysicFlag_Static;
    else
        muiFlags &= ~kPhysicFlag_Static;
}

// Takes the sum over the active solids. If that is zero it falls back on the sum over all
// primitives, planes and inactive ones included; if that is zero too, SetMass makes the body
// immovable.
void PSRigidBody::InitMassFromPrimitives()
{
    float fTotal = 0.0f, fActive = 0.0f;
    for (const PSObjColPrim& prim : std::span(mColModel.mpPrims, mColModel.muiNbPrims))
        fTotal += prim.mfCurrentMass;
    ForEachSolid(mColModel, [&](const PSObjColPrim& prim) { fActive += prim.mfCurrentMass; });
    SetMass(fActive == 0.0f ? fTotal : fActive);
}

// Shares the mass out in the ratio of the original masses: originals of 1 and 3 with a mass of 8
// give 2 and 6. If the originals add up to practically nothing, each solid gets an equal part.
// Without a solid the second visit does not run, so the count of zero divides nothing.
void PSRigidBody::DistributeMassOverPrimitives(float fMass)
{
    constexpr float kfNoMass = 1e-8f;

    float fCount = 0.0f, fOriginal = 0.0f;
    ForEachSolid(mColModel, [&](const PSObjColPrim& prim) {
        fCount += 1.0f;
        fOriginal += prim.mfOriginalMass;
    });
    ForEachSolid(mColModel, [&](PSObjColPrim& prim) {
        prim.mfCurrentMass =
            fOriginal <= kfNoMass ? fMass / fCount : prim.mfOriginalMass / fOriginal * fMass;
    });
    // Comes after the sharing, because the centre of mass is weighted with each primitive's
    // current mass.
    SetMass(fMass);
}

void PSRigidBody::ClearInertia()
{
    mInertia = mInverseInertia = mWorldInverseInertia = {};
}

void PSRigidBody::CalculateInertiaFromNewMass()
{
    // An immovable body is also stopped here, or it would keep the speed it had before its mass
    // became infinite.
    if (mfInverseMass == 0.0f) {
        ClearInertia();
        mLinearVelocity = mAngularVelocity = kvZero;
        return;
    }
    RecalculateCenterOfMass();
    CalculateInertiaTensor();
}

// Dropping the valid bit makes the next fetch work the centre out again with the present masses. A
// centre set by hand survives, since its own bit blocks that work. The two results are not needed
// here.
void PSRigidBody::RecalculateCenterOfMass()
{
    BUVector3 vWorld, vLocal;
    muiFlags &= ~kPhysicFlag_CenterOfMassValid;
    FetchCenterOfMass(vWorld, vLocal);
}

void PSRigidBody::FetchCenterOfMassFromColModel(BUVector3& vWorld, BUVector3& vLocal)
{
    // Either bit is enough to keep the stored centre: one says that it was set by hand, the other
    // that it is already worked out.
    if (!(muiFlags & (kPhysicFlag_ExplicitCenterOfMass | kPhysicFlag_CenterOfMassValid))) {
        mCenterOfMass = kvZero;
        ForEachSolid(mColModel, [&](const PSObjColPrim& prim) {
            const BUVector3 vPlace =
                prim.GetParent()->GetWorldMat().Trans() + prim.mLocalTransform.Trans();
            mCenterOfMass +=
                vPlace * (prim.mfCurrentMass / mfMass) + prim.mvCenterOfMassTransformed;
        });
        muiFlags |= kPhysicFlag_CenterOfMassValid;
    }
    vLocal = mCenterOfMass;
    // Taken from the present transform at each call, so only the local centre is cached.
    vWorld = mTransform.TransformPoint(mCenterOfMass);
}

void PSRigidBody::SetCenterOfMass(const BUVector3& vLocal)
{
    mCenterOfMass = vLocal;
    // From here on a change of mass leaves this centre alone.
    muiFlags |= kPhysicFlag_ExplicitCenterOfMass;
    ResetFromOwner();
    CalculateInertiaTensor();
}

void PSRigidBody::CalculateInertiaFromColModel()
{
    BUVector3 vWorld, vCenter;
    FetchCenterOfMass(vWorld, vCenter);
    // Zero inverse tensors mean that no torque can turn the body.
    if (!(muiFlags & kPhysicFlag_Rotates) || mfInverseMass == 0.0f)
        return ClearInertia();

    mInertia = {};
    // Inertia adds up only about a common point, so each solid's tensor is taken at its offset
    // from the body's centre of mass. The centre must therefore be fetched before this loop.
    ForEachSolid(mColModel, [&](const PSObjColPrim& prim) {
        const BUVector3 vPlace = prim.GetParent()->GetLocalMat().Trans() +
                                 prim.mLocalTransform.Trans() + prim.mvCenterOfMassTransformed;
        mInertia = mInertia + GetInertia(*prim.mpShape, prim.mfCurrentMass, vCenter - vPlace);
    });
    mInverseInertia = mInertia.Inverted();
}

// The result depends on the body's orientation and has to be renewed when that changes.
void PSRigidBody::CalculateWorldInertia()
{
    if (!(muiFlags & kPhysicFlag_Rotates))
        return;

    // A torque is taken into the model's space, and its effect back into the world.
    BUPoseMath::RotateInertia(mTransform, mInverseInertia, mWorldInverseInertia);
}
