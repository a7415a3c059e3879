/*
 * Tests the limbs of a ragdoll as a group: how they collide with each other, and how they are
 * blocked when a wall comes between them and the rest. Limbs are moved by hand with MoveLimb, and
 * HandleRagdollDeformation then works out anew which are blocked. Blocked turns that state into a
 * short text, in the order of the limbs.
 */
#include "LoneBody.h"

#include "Engine/Physic/Joints/PSConstraintHinge.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/PSPrimGroup.h"
#include "Support/TestRagdoll.h"

namespace {

/// A wall in the plane x = 5.
DWChunk Wall()
{
    return DWCollisionMap()
        .AddQuad({{{5, -9, -9}, {5, 9, -9}, {5, 9, 9}, {5, -9, 9}}}, 0, true)
        .Chunk();
}

/// A letter for each limb: b for one that is blocked.
std::string Blocked(const PSPrimGroup& group)
{
    std::string text;
    for (const PSRigidBodyPrim* pLimb : group.mppPrims)
        text += pLimb->IsBlocked() ? 'b' : '-';
    return text;
}

TEST(PrimGroup, LimbsCollideWhileTheyOverlapUnlessAJointHoldsThem)
{
    TestEngine engine;
    ListeningObj obj;
    // Neighbours are 0.9 apart and the outer two 1.8. Limbs have a radius of 0.5, so only
    // neighbours overlap.
    TestRagdoll doll(obj, {{0, 0, 0}, {0.9f, 0, 0}, {1.8f, 0, 0}});
    PSConstraintHinge joint(doll.mppPrims[0], doll.mppPrims[1], BUMatrix::Identity(),
                            BUMatrix::Identity(), false);
    doll.mppPrims[0]->AddConstraintReference(&joint);

    // The second call must find the manifold of the first again instead of adding another.
    doll.DoPrimPrimCollision();
    doll.DoPrimPrimCollision();
    ASSERT_EQ(doll.mManifoldsBetweenPrims.GetCount(), 1u);
    const PSManifold& manifold = *doll.mManifoldsBetweenPrims[0];
    // The joint spares limbs 0 and 1, which leaves the pair of 1 and 2.
    EXPECT_EQ(manifold.mpBody1, doll.mppPrims[2]);
    ASSERT_EQ(manifold.muiNbPointContacts, 1u);
    // The distance of 0.9 less both radii is -0.1.
    EXPECT_NEAR(manifold.mpContactPoints[0]->mfDistance, -0.1f, 1e-4f);

    // Now limb 2 is out of reach and its manifold goes, while limbs 0 and 1 no longer have a joint
    // to keep them apart.
    doll.MoveLimb(2, {3, 0, 0});
    doll.mppPrims[0]->RemoveConstraintReference(&joint);
    doll.DoPrimPrimCollision();
    ASSERT_EQ(doll.mManifoldsBetweenPrims.GetCount(), 1u);
    EXPECT_EQ(doll.mManifoldsBetweenPrims[0]->mpBody1, doll.mppPrims[1]);
}

TEST(PrimGroup, LimbsBehindAWallAreBlockedUntilTheyComeBack)
{
    TestMaps engine({Wall()});
    ListeningObj obj;
    TestRagdoll doll(obj, {{2, 0, 0}, {4, 0, 0}, {5.4f, 0, 0}, {8, 0, 0}});
    // The limbs span 1.5 to 8.5 along x, which gives the centre 5 and the radius 3.5.
    EXPECT_THAT(doll.mColModelBSphere, IsNear(BUSphere{{5, 0, 0}, 3.5f}));
    // Limb 0 is 3 away from the wall, too far for its cache to hold it, while limb 2 cuts through
    // it.
    EXPECT_TRUE(doll.mppPrims[0]->mSubColPrimCache.GetTriangles().empty());
    EXPECT_FALSE(doll.mppPrims[2]->mSubColPrimCache.GetTriangles().empty());

    doll.HandleRagdollDeformation();
    EXPECT_EQ(Blocked(doll), "--bb");
    // Limb 2 is back in front of x = 5, but limb 3 is still behind.
    doll.MoveLimb(2, {4.5f, 1, 0});
    doll.HandleRagdollDeformation();
    EXPECT_EQ(Blocked(doll), "---b");

    // Limb 3 hangs on limb 2 and is detached with it. Detached limbs are neither blocked nor
    // counted in the sphere, which then spans 1.5 to 4.5.
    PSPrimGroup::AddFlagsPrimAndChildren(doll.mppPrims[2], kBodyPrimFlag_Detached);
    doll.HandleRagdollDeformation();
    EXPECT_EQ(Blocked(doll), "----");
    EXPECT_FALSE(doll.muiPrimGroupFlags & kPrimGroupFlag_Blocked);
    doll.UpdateColModelBSphere();
    EXPECT_THAT(doll.mColModelBSphere, IsNear(BUSphere{{3, 0, 0}, 1.5f}));
}

TEST(PrimGroup, OnlyAJointThatIsPulledApartMakesItLookAgain)
{
    TestMaps engine({Wall()});
    ListeningObj obj;
    TestRagdoll doll(obj, {{4, 0, 0}, {4.99f, 0, 0}});
    PSConstraintHinge joint(doll.mppPrims[0], doll.mppPrims[1],
                            BUMatrix::Translation({0.99f, 0, 0}), BUMatrix::Identity(), false);
    doll.mppPrims[1]->AddConstraintReference(&joint);
    doll.HandleRagdollDeformation();

    // The joint sits 0.99 from limb 0. Both positions are behind the wall, but the first stretches
    // the joint by 0.03 only and the second by 0.05, which is enough for a new look.
    for (const auto& [fX, pszBlocked] : {std::pair(5.02f, "--"), {5.04f, "-b"}}) {
        doll.MoveLimb(1, {fX, 0, 0});
        doll.HandleRagdollDeformation();
        EXPECT_EQ(Blocked(doll), pszBlocked);
    }
}

TEST(PrimGroup, ALimbTurnsAtMostAQuarterInAStep)
{
    TestEngine engine;
    ListeningObj obj;
    TestRagdoll doll(obj, {kvZero});
    doll.mppPrims[0]->mAngularVelocity = {0, 200, 0};
    doll.mppPrims[0]->UpdateVelocity(kfStep);
    // A quarter turn in a sixtieth of a second is 60 * pi / 2 = 30 pi per second. The 200 asked
    // for would be over 3 radians in a step.
    EXPECT_THAT(doll.mppPrims[0]->mAngularVelocity, IsNear({0, 30 * kfPi, 0}, 1e-3f));
}

} // namespace
