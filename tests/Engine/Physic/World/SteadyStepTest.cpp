#include "DiscWriter/DWCollisionMap.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Support/AllocationCounter.h"
#include "Support/TestPhysics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr u32 kStepsUpright = TestPhysics::kStepsUpright;

TEST(SteadyStep, TakesNoMemory)
{
    {
        // Each block escapes through a volatile, so that no compiler may leave it out.
        const AllocationCounter counter;
        int* volatile pInt = new int(1);
        delete pInt;
        std::vector<float> values(3);
        float* volatile pValues = values.data();
        static_cast<void>(pValues);
        ASSERT_EQ(counter.Blocks(), 2u) << "the counter misses what it should see";
    }

    // The benchmark's stacks, always awake and set straight every so often.
    TestPhysics world;
    world.AddGround();
    const TestPhysics::Stacks stacks = world.AddStacks(25, 10, kPSActivationState_AlwaysActive);
    for (u32 uiRound = 0; uiRound < 3; ++uiRound) {
        world.Step(kStepsUpright);
        stacks.Upright();
    }

    for (u32 uiRound = 0; uiRound < 2; ++uiRound) {
        {
            const AllocationCounter counter;
            world.Step(kStepsUpright);
            EXPECT_EQ(counter.Blocks(), 0u) << "stacks, round " << uiRound;
        }
        stacks.Upright();
    }
}

TEST(SteadyStep, TakesNoMemoryWithAFloorOfTrianglesAJointAndSleepers)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(16)).Chunk()});
    // Awake for good: a stack on the triangles, a ball rolling on them and a pendulum.
    for (TestPhysicObj* pBox : world.AddStack({2, 0, 2}, 3))
        (*pBox)->OverrideActivationState(kPSActivationState_AlwaysActive);
    TestPhysicObj& ball = world.AddBall({-3, 0.5f, -3});
    ball->OverrideActivationState(kPSActivationState_AlwaysActive);
    ball->mLinearVelocity = {0.5f, 0, 0.25f};
    const BUVector3 vBob{4.5f, 2.0f, -4.0f};
    TestPhysicObj& bob = world.AddBall(vBob, 0.25f);
    bob->OverrideActivationState(kPSActivationState_AlwaysActive);
    world.AddJoint<PSConstraintPointToPoint>(bob.GetPhysic(), BUVector3{-0.5f, 0.5f, 0});
    // And some that fall asleep: boxes on a static box, a ball on the floor.
    world.AddBox({-4, 0.5f, 4}, BUVector3(0.5f), 0.0f);
    const TestPhysicObj* const sleepers[] = {&world.AddBox({-4, 1.5f, 4}),
                                             &world.AddBox({-4.2f, 2.5f, 4.1f}),
                                             &world.AddBall({0, 0.5f, 4})};
    const auto expectAsleep = [&](const char* pszWhen) {
        for (u32 i = 0; i < std::size(sleepers); ++i)
            EXPECT_TRUE((*sleepers[i])->IsSleeping()) << "sleeper " << i << ", " << pszWhen;
    };
    world.Step(240);
    expectAsleep("before");

    const AllocationCounter counter;
    world.Step(120);
    EXPECT_EQ(counter.Blocks(), 0u);
    EXPECT_GT(ball.Position().x, -2.0f) << "the ball rolled on";
    expectAsleep("after");
}

} // namespace
