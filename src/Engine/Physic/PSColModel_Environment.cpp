// A collision model's contacts with the environment.

#include "Engine/Physic/PSColModel.h"

#include "API/APIMessages.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"
#include "Engine/Physic/Collision/PSColPrimCache.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

namespace {

/// Contacts are sorted by the signed axis that their normal leans on most, so that those with a
/// wall do not crowd out those with the floor.
u32 GetEnvManifoldIndex(const BUVector3& vNormal)
{
    // Yields 0 to 5, two slots for each axis with the positive direction second. A normal of (0.1,
    // 0.9, 0.2) leans on y and gives 2 * 1 + 1 = 3; (0.1, -0.9, 0.2) gives 2. On a tie the earlier
    // axis wins.
    const BUVector3 vAbs = Abs(vNormal);
    u32 uiAxis = vAbs.y > vAbs.x ? 1 : 0;
    if (vAbs.z > vAbs[uiAxis])
        uiAxis = 2;
    return 2 * uiAxis + (vNormal[uiAxis] > 0.0f);
}

/// The test of one primitive. Its steps return false when the whole model's test is to end.
///
/// A contact message runs logic, which may refill the cache, so its lists are asked for anew at
/// every element.
class PrimVsEnvironment {
public:
    // The primitive must have a shape, which holds for the active ones. The span must cover all
    // six indices of GetEnvManifoldIndex, and its manifolds are taken to share the first body of
    // manifold 0.
    PrimVsEnvironment(const PSColModelBC& model, u32 uiPrim, std::span<PSManifold* const> manifolds)
        : mInfo(model.mpInfo[uiPrim]), mShape(*model.mpPrims[uiPrim].mpShape), muiPrim(uiPrim),
          mManifolds(manifolds), mBody(*manifolds[0]->mpBody0)
    {
    }

    // The shape writes its contacts into a local array, and each is then offered on its own. A
    // false from Offer is passed straight up, so that CheckRBEnvCol stops as well.
    bool TestTriangles(const PSColPrimCache& cache) const
    {
        for (u32 i = 0; i < cache.GetTriangles().size(); ++i) {
            PSEnvMapColTri* pTri = cache.GetTriangles()[i];
            if (!Meets(*pTri->pColMaterial))
                continue;
            PSColTestContactInfo contacts[kMaxEnvContacts];
            const u32 uiCount = mShape.CheckEnvColRB(pTri, GetThreshold(), contacts);
            for (const PSColTestContactInfo& contact : std::span(contacts, uiCount)) {
                if (!Offer(contact, *pTri->pColMaterial, pTri))
                    return false;
            }
        }
        return true;
    }

    bool TestPrims(PSColPrimCache& cache) const
    {
        for (u32 i = 0; i < cache.GetPrims().size(); ++i) {
            PSEnvColMaterial& material = *cache.GetPrims()[i]->mpColMaterial;
            if (!Meets(material))
                continue;
            // The test between two shapes writes to a manifold, so a temporary one collects the
            // points. Each is then reduced to the form that triangles yield and takes the same
            // path through Offer, with no triangle to name.
            PSManifold found;
            found.mfContactThreshold = GetThreshold();
            PSCheckColPrimVsPrim pair{.pManifold = &found};
            mShape.CheckCollisionRB(cache.GetPreparedPrim(i).mpShape, pair);
            for (const PSManifoldPoint* pPoint : found.GetPoints()) {
                if (!Offer({pPoint->mfDistance, pPoint->mNormal, pPoint->mWorldPoint1}, material,
                           nullptr))
                    return false;
            }
        }
        return true;
    }

private:
    // The first manifold's threshold stands for all of them, since the direction of a contact is
    // not known before the test.
    [[nodiscard]] float GetThreshold() const { return mManifolds[0]->mfContactThreshold; }

    [[nodiscard]] bool Meets(const PSEnvColMaterial& material) const
    {
        return material.Matches(mInfo.muiCollisionFlagCollide, mInfo.muiCollisionFlagDisable);
    }

    bool Offer(const PSColTestContactInfo& contact, PSEnvColMaterial& material,
               PSEnvMapColTri* pTri) const
    {
        PSManifold& manifold = *mManifolds[GetEnvManifoldIndex(contact.vNormal)];
        // One shared bit is enough to suppress the push: a mask of 0b0100 against a type of 0b0110
        // leaves 0b0100, so the contact is only reported.
        const bool bResponds = !(mInfo.muiCollisionFlagNoCR & material.uiCollisionType);
        if (manifold.NeedNotifications() || !bResponds) {
            if (mInfo.muiFlags & kPrimFlag_NotifyEnv)
                Announce(contact, material, pTri);
            // Asked after the message, whose logic may have changed the body. For a static body
            // this contact is not stored, and the false ends the test of the remaining primitives
            // too.
            if (mBody.IsRigidBodyStatic())
                return false;
        }
        if (bResponds)
            Store(manifold, contact, material, pTri);
        return true;
    }

    void Announce(const PSColTestContactInfo& contact, const PSEnvColMaterial& material,
                  const PSEnvMapColTri* pTri) const
    {
        PhysicPrimCollisionWithEnv_MsgData data{
            .collNormal = contact.vNormal,
            .uiMyPrim = PSManifoldMgr::GetPrimitiveId(&mBody, muiPrim),
            .uiEnvCollisionType = material.uiCollisionType,
            .uiEnvSurfaceType = material.uiType,
            .primNormal = pTri ? pTri->mPrim.Plane.mNormal : contact.vNormal,
            .vContactPosition = contact.vContactPoint};
        mBody.SendContactMessage(kMessage_PrimCollisionWithEnv, &data);
    }

    void Store(PSManifold& manifold, const PSColTestContactInfo& contact,
               PSEnvColMaterial& material, PSEnvMapColTri* pTri) const
    {
        // Moves from the environment's point along the normal to the body's point. With a contact
        // at the origin, a normal of (0, 1, 0) and a depth of -0.02, it lies at (0, -0.02, 0).
        const BUVector3 vWorld = contact.vContactPoint + contact.vNormal * contact.fDepth;
        const BUVector3 vLocal = mBody.mInverseTransform.TransformPoint(vWorld);
        PSManifoldPoint* pPoint =
            manifold.GetNewEnvContactPoint(vLocal, contact.vNormal, contact.fDepth);
        // The manifold may decline a contact, which is then dropped without ending the test.
        if (!pPoint)
            return;
        *pPoint = {.mLocalPoint0 = vLocal,
                   .mLocalPoint1 = contact.vContactPoint,
                   .mWorldPoint0 = vWorld,
                   .mWorldPoint1 = contact.vContactPoint,
                   .mNormal = contact.vNormal,
                   .mfDistance = contact.fDepth,
                   .mfCombinedFriction = manifold.CalculateCombinedFriction(&material),
                   .mfCombinedRestitution = manifold.CalculateCombinedRestitution(&material),
                   .mfAppliedImpulseOnPt = pPoint->mfAppliedImpulseOnPt,
                   .muiLifetime = pPoint->muiLifetime,
                   .mLateralFrictionDir1 = kvZero,
                   .mLateralFrictionDir2 = kvZero,
                   .mObj0PrimId = static_cast<u16>(muiPrim),
                   .mpEnvPrim = pTri,
                   .mpColMaterial = &material};
    }

    const PSObjPrimitiveInfo& mInfo;
    PSShape& mShape;
    u32 muiPrim;
    std::span<PSManifold* const> mManifolds;
    PSRigidBody& mBody;
};

} // namespace

void PSColModelBC::CheckRBEnvCol(PSColPrimCache& cache,
                                 std::span<PSManifold* const> manifolds) const
{
    // Walks a copy of the mask, so a change to the active bits during the test does not alter this
    // walk.
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        const PSObjPrimitiveInfo& info = mpInfo[i];
        // Such primitives can meet nothing here: they ask for no type, are barred from the
        // environment, or refuse all 64 types. Skipping them saves a pass over the cache.
        if (info.muiCollisionFlagCollide == 0 || (info.muiFlags & kPrimFlag_NoEnvCollision) ||
            info.muiCollisionFlagDisable == ~u64{0})
            continue;
        const PrimVsEnvironment test(*this, i, manifolds);
        if (!test.TestTriangles(cache) || !test.TestPrims(cache))
            return;
    }
}
