/*
 * Checks which contact points a manifold keeps when more are offered than it has room for, or when
 * two fall on one place. Contacts between bodies go through a search for an index to replace,
 * while environment contacts ask for a slot that the caller then fills. A negative distance means
 * penetration, and depth takes precedence over the spread of the points. The last test follows
 * points back into the static pool that manifolds share.
 */
#include "Engine/Physic/Collision/PSEnvMapColTri.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Support/MathMatchers.h"

#include <vector>

namespace {

using testing::UnorderedElementsAre;

class ManifoldPoints : public testing::Test {
protected:
    ManifoldPoints() { manifold.mfContactThreshold = 0.1f; }

    /// Returns whether the contact was taken.
    bool OfferEnvContact(const BUVector3& vPoint, float fDepth, const BUVector3& vNormal = kvAxisY)
    {
        // The manifold hands out a slot, or null if it refuses the contact. The slot must be
        // filled before the next offer, which is compared with the place, normal and depth stored
        // here.
        PSManifoldPoint* pPoint = manifold.GetNewEnvContactPoint(vPoint, vNormal, fDepth);
        if (pPoint)
            *pPoint = {.mLocalPoint0 = vPoint, .mNormal = vNormal, .mfDistance = fDepth};
        return pPoint != nullptr;
    }

    [[nodiscard]] std::vector<BUVector3> GetPlaces() const
    {
        std::vector<BUVector3> places;
        for (const PSManifoldPoint* pPoint : manifold.GetPoints())
            places.push_back(pPoint->mLocalPoint0);
        return places;
    }

    PSManifold manifold;
};

TEST_F(ManifoldPoints, ASwappedContactIsStoredFromBodyZerosSide)
{
    // The threshold of 0.1 from the fixture is itself still accepted, while 0.11 is too far apart.
    EXPECT_FALSE(manifold.AddContactPoint(kvAxisY, kvZero, 0.11f, true, kPrimIdNone, kPrimIdNone));
    ASSERT_TRUE(manifold.AddContactPoint(kvAxisY, kvZero, 0.1f, true, kPrimIdNone, kPrimIdNone));
    const PSManifoldPoint& point = *manifold.mpContactPoints[0];
    // With the bodies swapped, the normal is turned round and the given point becomes body zero's.
    // Body one's point lies 0.1 from it along the normal as it was given.
    EXPECT_THAT(point.mNormal, IsNear({0, -1, 0}));
    EXPECT_THAT(point.mWorldPoint0, IsNear({0, 0, 0}));
    EXPECT_THAT(point.mWorldPoint1, IsNear({0, 0.1f, 0}));
}

TEST_F(ManifoldPoints, ANearPointTakesOverTheOldOnesAgeAndImpulse)
{
    // The first point is a decoy, so that the match has to be found at index 1 rather than 0. A
    // distance of 0.09 from the second point counts as the same contact, and 0.11 does not.
    manifold.AddNewContactPoint({.mLocalPoint0 = {1, 0, 0}});
    manifold.AddNewContactPoint({.mfAppliedImpulseOnPt = 3.0f, .muiLifetime = 7});
    EXPECT_EQ(manifold.GetNewContactPointIndex({.mLocalPoint0 = {0.11f, 0, 0}}), -1);

    const PSManifoldPoint near{.mLocalPoint0 = {0.09f, 0, 0}, .mfDistance = -0.5f};
    ASSERT_EQ(manifold.GetNewContactPointIndex(near), 1);
    // The new point brings its own depth but inherits impulse and lifetime, so a contact that has
    // merely slid a little does not start afresh.
    manifold.ReplaceContactPoint(near, 1);
    EXPECT_EQ(manifold.mpContactPoints[1]->mfDistance, -0.5f);
    EXPECT_EQ(manifold.mpContactPoints[1]->mfAppliedImpulseOnPt, 3.0f);
    EXPECT_EQ(manifold.mpContactPoints[1]->muiLifetime, 7u);
}

TEST_F(ManifoldPoints, AFifthPointWidensThePatchButSparesTheDeepest)
{
    for (const BUVector3& vPlace : {BUVector3(0.1f, 0, 0.1f), {-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}})
        manifold.AddNewContactPoint({.mLocalPoint0 = vPlace});
    const PSManifoldPoint corner{.mLocalPoint0 = {1, 0, 1}};
    // Giving up the inner point 0 for the new corner leaves a full square of side 2, the widest
    // patch on offer.
    EXPECT_EQ(manifold.SortContactPoints(corner), 0);
    // Point 0 is now the deepest, so another one has to go although the patch gets smaller.
    manifold.mpContactPoints[0]->mfDistance = -0.05f;
    EXPECT_GT(manifold.SortContactPoints(corner), 0);
}

TEST_F(ManifoldPoints, EnvironmentContactsAtOnePlaceKeepTheDeeperForEachNormal)
{
    EXPECT_TRUE(OfferEnvContact(kvZero, -0.02f));
    // The offers lie 0.01 apart and count as one place. With equal normals the deeper one wins:
    // -0.01 loses to -0.02, and -0.03 replaces it in the same slot.
    EXPECT_FALSE(OfferEnvContact({0.01f, 0, 0}, -0.01f));
    EXPECT_TRUE(OfferEnvContact({0.01f, 0, 0}, -0.03f));
    EXPECT_EQ(manifold.muiNbPointContacts, 1u);
    // A clearly different normal makes this a second contact, although it is shallower than the
    // one already there.
    EXPECT_TRUE(OfferEnvContact({0.01f, 0, 0}, -0.01f, {0.6f, 0.8f, 0}));
    EXPECT_EQ(manifold.muiNbPointContacts, 2u);
    // The tilted normal has a product of -0.6 with the direction asked for, against 0 for the
    // upright one, so it opposes that direction most.
    EXPECT_EQ(manifold.GetBestContactPoint(-kvAxisX), 1u);
}

TEST_F(ManifoldPoints, EnvironmentContactsKeepTheDeepestThenTheOutermost)
{
    const BUVector3 a(-1, 0, -1), b(1, 0, -1), c(1, 0, 1), d(-1, 0, 1), vMiddle(0.1f, 0, 0.2f);
    for (const BUVector3& vPlace : {a, vMiddle, b, c, d})
        EXPECT_TRUE(OfferEnvContact(vPlace, -0.01f));
    // At equal depth a point inside the patch adds no width and is refused. The next offer lies
    // far outside but is shallower than the rest, so it is refused as well.
    EXPECT_FALSE(OfferEnvContact(vMiddle, -0.01f));
    EXPECT_FALSE(OfferEnvContact({5, 0, 5}, 0.0f));
    EXPECT_THAT(GetPlaces(), UnorderedElementsAre(a, b, c, d));

    EXPECT_TRUE(OfferEnvContact(vMiddle, -0.05f));
    // The deepest point is kept first, then the one farthest from it. That is a, at a squared
    // distance of 2.65, against 2.25 for b.
    EXPECT_THAT(GetPlaces(), testing::IsSupersetOf({vMiddle, a}));
}

TEST_F(ManifoldPoints, RemovalSkipsNoPointAndReturnsThemToThePool)
{
    PSEnvColMaterial changed;
    changed.uiFlags = kEnvColFlag_Changed;
    manifold.AddNewContactPoint({.mObj0PrimId = 3});
    manifold.AddNewContactPoint({.mpColMaterial = &changed});
    manifold.AddNewContactPoint({.mLocalPoint0 = kvAxisX, .mObj0PrimId = 2});
    manifold.AddNewContactPoint({.mObj1PrimId = 3});

    manifold.RefreshEnvCache(3);
    EXPECT_EQ(manifold.muiNbPointContacts, 2u);
    // Between them, the two calls remove the points that carry primitive 3 on either side and the
    // one whose material has changed. The point at kvAxisX has neither mark and stays.
    manifold.RemoveOldContactPoints();
    EXPECT_THAT(GetPlaces(), UnorderedElementsAre(kvAxisX));
    // The pool is static, so this count also relies on earlier manifolds having given their points
    // back.
    EXPECT_EQ(PSManifoldPoint::sPool.GetNbUsed(), 1u);
}

} // namespace
