/*
 * Runs requests about rigid bodies on a small loaded map: rays against objects, rays through a
 * body's cache, the key test for fast moves, primitive flags, impulses and activation. Bodies are
 * written with DWBody and read back through the engine's loader, so the tests work on loaded data.
 * Each test builds its objects on the stack and reaches the managers through their global
 * pointers, which the fixture's map setup must provide first.
 */
#include "DiscWriter/DWBody.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Support/MathMatchers.h"
#include "Support/TestMaps.h"

namespace {

using Utils = PSRequestUtils;

/// An object with a body that is not in the world.
struct Thing : GOGameObj {
    Thing(const DWBody& source, const BUMatrix& pose)
    {
        // Local and world matrix agree because the object has no parent.
        mFrame.mLocalMat = mFrame.mWorldMat = pose;
        SetPhysic(&body);

        // The stream reads from a view of these bytes, so they need a name that outlives it.
        const DWBytes bytes = source.Chunk().Bytes();
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        float fUnused = 0.0f;
        EXPECT_TRUE(chunk.Read(stream) && body.Load(chunk, stream, fUnused));
        body.FinalizeLoad();
        body.UpdatePrecalcIfNeeded();
    }
    // The body is a member and is destroyed before the base class, so the object must let go of it
    // first.
    ~Thing() override { SetPhysic(nullptr); }

    PSRigidBodyGO body;
};

// The braces build the result directly in the caller's variable. That matters because the
// constructor hands out the address of the body, which a move would leave behind.
Thing Ball(const BUVector3& vPosition, PSPhysicFlags_e uiFlags = kPhysicFlag_Rotates)
{
    return {{.prims = {{DWShape::Sphere(0.5f), 2.0f}}, .uiFlags = uiFlags},
            BUMatrix::Translation(vPosition)};
}

class BodyRequests : public testing::Test {
    TestMaps mEngine{{DWCollisionMap().AddTriangles(Floor(16)).Chunk()}};
};

TEST_F(BodyRequests, AThickRayMeetsAnObjectBeyondItsEnd)
{
    Thing ball = Ball({0, 5, 0});
    // The centre of the ray ends at y = 7, above the ball's top at 5.5. The two touch when the
    // centres are 2 + 0.5 apart, at y = 7.5, which is half of the ray.
    const PSRayIntersectIn in{
        .origin = {0, 8, 0}, .ray = {0, -1, 0}, .fRadius = 2.0f, .uiObjCollisionFlags = 1};
    PSRayIntersectOut out;
    float fK = 1.0f;
    ASSERT_EQ(gpRaycastMgrPtr->TestRayIntersectionVsObj(in, out, &ball, fK),
              kRayIntersectResult_CollisionWithObj);
    EXPECT_NEAR(fK, 0.5f, 1e-4f);
    EXPECT_EQ(out.uiObjHandle, ball.GetHandle());
}

TEST_F(BodyRequests, AnEnvironmentBodyAroundTheRaysStartLeavesTheRecordAlone)
{
    Thing ahead = Ball({0, 3, 0}), around = Ball({0, 5.1f, 0});
    // The body around the start comes second, so it would overwrite the hit on the first one if it
    // counted as a hit at fraction 0.
    PSRigidBodyGO* const bodies[] = {&ahead.body, &around.body};
    const PSRayIntersectIn in{.origin = {0, 5, 0}, .ray = {0, -3, 0}, .uiObjCollisionFlags = 1};
    PSRayIntersectOut out;
    ASSERT_TRUE(gpRaycastMgrPtr->TestRayIntersectionVsEnvPhysics(in, out, bodies));
    EXPECT_EQ(out.uiObjHandle, ahead.GetHandle());
    EXPECT_THAT(out.intersectionPoint, IsNear({0, 3.5f, 0}, 1e-4f));
}

TEST_F(BodyRequests, ACachedRaySeesOnlyWhatIsNearTheBodyOrOnItsWay)
{
    Thing ball = Ball({0, 0.5f, 0});
    const auto HitsFloorAt = [&](float x) {
        PSRayIntersectIn in = EnvRay({x, 1, 0}, {0, -2, 0});
        in.uiIntersectFlag = kIntersectFlag_UseCache;
        PSRayIntersectOut out;
        return gpRaycastMgrPtr->TestRayIntersection(in, out, &ball.body) != 0;
    };
    EXPECT_TRUE(HitsFloorAt(0.1f));
    EXPECT_FALSE(HitsFloorAt(3.5f));

    // It would travel 10, but the bound leaves about 4.
    gpPhysicMgrPtr->mfLastFrameDeltaT = 0.1f;
    ball.body.mLinearVelocity = {20, 0, 0};
    ball.body.mColPrimCache.SetParams({.fFramesToCache = 5.0f, .fMaxCacheRadius = 5.0f});
    EXPECT_TRUE(HitsFloorAt(3.5f));
    EXPECT_FALSE(HitsFloorAt(-3.5f));
    EXPECT_FALSE(HitsFloorAt(6.5f));
}

TEST_F(BodyRequests, TheKeyTestCatchesAMoveThroughTheFloorOrAnEnvironmentBody)
{
    // The ball ends just below the floor, and each call below tests the move from the given height
    // down to there.
    Thing ball = Ball({0.2f, -0.1f, 0.1f});
    ball.body.muiKeyCollisionPrimitiveID = 0;
    const auto FromHeight = [&](float y, bool bSmallThreshold = false) {
        BUVector3 vMove;
        PSRayIntersectOut out;
        return Utils::TestKeyPhysics(&ball.body, bSmallThreshold, true, vMove, out, {0.2f, y, 0.1f},
                                     nullptr);
    };
    EXPECT_EQ(FromHeight(6.0f), kRayIntersectResult_CollisionWithEnv);
    // The move is 0.2 long against a radius of 0.5, so it is skipped unless the small threshold is
    // asked for.
    EXPECT_EQ(FromHeight(0.1f), kRayIntersectResult_NoCollision) << "less than its radius";
    EXPECT_EQ(FromHeight(0.1f, true), kRayIntersectResult_CollisionWithEnv);

    // The path passes about 0.22 from the centre of this ball, and it meets the ball before the
    // floor.
    Thing platform = Ball({0, 3, 0}, kPhysicFlag_EnvPriority);
    auto& envBodies = gpPhysicMgrPtr->mCollisionWorld.mEnvPriorityPhysicsArray;
    envBodies.Init(1, 1);
    envBodies.Append(&platform.body);
    EXPECT_EQ(FromHeight(6.0f), kRayIntersectResult_CollisionWithObj);
    // The array points to a local object, and the last check must see the floor alone.
    envBodies.Clear();

    // With its key primitive switched off, the body has nothing left to test.
    Utils::RemovePrimFlags(&ball, 0, kPrimFlag_Active);
    EXPECT_EQ(FromHeight(6.0f), kRayIntersectResult_NoCollision);
}

TEST_F(BodyRequests, SwitchingAPrimitiveSharesTheMassOutAnew)
{
    Thing dumbbell({.prims = {{DWShape::Sphere(0.5f), 1.0f, BUMatrix::Translation(-kvAxisX)},
                              {DWShape::Sphere(0.5f), 3.0f, BUMatrix::Translation(kvAxisX)}}},
                   BUMatrix::Identity());
    const auto CenterOfMass = [&] {
        // The centre is brought up to date on demand, so this has to come before the read.
        dumbbell.body.UpdatePrecalcIfNeeded();
        return dumbbell.body.mTransform.Trans().x;
    };
    // (1 * -1 + 3 * 1) / 4 = 0.5. Without the second ball the centre moves to -1, yet the total
    // mass stays 4. The return value tells whether a flag changed, so a repeat and an index past
    // the end both give false.
    EXPECT_FLOAT_EQ(CenterOfMass(), 0.5f);
    EXPECT_TRUE(Utils::RemovePrimFlags(&dumbbell, 1, kPrimFlag_Active));
    EXPECT_FALSE(Utils::RemovePrimFlags(&dumbbell, 1, kPrimFlag_Active));
    EXPECT_FALSE(Utils::RemovePrimFlags(&dumbbell, 2, kPrimFlag_Active));
    EXPECT_FLOAT_EQ(CenterOfMass(), -1.0f);
    EXPECT_FLOAT_EQ(Utils::QuickGetMass(&dumbbell.body), 4.0f);

    // Adding a flag to all primitives must keep the ones already set.
    Utils::AddPrimFlags(&dumbbell, 0, kPrimFlag_NotifyEnv);
    Utils::AddPrimFlagsAllPrimitives(&dumbbell, kPrimFlag_Active);
    EXPECT_FLOAT_EQ(CenterOfMass(), 0.5f);
    EXPECT_EQ(dumbbell.body.mColModel.mpInfo[0].muiFlags, kPrimFlag_Active | kPrimFlag_NotifyEnv);
    EXPECT_EQ(dumbbell.body.mColModel.mpInfo[1].muiFlags, kPrimFlag_Active);
}

TEST_F(BodyRequests, ALocalImpulseTurnsWithTheBodyAndOnlyRealMotionWakesIt)
{
    const BUMatrix turn = BUMatrix::Rotation(kvAxisY, 0.5f * kfPi);
    Thing ball({.prims = {{DWShape::Sphere(0.5f), 2.0f}}}, turn);
    PSRigidBodyGO& body = ball.body;

    Utils::QuickSetActivationState(&body, kPSActivationState_Sleeping);
    // Too slow to count as motion, so the body sleeps on.
    Utils::QuickSetLinearVelocity(&body, {0, 0.005f, 0});
    EXPECT_TRUE(body.IsSleeping());

    Utils::QuickApplyImpulse(&ball, &body, &kvAxisX, kImpulseFlag_Local, &kvAxisY,
                             kImpulseFlag_None);
    EXPECT_TRUE(body.IsAwake());
    // A unit impulse on a mass of 2 gives 0.5. The tolerance also has room for the 0.005 set
    // above.
    EXPECT_THAT(body.mLinearVelocity, IsNear(turn.Right() * 0.5f, 0.01f));
    // The point of attack was not flagged as local, so it stays on the world's y axis while the
    // impulse turns. Only the direction of the spin is compared.
    EXPECT_THAT(Normalized(body.mAngularVelocity), IsNear(Cross(kvAxisY, turn.Right()), 1e-4f));

    Utils::QuickSetActivationState(&body, kPSActivationState_Disabled);
    Utils::QuickApplyForce(&body, kvAxisX);
    EXPECT_TRUE(body.IsDisabled());
}

} // namespace
