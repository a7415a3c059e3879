/*
 * Builds a chain of ball-shaped limbs over a list of bones and keeps their derived data in step
 * with it. The bones are the source of each pose: MoveLimb changes one, and PrecalcData carries
 * the poses on into the limbs, their boxes and the group's bounding sphere. GetAabb merely joins
 * those stored boxes.
 */
#include "Support/TestRagdoll.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"
#include "DiscWriter/DWBody.h"

#include <stdexcept>

TestRagdoll::TestRagdoll(GOGameObj& owner, const std::vector<BUVector3>& places)
{
    for (const BUVector3& vPlace : places)
        mBones.push_back({BUMatrix::Translation(vPlace), BUMatrix::Translation(vPlace)});
    mppPrims.Allocate(static_cast<u32>(places.size()));
    // The order matters: each limb takes the one before it as its parent, and all bones must be
    // listed before the first limb is built against them.
    for (u16 i = 0; i < places.size(); ++i)
        AddLimb(i);
    SetOwner(&owner);
    PrecalcData();
}

void TestRagdoll::AddLimb(u16 uiLimb)
{
    PSRigidBodyPrim* pLimb = mppPrims[uiLimb] = new PSRigidBodyPrim(this, uiLimb);
    pLimb->mbRoot = uiLimb == 0;
    if (!pLimb->mbRoot) {
        pLimb->mpParent = mppPrims[uiLimb - 1];
        pLimb->mpParent->mChilds.Append(pLimb);
    }

    const DWBytes record = DWBodyPrim{.shape = DWShape::Sphere(0.5f), .uiBone = uiLimb}.Record();
    BUByteReader in(record);
    if (!pLimb->mColModel.InitCollisionVolumes(1, in, {}, mBones))
        throw std::runtime_error(BUTakeFailure());
    pLimb->muiKeyCollisionPrimitiveID = 0;
    pLimb->InitMassFromPrimitives();
    pLimb->Wake();
}

void TestRagdoll::MoveLimb(u32 uiLimb, const BUVector3& vPlace)
{
    // Both matrices are written, since nothing here derives the one from the other. The bone's
    // rotation stays.
    mBones[uiLimb].mWorldMat.Trans() = mBones[uiLimb].mLocalMat.Trans() = vPlace;
    PrecalcData();
}

void TestRagdoll::PrecalcData()
{
    for (PSRigidBodyPrim* pLimb : mppPrims) {
        pLimb->RigidBodyPrecalcData();
        pLimb->mInitPosition = pLimb->mTransform.Trans();
        pLimb->mColModel.GetAabb(pLimb->mCurrentAABB.mMin, pLimb->mCurrentAABB.mMax, kvZero);
    }
    UpdateColModelBSphereIfNeeded();
}

void TestRagdoll::GetAabb(BUVector3& vMin, BUVector3& vMax)
{
    // The empty box adds nothing to the union, so the first limb alone sets the bounds.
    BUAABB bounds = BUAABB::Empty();
    for (const PSRigidBodyPrim* pLimb : mppPrims)
        bounds.Include(pLimb->mCurrentAABB);
    vMin = bounds.mMin;
    vMax = bounds.mMax;
}

void TestRagdoll::SetSolverBodyId(int iId)
{
    // The whole chain shares one id in the solver.
    for (PSRigidBodyPrim* pLimb : mppPrims)
        pLimb->miSolverBodyId = iId;
}
