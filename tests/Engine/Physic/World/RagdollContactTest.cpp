/*
 * Puts two ragdolls of one owner and a static rock in a world, and checks which limbs have contact
 * manifolds as limbs move and that none are left once the ragdolls are unregistered.
 */
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"
#include "Support/TestRagdoll.h"

namespace {

using testing::UnorderedElementsAre;
using Limbs = std::pair<u32, u32>;

/// The primitives, as the logic numbers them, between which a collidable has contacts.
std::vector<Limbs> GetTouching(const PSCollidable& collidable)
{
    std::vector<Limbs> touching;
    for (const PSPair* pPair : collidable.mObjPairReferences) {
        for (const PSManifold* pManifold : pPair->mManifolds) {
            EXPECT_EQ(pManifold->muiNbPointContacts, 1u);
            touching.emplace_back(PSManifoldMgr::GetPrimitiveId(pManifold->mpBody0, 0),
                                  PSManifoldMgr::GetPrimitiveId(pManifold->mpBody1, 0));
        }
    }
    return touching;
}

TEST(RagdollContacts, OnlyLimbsThatOverlapHaveManifolds)
{
    TestPhysics world;
    TestPhysicObj& owner = world.AddBall(kvZero, 0.5f, 0.0f);
    TestRagdoll ragdoll(owner, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    TestRagdoll other(owner, {{4, 0.9f, 0}, {4, 5, 0}});
    gpPhysicMgrPtr->Register(&ragdoll, true);
    gpPhysicMgrPtr->Register(&other, true);
    const TestPhysicObj& rock = world.AddBall({2, -0.9f, 0}, 0.5f, 0.0f);

    // The owner's own primitive is number 0, and its ragdolls pass through it.
    world.Step();
    // Limb i has number i + 1. The rock, number 0, lies 0.9 from limb 1, number 2; limb 2, number
    // 3, lies 0.9 from the other ragdoll's first limb, number 1.
    EXPECT_THAT(GetTouching(ragdoll), UnorderedElementsAre(Limbs(0, 2), Limbs(3, 1)));
    EXPECT_TRUE(owner->mObjPairReferences.IsEmpty());

    ragdoll.MoveLimb(1, {4, 4.1f, 0});
    ragdoll.MoveLimb(2, {2, 0, 0});
    world.Step();
    // Limb 2 now meets the rock and limb 1 the other ragdoll's second limb, so the manifolds of
    // the former contacts must be gone.
    EXPECT_THAT(GetTouching(ragdoll), UnorderedElementsAre(Limbs(0, 3), Limbs(2, 2)));

    gpPhysicMgrPtr->Unregister(&ragdoll);
    gpPhysicMgrPtr->Unregister(&other);
    EXPECT_TRUE(rock->mObjPairReferences.IsEmpty());
    EXPECT_EQ(gpPhysicMgrPtr->mpManifoldMgr->GetNbManifolds(), 0u);
}

} // namespace
