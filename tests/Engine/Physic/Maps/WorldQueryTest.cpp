// The ray manager's queries in a world of maps and bodies, against a pass over every shape.

#include "API/APIMessages.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"
#include "Support/TestRagdoll.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

#include <set>

namespace {

/// Static bodies of four shapes each, over and in a floor. Shape i has the type 1 << i.
class WorldQueries : public testing::Test {
protected:
    // One shape with its pose in the world, which the tests can query directly, without the ray
    // manager. uiPrim is both the index of the shape in its body and the number of its type bit.
    struct Solid {
        GameObjHandle hObj;
        u32 uiPrim;
        TestShape shape;
    };

    // Makes 60 bodies of 4 shapes, so mSolids has 240 entries, the number from which the ray test
    // draws the body to exclude.
    WorldQueries()
    {
        const DWShape kinds[] = {DWShape::Sphere(0.8f), DWShape::Capsule(0.4f, 0.8f),
                                 DWShape::Box({0.5f, 0.7f, 0.9f}),
                                 DWShape::Hull(DWConvexHull::Box({0.4f, 0.6f, 1.0f}))};
        for (u32 uiBody = 0; uiBody < 60; ++uiBody) {
            DWBody body;
            for (u32 i = 0; i < std::size(kinds); ++i)
                body.prims.push_back(
                    {kinds[i], 0.0f, mRandom.Pose(2.0f), kPrimFlag_Active, 1u << i});
            const BUMatrix pose = mRandom.Pose(12.0f);
            const GameObjHandle hObj = mWorld.Add(body, pose).GetHandle();
            // The pose of the shape in its body is applied first, then that of the body. The
            // bodies are static, so these world poses stay right for the whole test.
            for (u32 i = 0; i < std::size(kinds); ++i)
                mSolids.push_back({hObj, i, TestShape(kinds[i], body.prims[i].pose * pose)});
        }
        mWorld.Step();
    }

    /// Any selection of types but none.
    u64 DrawTypes() { return 1 + mRandom.Index(15); }

    TestPhysics mWorld{{DWCollisionMap().AddTriangles(Floor(64)).Chunk()}};
    TestRandom mRandom;
    std::vector<Solid> mSolids;
};

TEST_F(WorldQueries, RaysFindTheNearestOfFloorAndBodies)
{
    // Counts the outcomes by kind, so that the check at the end can prove that misses, floor hits
    // and body hits all came up often enough to mean something.
    u32 uiNbResults[kRayIntersectResult_Count] = {};
    for (u32 i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        PSRayIntersectIn in = EnvRay(mRandom.Point(14.0f), mRandom.Point(12.0f), i % 2 ? 0.6f : 0);
        PSRayIntersectOut expected;
        // With no object types selected yet, this query sees the floor alone. Its result is the
        // starting point that the loop over the bodies improves on.
        RayIntersectResults_e kind = gpRaycastMgrPtr->TestRayIntersection(in, expected);

        in.uiObjCollisionFlags = DrawTypes();
        in.hExcludeObj = mSolids[mRandom.Index(240)].hObj;
        for (const auto& [hObj, uiPrim, shape] : mSolids) {
            // Shifting the flags by uiPrim brings the bit of this shape's type to the bottom:
            // flags of 6 select shapes 1 and 2. The best fraction so far is passed as the limit,
            // so a shape counts only if it is nearer, whatever the order of the loop.
            if (hObj != in.hExcludeObj && in.uiObjCollisionFlags >> uiPrim & 1 &&
                shape->TestColPrimRayIntersection(in, expected, expected.fK)) {
                kind = kRayIntersectResult_CollisionWithObj;
                // The shape does not know which body it belongs to, so the handle and index are
                // filled in here.
                expected.uiObjHandle = hObj;
                expected.uiPrimID = uiPrim;
            }
        }

        PSRayIntersectOut out;
        const RayIntersectResults_e result = gpRaycastMgrPtr->TestRayIntersection(in, out);
        ASSERT_NEAR(out.fK, expected.fK, 1e-3f);
        // At fraction 0 the ray starts inside something, perhaps inside several shapes at once, so
        // which one is named is not fixed. The fraction itself has been compared already.
        if (out.fK == 0.0f)
            continue; // It may start in several.
        ASSERT_EQ(result, kind);
        ASSERT_EQ(out.uiObjHandle, expected.uiObjHandle);
        if (kind == kRayIntersectResult_CollisionWithObj) {
            ASSERT_EQ(out.uiPrimID, expected.uiPrimID);
            // A nearer body must leave no trace of a floor hit that was found farther along the
            // ray.
            ASSERT_EQ(out.hEnvHandle, kEnvironmentHandleInvalid);
            ASSERT_EQ(out.pTriangleHit, nullptr);
        }
        ++uiNbResults[kind];
    }
    EXPECT_THAT(uiNbResults, testing::Each(testing::Gt(100u)));
}

TEST_F(WorldQueries, ASphereCastTellsItsOwnerOnceOfEachBodyThatItTouches)
{
    // A multiset keeps duplicates, so a body reported twice would show up as a difference from the
    // set of touched bodies. Both are sorted by handle, which lets them be compared element by
    // element.
    std::multiset<GameObjHandle> reported;
    // Placed far above the bodies, so that the owner's own ball does not join the results.
    TestPhysicObj& owner = mWorld.AddBall({0, 100, 0}, 0.5f, 0.0f);
    owner.onMessage = [&](u32 uiMessage, void* pData) {
        ASSERT_EQ(uiMessage, kMessage_SphereCastHit);
        reported.insert(static_cast<SphereCastHit_MsgData*>(pData)->hGameObjectHit);
    };

    size_t uiNbTouched = 0;
    for (u32 i = 0; i < 1000; ++i) {
        // The floor's types are all selected too, yet the count that is expected further down is
        // of bodies alone.
        PSSphereCastIn in{.hOwner = owner.GetHandle(),
                          .origin = mRandom.Point(14.0f),
                          .fRadius = mRandom.Float(0.1f, 4.0f),
                          .uiObjCollisionWithType = DrawTypes(),
                          .uiEnvCollisionWithType = ~u64{0}};
        // A set, because a body with several touched shapes counts once.
        std::set<GameObjHandle> touched;
        for (const auto& [hObj, uiPrim, shape] : mSolids) {
            if (in.uiObjCollisionWithType >> uiPrim & 1 &&
                shape->TestColPrimSphereCast(in, nullptr))
                touched.insert(hObj);
        }
        reported.clear();
        ASSERT_EQ(gpRaycastMgrPtr->TestSphereCast(in), touched.size()) << i;
        ASSERT_THAT(reported, testing::ElementsAreArray(touched)) << i;
        uiNbTouched += touched.size();
    }
    EXPECT_GT(uiNbTouched, 300u);
}

TEST_F(WorldQueries, ArcsFindTheNearestOfFloorAndBodies)
{
    u32 uiNbBodyHits = 0;
    for (u32 i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        const BUVector3 v = mRandom.Point(12.0f);
        TestArcCircleCollisionInputData in{
            .vCenter = v,
            .vBoundPts = {v + mRandom.Direction(), v + mRandom.Direction()},
            .fCircleRadius = 6.0f,
            .uiEnvCollisionWithType = ~u64{0}};
        TestArcCircleCollisionOutputData expected, out;
        // Asked before any object type is selected, so it gives the floor's answer, which the
        // bodies then have to beat.
        const bool bHitsFloor = gpRaycastMgrPtr->TestArcCircleCollision(in, expected);

        in.uiObjCollisionWithType = DrawTypes();
        TestArcCircleCollisionIn arc;
        // Turns the input into the form that the shapes are tested with, so that the direct pass
        // and the manager work on the same arc.
        ASSERT_TRUE(PSRaycastMgr::MakeArc(in, arc));
        bool bHitsBody = false;
        for (const auto& [hObj, uiPrim, shape] : mSolids) {
            // The operator |= does not short-circuit, so the remaining shapes are still tested
            // after a hit and can bring the expected distance down further.
            if (in.uiObjCollisionWithType >> uiPrim & 1)
                bHitsBody |=
                    shape->TestArcIntersection(arc, expected.fOutDistance, expected.vColPos);
        }

        ASSERT_EQ(gpRaycastMgrPtr->TestArcCircleCollision(in, out), bHitsFloor || bHitsBody);
        ASSERT_NEAR(out.fOutDistance, expected.fOutDistance, 1e-3f);
        ASSERT_EQ(out.hEnvHandle == kEnvironmentHandleInvalid, bHitsBody);
        // bHitsBody means that a shape came nearer than the floor, so the triangle flag may remain
        // only when the floor was hit and no body beat it.
        ASSERT_EQ(out.uiFlags == kResultFlag_HasTriangle, bHitsFloor && !bHitsBody);
        uiNbBodyHits += bHitsBody;
    }
    EXPECT_GT(uiNbBodyHits, 150u);
}

TEST(RagdollQueries, MeetTheLimbsWhereTheyAreNow)
{
    TestPhysics world;
    TestPhysicObj& owner = world.AddBall({0, 0, 0}, 0.5f, 0.0f);
    // The nearest limb along the x axis is neither the first nor the last in the list, so a query
    // that stops at the first hit would give the wrong one.
    TestRagdoll ragdoll(owner, {{9, 0, 1}, {3, 0, 1}, {6, 0, 1}});
    gpPhysicMgrPtr->Register(&ragdoll, true);
    // Lifts the limb at x = 3 out of the plane of the queries. If they still used its old place,
    // they would hit it before the limb at x = 6.
    ragdoll.MoveLimb(1, {3, 5, 1});
    world.Step();

    PSRayIntersectOut hit;
    ASSERT_TRUE(gpRaycastMgrPtr->TestRayIntersection(
        {.origin = {1, 0, 1}, .ray = {10, 0, 0}, .uiObjCollisionFlags = 1}, hit));
    EXPECT_THAT(hit.intersectionPoint, IsNear({5.5f, 0, 1}));
    EXPECT_EQ(hit.uiObjHandle, owner.GetHandle());

    // The sphere spans x from 6.4 to 8.6, so it touches the limb at 6, which reaches to 6.5, and
    // the one at 9, which begins at 8.5. Both belong to one object, so the count is 1.
    PSSphereCastIn cast{.origin = {7.5f, 0, 1}, .fRadius = 1.1f, .uiObjCollisionWithType = 1};
    EXPECT_EQ(gpRaycastMgrPtr->TestSphereCast(cast), 1u) << "two limbs of one ragdoll";

    TestArcCircleCollisionOutputData nearest;
    // The two bound points lie on either side of the x direction as seen from the centre, so the
    // arc opens towards the limbs and finds the same nearest point as the ray.
    ASSERT_TRUE(gpRaycastMgrPtr->TestArcCircleCollision({.vCenter = {1, 0, 1},
                                                         .vBoundPts = {{2, 0, 0}, {2, 0, 2}},
                                                         .fCircleRadius = 10.0f,
                                                         .uiObjCollisionWithType = 1},
                                                        nearest));
    EXPECT_THAT(nearest.vColPos, IsNear({5.5f, 0, 1}));
    // The ragdoll is destroyed before the world, as it was declared later, so it must be taken off
    // the manager first.
    gpPhysicMgrPtr->Unregister(&ragdoll);
}

} // namespace
