// The manifold's dealings with its bodies: their spaces, their surfaces and their owners.

#include "Engine/Physic/NarrowPhase/PSManifold.h"

#include "API/APIMessages.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Physic/Collision/PSEnvMapColTri.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/World/PSWorldUtils.h"
#include "Platform/Assert.h"

namespace {

constexpr float kfMaxFriction = 10.0f;

/// How far the two sides of a point may slide apart, as a share of the contact threshold.
constexpr float kfMaxSlide = 0.05f;

/// None for a primitive that the body does not have, or no longer.
PSPrimFlags_e GetPrimFlags(const PSRigidBody& body, u32 uiPrimId)
{
    return uiPrimId < body.mColModel.muiNbPrims ? body.mColModel.mpInfo[uiPrimId].muiFlags
                                                : PSPrimFlags_e{};
}

// Only ever lowers mfEnvDeepestContact, so manifolds can be noted in any order, and one without
// points changes nothing. Distances shrink as bodies sink into each other, so the smallest is the
// deepest.
void NoteDepth(const PSManifold& manifold, PSRigidBody& body)
{
    for (const PSManifoldPoint* pPoint : manifold.GetPoints())
        body.mfEnvDeepestContact = BUMin(body.mfEnvDeepestContact, pPoint->mfDistance);
}

} // namespace

bool PSManifold::AttachToBodies(PSManifoldPoint& point) const
{
    // Shapes that are tested on their own have no space but the world.
    if (!mpBody0)
        return true;

    const GOGameObj* pOwner0 = mpBody0->mpRigidBodyOwner;
    const GOGameObj* pOwner1 = mpBody1->mpRigidBodyOwner;
    // Objects joined as parent and child, either way round, are refused before anything is written
    // to the point.
    if (pOwner0 && pOwner1 && (pOwner0->GetParent() == pOwner1 || pOwner1->GetParent() == pOwner0))
        return false;

    // The inverse transforms must belong to the same poses as the world points, because
    // RefreshContactPoints carries these local points back out through mTransform.
    point.mLocalPoint0 = BUPoseMath::TransformPoint(mpBody0->mInverseTransform, point.mWorldPoint0);
    point.mLocalPoint1 = BUPoseMath::TransformPoint(mpBody1->mInverseTransform, point.mWorldPoint1);
    point.mfCombinedFriction = CalculateCombinedFriction(point.mpColMaterial);
    point.mfCombinedRestitution = CalculateCombinedRestitution(point.mpColMaterial);
    return true;
}

float PSManifold::CalculateCombinedFriction(const PSEnvColMaterial* pMaterial) const
{
    const float fOther = pMaterial ? pMaterial->fFriction : mpBody1->mPhysicParams.fFriction;
    // An environment material stands in for the second body. Frictions of 0.5 and 0.8 give 0.4,
    // while 5 and 4 give 20, which is cut to 10.
    return BUClamp(mpBody0->mPhysicParams.fFriction * fOther, -kfMaxFriction, kfMaxFriction);
}

float PSManifold::CalculateCombinedRestitution(const PSEnvColMaterial* pMaterial) const
{
    // Each side's rebound counts for as much as that side gives way.
    const PSPhysicParams& params0 = mpBody0->mPhysicParams;
    const PSPhysicParams& params1 = mpBody1->mPhysicParams;
    const float fGive0 = 1.0f - params0.fHardness;
    const float fGive1 = 1.0f - (pMaterial ? pMaterial->fHardness : params1.fHardness);
    const float fRebound1 = pMaterial ? pMaterial->fRebound : params1.fRebound;
    // Two sides of hardness 1 give way by nothing, and the division below would be by zero.
    if (fGive0 + fGive1 == 0.0f)
        return 0.0f;
    // Hardness 0.75 against 0.25 gives weights of 0.25 and 0.75. With rebounds of 0.4 and 0.8 the
    // result is 0.1 + 0.6 = 0.7, nearer to the softer side's.
    return (fGive0 * params0.fRebound + fGive1 * fRebound1) / (fGive0 + fGive1);
}

void PSManifold::RefreshContactPoints()
{
    // Squared once here, to be compared with a squared length: a threshold of 0.1 allows a slide
    // of 0.005, or 0.000025 squared.
    const float fMaxSqrSlide = BUSqr(kfMaxSlide * mfContactThreshold);
    // The test also does the update: each point it looks at gets its new age, world points and
    // distance before it is judged. Both bodies must be set.
    RemoveContactPointsIf([&](PSManifoldPoint& point) {
        ++point.muiLifetime;
        point.mWorldPoint0 = BUPoseMath::TransformPoint(mpBody0->mTransform, point.mLocalPoint0);
        point.mWorldPoint1 = BUPoseMath::TransformPoint(mpBody1->mTransform, point.mLocalPoint1);
        const BUVector3 vGap = point.mWorldPoint0 - point.mWorldPoint1;
        // The normal keeps its old world direction; only the gap along it is measured again.
        point.mfDistance = Dot(vGap, point.mNormal);
        // Dropped when the sides have parted along the normal, or slid too far across it. With a
        // threshold of 0.1, a normal of (0, 1, 0) and a gap of (0.003, 0.02, 0), the distance is
        // 0.02 and the slide 0.003, so the point stays.
        return point.mfDistance > mfContactThreshold ||
               SqrLength(vGap - point.mNormal * point.mfDistance) > fMaxSqrSlide;
    });
}

void PSManifold::RefreshEnvCacheFromMovedPrimitives()
{
    // Only the first body's primitives are asked, as the other side is the environment.
    RemoveContactPointsIf([this](const PSManifoldPoint& point) {
        return GetPrimFlags(*mpBody0, point.mObj0PrimId) & kPrimFlag_Moved;
    });
}

void PSManifold::RefreshCacheFromMovedPrimitives()
{
    // One moved primitive on either side is enough, since the stored local point no longer fits
    // its shape.
    RemoveContactPointsIf([this](const PSManifoldPoint& point) {
        return (GetPrimFlags(*mpBody0, point.mObj0PrimId) |
                GetPrimFlags(*mpBody1, point.mObj1PrimId)) &
               kPrimFlag_Moved;
    });
}

void PSManifold::NoteHoldsPoints(bool bHolds) const
{
    // One of its body's environment manifolds, still in its slot.
    BUAssert(muiEnvSlot < PSRigidBody::kNbEnvManifolds &&
             mpBody0->mppEnvManifolds[muiEnvSlot] == this);
    // One bit for each slot: slot 2 is bit 4, so 0b0011 becomes 0b0111 when points are held and
    // goes back when they are not. The other slots' bits stay as they are.
    const u8 uiBit = static_cast<u8>(1u << muiEnvSlot);
    u8& uiInUse = mpBody0->muiEnvManifoldsInUse;
    uiInUse = bHolds ? uiInUse | uiBit : uiInUse & ~uiBit;
}

void PSManifold::RefreshEnvDepth()
{
    NoteDepth(*this, *mpBody0);
}

void PSManifold::RefreshEnvPriorityDepth()
{
    // Crossed over: a body with the flag counts as environment for the other one, so the depth is
    // noted on the other. If both have it, both are noted.
    if (mpBody0->muiFlags & kPhysicFlag_EnvPriority)
        NoteDepth(*this, *mpBody1);
    if (mpBody1->muiFlags & kPhysicFlag_EnvPriority)
        NoteDepth(*this, *mpBody0);
}

void PSManifold::SendNotifications(const PSManifoldPoint& point)
{
    if (!mpBody0)
        return;
    // Both sides' flags are read before the first message goes out, so what a receiver does with
    // it cannot change who else is told.
    const u32 uiFlags[2] = {GetPrimFlags(*mpBody0, point.mObj0PrimId),
                            GetPrimFlags(*mpBody1, point.mObj1PrimId)};
    // Each body can get two messages, one asked for by its own primitive and one by the other's.
    // If only primitive 0 has flags, and has both, body 0 is told with bSentByMyPrim true and body
    // 1 with it false.
    for (const bool bToBody1 : {false, true}) {
        if (uiFlags[bToBody1] & kPrimFlag_NotifyOwner)
            FillAndSendMessage(point, bToBody1, true);
        if (uiFlags[!bToBody1] & kPrimFlag_NotifyOther)
            FillAndSendMessage(point, bToBody1, false);
    }
}

void PSManifold::FillAndSendMessage(const PSManifoldPoint& point, bool bToBody1,
                                    bool bSentByMyPrim) const
{
    const PSRigidBody* pMine = bToBody1 ? mpBody1 : mpBody0;
    const GOGameObj* pOther = (bToBody1 ? mpBody0 : mpBody1)->mpRigidBodyOwner;
    const u32 uiPrims[2] = {PSManifoldMgr::GetPrimitiveId(mpBody0, point.mObj0PrimId),
                            PSManifoldMgr::GetPrimitiveId(mpBody1, point.mObj1PrimId)};
    // Told from the receiver's side: body 1 gets the normal reversed and the primitive numbers
    // swapped, and the position is the point on the other body. An other body without an owner is
    // sent as the invalid handle.
    PhysicPrimCollision_MsgData message{
        .normal = bToBody1 ? -point.mNormal : point.mNormal,
        .hCollidableHandle = pOther ? pOther->GetHandle() : kGameObjHandleInvalid,
        .uiMyPrim = uiPrims[bToBody1],
        .uiObjPrim = uiPrims[!bToBody1],
        .bSentByMyPrim = bSentByMyPrim,
        .vContactPosition = bToBody1 ? point.mWorldPoint0 : point.mWorldPoint1};
    pMine->SendContactMessage(kMessage_PrimCollision, &message);
}
