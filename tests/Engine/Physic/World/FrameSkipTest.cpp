// Bodies that a frame leaves out.

#include "Support/TestPhysics.h"

#include <gtest/gtest.h>

namespace {

/// A body whose distance from the cameras the test decides.
class FarAwayObj final : public TestPhysicObj {
public:
    using TestPhysicObj::TestPhysicObj;

    [[nodiscard]] bool IsFartherFromCameras(float, float) const override { return bFar; }

    bool bFar = false;
};

TEST(FrameSkip, ASleeperFarFromTheCamerasIsNotThereToBeHit)
{
    TestPhysics world;
    for (const bool bFar : {false, true}) {
        FarAwayObj crate({.prims = {{DWShape::Box(BUVector3(1.0f)), 0.0f}}}, BUMatrix::Identity());
        crate.bFar = bFar;
        TestPhysicObj& ball = world.AddBall({0, 2.0f, 0});
        world.Step(60);

        // A static crate sleeps; it holds the ball if it is near, and is left out of the frame if
        // it is far.
        EXPECT_EQ(bool(crate.miGOFlags & kGOFlag_PhysicSkipped), bFar);
        EXPECT_NEAR(ball.Position().y, bFar ? 2.0f - 5.0833f : 1.5f, 0.02f) << bFar;
        world.RemoveAll();
    }
}

} // namespace
