// Bodies that a frame leaves out.

#include "Support/TestPhysics.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

/// A body whose distance from the cameras the test decides.
class StagedObj final : public GOGameObj {
public:
    StagedObj(const DWBody& source, const BUMatrix& pose)
    {
        miGOFlags |= kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
        mFrame.mLocalMat = mFrame.mWorldMat = pose;
        auto* pBody = new PSRigidBodyGO;
        SetPhysic(pBody);
        const DWBytes bytes = source.Chunk().Bytes();
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        float fDistanceToDeactivate = 0.0f;
        if (!chunk.Read(stream) || !pBody->Load(chunk, stream, fDistanceToDeactivate))
            throw std::runtime_error(BUTakeFailure());
        pBody->FinalizeLoad();
        gpPhysicMgrPtr->Register(pBody, true);
    }
    ~StagedObj() override { RemovePhysic(); }

    [[nodiscard]] bool IsFartherFromCameras(float, float) const override { return bFar; }

    bool bFar = false;
};

TEST(FrameSkip, ASleeperFarFromTheCamerasIsNotThereToBeHit)
{
    TestPhysics world;
    for (const bool bFar : {false, true}) {
        StagedObj crate({.prims = {{DWShape::Box(BUVector3(1.0f)), 0.0f}}}, BUMatrix::Identity());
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
