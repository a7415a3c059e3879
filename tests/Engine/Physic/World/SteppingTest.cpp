/*
 * Checks how the physics manager turns frame time into steps, which bodies take part in them and
 * what it gathers for a view. Each test builds a TestPhysics world, reached through
 * gpPhysicMgrPtr, and moves it on by whole steps with world.Step or by frame time with Update.
 * Update carries unspent time over in mfRemainingTime, so tests that count on exact steps set that
 * field first. Velocity is changed before position, so n steps of length h from rest drop a body
 * by 10 * h * h * n(n + 1) / 2. A body's simulated position and the one shown through mFrame can
 * differ.
 */
#include "API/APISoftBody.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Support/AllocationCounter.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"
#include "Support/TestRandom.h"

namespace {

// A sixtieth of a second: 60 such steps under a gravity of 10 give the speed of 10 expected below.
constexpr float kfStep = TestPhysics::kfStep;

TEST(PhysicStep, AWokenBodyFallsAndASleepingOneStays)
{
    TestPhysics world;
    const TestPhysicObj& awake = world.AddBall(kvZero);
    const TestPhysicObj& asleep = world.AddBall({5, 0, 0});
    asleep->OverrideActivationState(kPSActivationState_Sleeping);
    world.Step(60);
    EXPECT_NEAR(awake->mLinearVelocity.y, -10.0f, 1e-4f);
    // 10 / 3600 * (1 + 2 + ... + 60) = 5.0833, a little more than the 5 m of an exact fall. The
    // last step alone covers 10 / 60 = 0.1667 m, and half of that taken back gives the -5.0 shown.
    EXPECT_NEAR(awake.Position().y, -5.0833f, 1e-3f);
    EXPECT_EQ(asleep.Position().y, 0.0f);

    // Half a step is left over, so the object stands half way through the last.
    EXPECT_NEAR(awake.mFrame.GetWorldMat().Trans().y, -5.0f, 1e-3f);
}

TEST(PhysicStep, ALongFrameIsCaughtUpWithLaterAndFlingsNothing)
{
    TestPhysics world;
    PSPhysicMgr& physics = *gpPhysicMgrPtr;
    const TestPhysicObj& ball = world.AddBall(kvZero);
    // Without this, time left from the set-up would shift the step counts below.
    physics.mfRemainingTime = 0.0f;
    const u32 uiStart = physics.muiFrameCount;

    // 0.25 s is worth 15 steps, but one frame takes 6 at most here. The other 9, or 0.15 s, stay
    // in mfRemainingTime.
    physics.Update(0.25f);
    EXPECT_EQ(physics.muiFrameCount - uiStart, 6u);
    EXPECT_NEAR(physics.mfRemainingTime, 0.15f, 1e-5f);
    // With more than a whole step still owed there is nothing to blend towards, so the shown
    // position must stop at the simulated one instead of running past it.
    EXPECT_NEAR(ball.mFrame.GetWorldMat().Trans().y, ball.Position().y, 1e-6f);

    // The paused second must not be added to the debt. The two short frames then work off what was
    // owed before it, 6 steps and 3, which makes 15 in all.
    physics.muiFlags |= kPhysicMgrFlag_Paused;
    physics.Update(1.0f);
    physics.muiFlags &= ~kPhysicMgrFlag_Paused;
    physics.Update(0.001f);
    physics.Update(0.001f);
    EXPECT_EQ(physics.muiFrameCount - uiStart, 15u);
}

TEST(PhysicStep, ASoftBodyUpdatedOnceAFrameLeavesItsCarrierWhereTheStepsPutIt)
{
    TestPhysics world;
    TestPhysicObj& carrier = world.AddBall(kvZero);
    const SoftBodyHandle h =
        gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Generic, nullptr, kSBCreationFlag_Quick);
    // The soft body must have an owner for its update to touch the carrier at all. That update
    // runs once a frame, while the carrier moves once a step.
    SBSoftBodyMgr::sHandles.GetObj(h)->SetOwner(&carrier);
    gpPhysicMgrPtr->mfRemainingTime = 0.0f;

    // Two steps, and half a step left over: the object is shown between them.
    gpPhysicMgrPtr->Update(2.5f * kfStep);
    // The fall after two steps is 10 * h * h * (1 + 2). After the first it was a third of that, so
    // half way between the two lies at two thirds.
    const float fSecondStep = -10.0f * 3.0f * kfStep * kfStep;
    EXPECT_NEAR(carrier.mFrame.GetWorldMat().Trans().y, fSecondStep * 2.0f / 3.0f, 1e-6f);

    // The soft body met the carrier where it is shown; its next contact must find it where it is.
    carrier->UpdatePrecalcIfNeeded();
    // The shape keeps its own world transform. Were it left at the shown pose, contacts would be
    // sought a third of the fall too high.
    EXPECT_NEAR(carrier->mColModel.GetPrim(0)->mpShape->mWorldTransform.Trans().y, fSecondStep,
                1e-6f);
    gpAPISoftBody->SpringSysDestroy(h);
}

TEST(PhysicStep, TheVariableStepRunsAFrameBehindAndSurvivesAnEmptyFrame)
{
    TestPhysics world;
    const TestPhysicObj& ball = world.AddBall(kvZero);
    gpPhysicMgrPtr->mfRemainingTime = 0.0f;
    // With this flag cleared, a step is as long as the frame time and no longer a fixed length.
    gpPhysicMgrPtr->muiFlags &= ~kPhysicMgrFlag_FixedStep;
    // The empty frame in the middle gives a step length of zero, which must neither upset the
    // velocity nor spread NaN into the pose.
    for (const float fDeltaT : {0.125f, 0.0f, 0.125f})
        gpPhysicMgrPtr->Update(fDeltaT);
    // This is the fall of a single step of 0.125 s, 0.15625 m. With both steps shown it would be
    // three times as much.
    EXPECT_FLOAT_EQ(ball.mFrame.GetWorldMat().Trans().y, -10.0f * 0.125f * 0.125f);
}

TEST(PhysicStep, TimeScalesSlowBodiesDownWithoutTakingTheirSpeed)
{
    TestPhysics world;
    const TestPhysicObj& slowed = world.AddBall(kvZero);
    const TestPhysicObj& exempt = world.AddBall({5, 0, 0});
    const TestPhysicObj& frozen = world.AddBall({10, 0, 0});
    exempt->muiFlags |= kPhysicFlag_IgnoreTimeScale;
    frozen->mfTimeScale = 0.0f;
    frozen->mLinearVelocity = {0, 0, 3};

    gpEngineMgrPtr->mfTimeScale = 0.5f;
    // Each update adds half a step, so 60 of them make 30 steps. The half step put in beforehand
    // brings the sum to 30.5, well away from a whole number, so that rounding cannot cost the last
    // step.
    gpPhysicMgrPtr->mfRemainingTime = 0.5f * kfStep;
    for (u32 i = 0; i < 60; ++i)
        gpPhysicMgrPtr->Update(0.5f * kfStep);
    // Update is given time that is already scaled: 30 steps are 0.5 s, hence a speed of 5. The
    // exempt body has the engine's 0.5 undone and falls for a full second.
    EXPECT_NEAR(slowed->mLinearVelocity.y, -5.0f, 1e-3f);
    EXPECT_NEAR(exempt->mLinearVelocity.y, -10.0f, 1e-3f);
    // A scale of zero halts the body without clearing its velocity, and gravity must not build up
    // either, so both comparisons are exact.
    EXPECT_EQ(frozen->mLinearVelocity, BUVector3(0, 0, 3));
    EXPECT_EQ(frozen.Position(), BUVector3(10, 0, 0));
}

TEST(PhysicStep, OnlyRegisteredBodiesOfRunningObjectsTakePart)
{
    TestPhysics world;
    TestPhysicObj& paused = world.AddBall({0, 0, 0});
    TestPhysicObj& skipped = world.AddBall({5, 0, 0});
    TestPhysicObj& withdrawn = world.AddBall({10, 0, 0});
    TestPhysicObj& twice = world.AddBall({15, 0, 0});
    paused.miGOFlags |= kGOFlag_PackagePaused;
    skipped->AddEntityFlags(kEntityFlag_Skipped);
    gpPhysicMgrPtr->Unregister(withdrawn.GetPhysic());
    // The body is registered already. If this listed it a second time, 6 steps could give it a
    // speed of 2 instead of 1.
    gpPhysicMgrPtr->Register(twice.GetPhysic(), true);
    world.Step(6);
    for (const TestPhysicObj* pBody : {&paused, &skipped, &withdrawn})
        EXPECT_EQ(pBody->Position().y, 0.0f);
    EXPECT_NEAR(twice->mLinearVelocity.y, -1.0f, 1e-5f);
    // The entity flag is mirrored on the game object, and the mirror must go once the flag is
    // removed and a step has run.
    EXPECT_TRUE(skipped.miGOFlags & kGOFlag_PhysicSkipped);

    skipped->RemoveEntityFlags(kEntityFlag_Skipped);
    world.Step();
    EXPECT_LT(skipped.Position().y, 0.0f);
    EXPECT_FALSE(skipped.miGOFlags & kGOFlag_PhysicSkipped);
}

TEST(PhysicStep, TheSameSceneGivesTheSameBits)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Hills(24)).Chunk()});
    const auto run = [&] {
        // Created anew in each run, so both draw the same poses.
        TestRandom random;
        // A list keeps its elements in place as it grows, so no body changes its address while
        // others are added.
        std::list<TestPhysicObj> bodies;
        for (u32 i = 0; i < 40; ++i) {
            const DWShape shape = i % 2 ? DWShape::Sphere(0.5f) : DWShape::Box({0.3f, 0.4f, 0.5f});
            bodies.emplace_back(DWBody{.prims = {{shape}}},
                                random.Pose(2.0f) * BUMatrix::Translation({0, 6, 0}));
        }
        world.Step(180);

        // The last first, so that the next run is given the same handles.
        std::vector<BUMatrix> poses;
        // No step runs between the removals, so all poses belong to the same moment. They are
        // compared exactly, without a tolerance.
        for (; !bodies.empty(); bodies.pop_back())
            poses.push_back(bodies.back()->mTransform);
        return poses;
    };
    EXPECT_EQ(run(), run());
}

TEST(PhysicStep, ASteadyStepTakesNothingFromTheHeaps)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(16)).Chunk()});
    for (const float fX : {-3.0f, 0.0f, 3.0f}) {
        for (const TestPhysicObj* pBox : world.AddStack({fX, 0, 0}, 4))
            (*pBox)->OverrideActivationState(kPSActivationState_AlwaysActive);
    }
    // Lets the stacks meet the floor and the buffers reach their working size before anything is
    // measured. The boxes are kept awake because sleeping ones would leave the steps little to do.
    world.Step(60);

    std::vector<MMHeapBC*> heaps;
    for (const MemoryHeaps_e heap : {kMemoryHeap_Main, kMemoryHeap_Small, kMemoryHeap_Custom})
        heaps.push_back(gpMemoryMgr->GetHeap(heap));
    // The vector of heaps is filled before this and before the counter starts, so the test's own
    // memory is not taken for that of the steps.
    for (MMHeapBC* pHeap : heaps)
        pHeap->ResetUsedSizePeak();
    const auto getPeak = [&] {
        u32 uiPeak = 0;
        for (const MMHeapBC* pHeap : heaps)
            uiPeak += pHeap->GetUsedSizePeak();
        return uiPeak;
    };
    const u32 uiBefore = getPeak();
    // A block taken and given back within the steps may leave the peaks where they were.
    const AllocationCounter counter;
    world.Step(60);
    EXPECT_EQ(getPeak(), uiBefore);
    EXPECT_EQ(counter.Blocks(), 0u);
}

TEST(PhysicMgr, CacheHandlesAreNeverUsedAgain)
{
    TestPhysics world;
    PSPhysicMgr& physics = *gpPhysicMgrPtr;
    const u32 uiFirst = physics.CreateColPrimCacheRequest();
    physics.DestroyColPrimCacheRequest(uiFirst);
    // Destroying a handle twice must do no harm, above all not give the same slot out twice.
    physics.DestroyColPrimCacheRequest(uiFirst);
    const u32 uiSecond = physics.CreateColPrimCacheRequest();
    // Asked for while the second request is alive: if handles were reused, the old one would now
    // find the new request.
    EXPECT_EQ(physics.GetColPrimCacheRequest(uiFirst), nullptr);
    EXPECT_NE(physics.GetColPrimCacheRequest(uiSecond), nullptr);
}

TEST(PhysicMgr, AViewGathersFromMapAfterMapWhileThereIsRoom)
{
    constexpr bool kTwoSided = true;
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(2, 1.0f), 0, kTwoSided).Chunk(),
                       DWCollisionMap().AddTriangles(Floor(2, 2.0f), 0, kTwoSided).Chunk()});
    const BUMatrix view = BUMatrix::Translation({0, 0, 5});
    const BUMatrix projection = BUMatrix::Scaling(BUVector3(0.1f));
    // Each floor has 8 triangles. Room for 32 takes all 16, room for 11 takes 8 and then 3, and
    // room for 8 is used up by one floor.
    for (const auto& [uiRoom, uiExpected] : {std::pair(32u, 16u), {11u, 11u}, {8u, 8u}}) {
        std::vector<PSEnvMapColTri> triangles(uiRoom);
        PSGetPrimitivesFromViewRequest request{
            .muiColPrimMax = uiRoom, .muiCollisionFlags = 1, .mpColPrimData = triangles.data()};
        EXPECT_TRUE(gpPhysicMgrPtr->GetEnvPrimitiveFromView(view, projection, request));
        ASSERT_EQ(request.muiColPrimCount, uiExpected);
        // The map added last is gathered first, so the floor at height 2 fills the first 8 places.
        for (u32 i = 0; i < uiExpected; ++i)
            EXPECT_EQ(triangles[i].mPrim.Vertex[0].y, i < 8 ? 2.0f : 1.0f);
    }
}

// A floor that faces up only: a camera above sees its 8 triangles, one below none, whichever
// way each is turned about its line of sight.
TEST(PhysicMgr, AViewSeesAOneSidedFloorFromAboveAndNotFromBelow)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(2), 0).Chunk()});
    // Orthographic, 4 m across, from 0 to 10 m deep.
    const BUMatrix projection(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
    // Rows of the world's axes in the camera's, then where the world's origin lies in it: each
    // camera stands 5 m from the floor.
    const BUMatrix down({1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 5});
    // The same camera as above after a quarter turn about its line of sight. The row for the
    // world's y is unchanged, so depths are too.
    const BUMatrix downTurned({0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 5});
    // Here the world's y points away from the camera: a point 1 m above the floor lies 6 m deep,
    // where the cameras above see it at 4 m.
    const BUMatrix up({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 5});
    for (const auto& [view, uiExpected] : {std::pair(down, 8u), {downTurned, 8u}, {up, 0u}}) {
        std::vector<PSEnvMapColTri> triangles(32);
        PSGetPrimitivesFromViewRequest request{
            .muiColPrimMax = 32, .muiCollisionFlags = 1, .mpColPrimData = triangles.data()};
        gpPhysicMgrPtr->GetEnvPrimitiveFromView(view, projection, request);
        EXPECT_EQ(request.muiColPrimCount, uiExpected) << uiExpected;
    }
}

} // namespace
