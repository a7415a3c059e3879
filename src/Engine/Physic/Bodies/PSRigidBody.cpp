/*
 * Keeps a rigid body's settings, joints and environment contacts consistent between and during
 * physics steps. Settings are turned into per-step factors as they arrive, while transforms are
 * recomputed on demand through a flag. The environment manifolds are created and released as one
 * group, and a bit mask tells the refresh passes which of them hold points. Events such as
 * contacts or falling below the floor go to the owner as messages, and a body without an owner
 * sends none.
 */
#include "Engine/Physic/Bodies/PSRigidBody.h"

#include "API/APIMessages.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Joints/PSConstraint.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSPrimGroup.h"

#include <cmath>
#include <cstddef>

namespace {

/// What is left after one step of a velocity that loses that fraction in a second.
float GetDampingFactor(float fDamping)
{
    // A damping of 0.5 at 60 steps a second gives 0.5^(1/60), about 0.9885, and 60 such steps
    // leave half the speed. The clamp keeps a damping above 1 from giving a negative base, for
    // which pow returns NaN.
    return std::pow(BUMax(1.0f - fDamping, 0.0f), gpPhysicMgrPtr->mfFixedTimeStep);
}

} // namespace

PSRigidBody::~PSRigidBody()
{
    // Done while the body is still whole. Without a physics manager there is no world to ask.
    if (gpPhysicMgrPtr)
        gpPhysicMgrPtr->mCollisionWorld.DeleteConstraintsOf(this);
    for (PSModule* pModule : mModules)
        delete pModule;
}

PSCollidable& PSRigidBody::GetCollidable()
{
    // The type tag alone decides the cast, so it has to match the real class.
    if (miBodyType == kBodyType_RigidBodyPrim)
        return *static_cast<PSRigidBodyPrim*>(this)->mpGroupOwner;
    return *static_cast<PSRigidBodyGO*>(this);
}

u32 PSRigidBody::GetIndexInCollidable() const
{
    return miBodyType == kBodyType_RigidBodyPrim
               ? static_cast<const PSRigidBodyPrim*>(this)->muiPrimIndex
               : 0;
}

void PSRigidBody::SetPhysicParams(const PSPhysicParams* pParams)
{
    if (!pParams)
        return;

    PSPhysicParams& own = mPhysicParams;
    own.vGravity = pParams->vGravity;
    own.fDeactivationTime = pParams->fDeactivationTime;
    own.fLinearThreshold = pParams->fLinearThreshold;
    own.fAngularThreshold = pParams->fAngularThreshold;
    own.fRebound = pParams->fRebound;
    own.fFriction = pParams->fFriction;
    own.fLinearDamping = pParams->fLinearDamping;
    own.fAngularDamping = pParams->fAngularDamping;
    // The record's own size tells which fields it has. One that ends at or before a field's offset
    // lacks that field, and the body keeps its present value.
    if (pParams->uiSizeof > offsetof(PSPhysicParams, fContactProcessingThreshold))
        own.fContactProcessingThreshold = pParams->fContactProcessingThreshold;
    if (pParams->uiSizeof > offsetof(PSPhysicParams, fHardness))
        own.fHardness = pParams->fHardness;

    // Depends on the fixed time step as it is now; if that changes, the parameters have to be set
    // again.
    mfFixedLinearDamping = GetDampingFactor(own.fLinearDamping);
    mfFixedAngularDamping = GetDampingFactor(own.fAngularDamping);
    mfSqLinVelActivityThreshold = BUSqr(own.fLinearThreshold);
    mfSqAngVelActivityThreshold = BUSqr(own.fAngularThreshold);
    // A time of zero or less keeps the previous one, which is 2 seconds at first.
    if (own.fDeactivationTime > 0.0f)
        mfDeactivationTime = own.fDeactivationTime;
}

void PSRigidBody::Copy(PSRigidBody* pDest)
{
    PSBody::Copy(pDest);
    if (mpRigidBodyOwner && pDest->mpRigidBodyOwner)
        mColModel.Copy(pDest->mColModel, pDest->mpRigidBodyOwner->GetBoneFrames());
    pDest->SetPhysicParams(&mPhysicParams);

    // The next line can only add flags, so without this a destination with an explicit centre of
    // mass would keep it even if the source has none.
    pDest->muiFlags &= ~kPhysicFlag_ExplicitCenterOfMass;
    pDest->muiFlags |= muiFlags | kPhysicFlag_KeyAssigned | kPhysicFlag_NeedsPrecalc;
    pDest->SetMass(mfMass);
    pDest->mfAngularFactor = mfAngularFactor;
    pDest->muiKeyCollisionPrimitiveID = muiKeyCollisionPrimitiveID;
    // Follows SetMass, so that the source's tensor stands whatever the new mass led to.
    pDest->mInertia = mInertia;
    pDest->mInverseInertia = mInertia.Inverted();
    if (muiFlags & kPhysicFlag_ExplicitCenterOfMass)
        pDest->SetCenterOfMass(mCenterOfMass);
}

void PSRigidBody::UpdatePrecalcIfNeeded()
{
    if (!(muiFlags & kPhysicFlag_NeedsPrecalc))
        return;
    RigidBodyPrecalcData();
    muiFlags = (muiFlags & ~kPhysicFlag_NeedsPrecalc) | kPhysicFlag_PrecalcDone;
}

void PSRigidBody::CalculateInverseTransform()
{
    // The rigid inverse relies on axes of unit length. For an axis scaled by 2 the inverse needs a
    // factor of 0.5, which a mere transpose would not give.
    if (muiFlags & kPhysicFlag_Scaled)
        BUPoseMath::InvertAffine(mTransform, mInverseTransform);
    else
        BUPoseMath::InvertRigid(mTransform, mInverseTransform);
}

void PSRigidBody::CheckLowerLimit(float fHeight)
{
    // The negated comparison also returns for a NaN height. A body exactly at the limit, or
    // without any linear velocity, is not reported.
    if (!mpRigidBodyOwner || !(fHeight < gpPhysicMgrPtr->mfLowerLimitY) ||
        mLinearVelocity == kvZero)
        return;

    // A query made by the handler must not bring the body here again.
    const PSPhysicFlags_e uiPending = muiFlags & kPhysicFlag_NeedsPrecalc;
    muiFlags &= ~uiPending;
    mpRigidBodyOwner->SendMessage(kMessage_BelowPhysicFloor, nullptr);
    muiFlags |= uiPending;
}

void PSRigidBody::RigidBodyStoreEndOfPhysicData()
{
    if (muiKeyCollisionPrimitiveID == kPrimIdNone)
        return;
    if (!IsKeyPhysics()) {
        // Marks the stored position as no longer valid.
        muiLastFrameIteration = 0;
        return;
    }
    mPositionAtEndOfPhysic = CalculateKeyPosition();
    muiLastFrameIteration = kEndPositionValid;
    // For a part of a ragdoll this is a different body from the one being handled.
    if (PSRigidBodyGO* pOwnersBody = mpRigidBodyOwner ? mpRigidBodyOwner->GetPhysic() : nullptr)
        pOwnersBody->muiLastFrameIteration = kEndPositionValid;
}

void PSRigidBody::SendContactMessage(u32 uiMessage, void* pData) const
{
    if (!mpRigidBodyOwner)
        return;
    if (PSRigidBodyGO* pOwnersBody = mpRigidBodyOwner->GetPhysic()) {
        const BUScopedLock lock(pOwnersBody->miLocked);
        mpRigidBodyOwner->SendMessage(uiMessage, pData);
    } else {
        mpRigidBodyOwner->SendMessage(uiMessage, pData);
    }
}

void PSRigidBody::AddConstraintReference(PSConstraint* pJoint)
{
    // A joint is listed once however often it is added, so a single removal is enough to let the
    // flag go.
    if (!mConstraintReferences.Contains(pJoint))
        mConstraintReferences.Append(pJoint);
    muiFlags |= kPhysicFlag_HasJoints;
}

void PSRigidBody::RemoveConstraintReference(PSConstraint* pJoint)
{
    mConstraintReferences.Remove(pJoint);
    if (mConstraintReferences.IsEmpty())
        muiFlags &= ~kPhysicFlag_HasJoints;
}

bool PSRigidBody::ShouldCollideWithOverride(const PSRigidBody* pOther) const
{
    for (const PSConstraint* pJoint : mConstraintReferences) {
        if (pJoint->mpBody0 == pOther || pJoint->mpBody1 == pOther)
            return false;
    }
    return true;
}

void PSRigidBody::AllocEnvManifold(PSRigidBody* pPhysicEnv)
{
    // Zero stands for infinite mass, and such a body keeps no environment manifolds. The first
    // slot speaks for all of them, as they come and go together.
    if (mfInverseMass == 0.0f) {
        ReleaseEnvManifold();
    } else if (!mppEnvManifolds[0]) {
        PSManifoldMgr& manifoldMgr = *gpPhysicMgrPtr->mpManifoldMgr;
        const BUScopedLock lock(manifoldMgr.mReleasingManifoldCS);
        for (u32 i = 0; i < kNbEnvManifolds; ++i) {
            mppEnvManifolds[i] = manifoldMgr.GetNewManifold(this, pPhysicEnv);
            // The slot is also the manifold's bit in muiEnvManifoldsInUse.
            mppEnvManifolds[i]->muiEnvSlot = static_cast<u8>(i);
        }
        muiEnvManifoldsInUse = 0;
    }
}

void PSRigidBody::ReleaseEnvManifold()
{
    for (PSManifold*& pManifold : mppEnvManifolds) {
        if (pManifold) {
            // Deleted later if the world is being walked, and then no longer this body's.
            pManifold->muiEnvSlot = PSManifold::kNoEnvSlot;
            gpPhysicMgrPtr->mpManifoldMgr->ReleaseManifold(std::exchange(pManifold, nullptr));
        }
    }
    // Must go along with the pointers: ForEachEnvManifoldInUse follows each set bit without a null
    // test.
    muiEnvManifoldsInUse = 0;
}

void PSRigidBody::ChangeEnvManifoldContactThreshold(float fRadius)
{
    constexpr float kfMinChange = 0.001f;
    // Compares with the radius last applied, so small changes add up until they count: after 1.0,
    // a radius of 1.0005 is ignored and 1.002 is taken. The initial -1 lets the first real radius
    // through.
    if (!mppEnvManifolds[0] || BUAbs(fRadius - mfManifoldThresholdSphereRadius) < kfMinChange)
        return;

    mfManifoldThresholdSphereRadius = fRadius;
    for (PSManifold* pManifold : mppEnvManifolds) {
        // A radius of 5 gives a threshold of 0.5, and one of 200 is capped at 10.
        pManifold->mfContactThreshold = GetContactThreshold(fRadius);
        pManifold->mfContactProcessingThreshold = mPhysicParams.fContactProcessingThreshold;
    }
}

void PSRigidBody::RefreshOldEnvCollisions()
{
    ForEachEnvManifoldInUse([](PSManifold& manifold) { manifold.RemoveOldContactPoints(); });
}

void PSRigidBody::RefreshEnvManifolds()
{
    ForEachEnvManifoldInUse([this](PSManifold& manifold) {
        // The cache has to follow the moved primitives before the points are refreshed from it.
        // This needs the flag still set, so RigidBodyResetMovedPrimitives comes later.
        if (muiFlags & kPhysicFlag_PrimsMoved)
            manifold.RefreshEnvCacheFromMovedPrimitives();
        manifold.RefreshContactPoints();
    });
}

void PSRigidBody::CheckDirtyEnvPrimitives()
{
    bool bDirty = false;
    ForEachEnvManifoldInUse([&bDirty](const PSManifold& manifold) {
        for (const PSManifoldPoint* pPoint : manifold.GetPoints())
            bDirty |= (pPoint->mpColMaterial->uiFlags & kEnvColFlag_Changed) != 0;
    });
    // Wakes once, after the walk. It has no effect on a body that is disabled or always active.
    if (bDirty)
        Wake();
}

void PSRigidBody::RigidBodyResetMovedPrimitives()
{
    // Sums up the primitives' own flags and saves the walk when none has moved. Code that marks a
    // primitive must set this too, or the primitive's mark stays.
    if (!(muiFlags & kPhysicFlag_PrimsMoved))
        return;
    for (PSObjPrimitiveInfo& info : mColModel.GetInfos())
        info.muiFlags &= ~kPrimFlag_Moved;
    muiFlags &= ~kPhysicFlag_PrimsMoved;
}
