#include "BaseUtils/BUMemory.h"
#include "DiscWriter/DWCollisionMap.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Support/TestPhysics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

/// Counts, while it lives, every block that the calling thread asks of the engine's allocator,
/// whether a heap or the host serves it: `new`, the containers and BUAlloc all pass through the
/// hooks, which it wraps and hands on.
class AllocationCounter {
public:
    AllocationCounter() : mPrevious(BUGetMemoryHooks())
    {
        BUMemoryHooks hooks = mPrevious;
        hooks.pfnAlloc = Count;
        spThis = this;
        BUSetMemoryHooks(hooks);
    }
    ~AllocationCounter()
    {
        BUSetMemoryHooks(mPrevious);
        spThis = nullptr;
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    [[nodiscard]] u32 Blocks() const { return muiBlocks; }

private:
    static void* Count(size_t uiSize, size_t uiAlign, MemoryHeaps_e heap)
    {
        if (std::this_thread::get_id() == spThis->mThread)
            ++spThis->muiBlocks;
        const auto pfnAlloc = spThis->mPrevious.pfnAlloc;
        return pfnAlloc ? pfnAlloc(uiSize, uiAlign, heap) : nullptr;
    }

    static inline AllocationCounter* spThis = nullptr;
    BUMemoryHooks mPrevious;
    std::thread::id mThread = std::this_thread::get_id();
    u32 muiBlocks = 0;
};

constexpr u32 kStepsUpright = 30;

TEST(SteadyStep, TakesNoMemory)
{
    {
        const AllocationCounter counter;
        delete new int(1);
        std::vector<float> values(3);
        ASSERT_EQ(counter.Blocks(), 2u) << "the counter misses what it should see";
    }

    // The benchmark's stacks, always awake and set straight every so often.
    TestPhysics world;
    world.AddGround();
    std::vector<TestPhysicObj*> boxes;
    for (u32 i = 0; i < 25; ++i) {
        const BUVector3 vFoot(3.0f * static_cast<float>(i % 10), 0.0f,
                              3.0f * static_cast<float>(i / 10));
        for (TestPhysicObj* pBox : world.AddStack(vFoot, 10))
            boxes.push_back(pBox);
    }
    world.Step(kStepsUpright);
    std::vector<BUMatrix> poses;
    for (const TestPhysicObj* pBox : boxes) {
        (*pBox)->OverrideActivationState(kPSActivationState_AlwaysActive);
        poses.push_back((*pBox)->mGOTransform);
    }
    const auto Upright = [&] {
        for (u32 i = 0; i < boxes.size(); ++i)
            boxes[i]->Place(poses[i]);
    };
    for (u32 uiRound = 0; uiRound < 3; ++uiRound) {
        world.Step(kStepsUpright);
        Upright();
    }

    for (u32 uiRound = 0; uiRound < 2; ++uiRound) {
        {
            const AllocationCounter counter;
            world.Step(kStepsUpright);
            EXPECT_EQ(counter.Blocks(), 0u) << "stacks, round " << uiRound;
        }
        Upright();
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
    world.AddBox({-4, 1.5f, 4});
    world.AddBox({-4.2f, 2.5f, 4.1f});
    world.AddBall({0, 0.5f, 4});
    world.Step(240);

    const AllocationCounter counter;
    world.Step(120);
    EXPECT_EQ(counter.Blocks(), 0u);
    EXPECT_GT(ball.Position().x, -2.0f) << "the ball rolled on";
}

} // namespace
