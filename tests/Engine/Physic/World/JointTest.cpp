/*
 * Checks joints by the motion they allow: bodies are joined to each other or to a fixed point,
 * then swung, pulled or twisted, and their angles, speeds and places are compared with values
 * worked out by hand. The limit tests lean on a floating ball with a steady torque and read its
 * angle back as a signed turn about the joint's axis. The last test looks instead at the world's
 * list of joints once a body has gone.
 */
#include "Engine/Physic/Joints/PSConstraintCone.h"
#include "Engine/Physic/Joints/PSConstraintHinge.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"

#include <cmath>

namespace {

/// A ball that neither falls nor sleeps.
TestPhysicObj& AddFloatingBall(TestPhysics& world, const BUMatrix& pose)
{
    TestPhysicObj& ball = world.Add({.prims = {{DWShape::Sphere(0.5f)}}}, pose);
    ball->mPhysicParams.vGravity = kvZero;
    ball->OverrideActivationState(kPSActivationState_AlwaysActive);
    return ball;
}

/// Leans on a body for three seconds.
void ApplyTorque(const TestPhysicObj& body, const BUVector3& vTorque)
{
    for (u32 i = 0; i < 180; ++i) {
        body->mAdditionalTorque = vTorque;
        TestPhysics::Step();
    }
}

float GetAngle(const BUVector3& vFrom, const BUVector3& vTo, const BUVector3& vAxis)
{
    // The cross product along the axis gives the sine and the dot product the cosine, so the angle
    // is signed: from X to Y is +π/2 about Z and −π/2 about −Z. Both vectors should lie across the
    // axis.
    return std::atan2(Dot(Cross(vFrom, vTo), vAxis), Dot(vFrom, vTo));
}

TEST(Joints, APendulumOfLengthOneSwingsInTwoSeconds)
{
    TestPhysics world;
    const BUVector3 vStart{std::sin(0.2f), -std::cos(0.2f), 0};
    const TestPhysicObj& bob = world.AddBall(vStart, 0.25f);
    bob->OverrideActivationState(kPSActivationState_AlwaysActive);
    world.AddJoint<PSConstraintPointToPoint>(bob.GetPhysic(), -vStart);

    std::vector<float> passes;
    for (u32 i = 0; i < 300; ++i) {
        const float fBefore = bob.Position().x;
        world.Step();
        EXPECT_NEAR(Length(bob.Position()), 1.0f, 0.01f);
        // Only passes from right to left count, so there is one per period. With a period of 1.99
        // seconds they come at about 0.5, 2.5 and 4.5, all within the 5 seconds run.
        if (fBefore > 0.0f && bob.Position().x <= 0.0f)
            passes.push_back(static_cast<float>(i) * world.kfStep);
    }
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_NEAR((passes[2] - passes[0]) / 2, kfTwoPi * std::sqrt(0.1f), 0.05f);
}

TEST(Joints, JoinedBodiesShareMomentumAndPassThroughEachOther)
{
    TestPhysics world;
    const TestPhysicObj& puller = AddFloatingBall(world, BUMatrix::Identity());
    const TestPhysicObj& sleeper = world.AddBall({-0.6f, 0, 0}, 0.5f, 3.0f);
    sleeper->mPhysicParams.vGravity = kvZero;
    sleeper->OverrideActivationState(kPSActivationState_Sleeping);
    world.Step();
    // The overlapping balls have just had a step together, so their places are read only now. The
    // later pull spreads a momentum of 1 × 4 over masses 1 + 3, giving both a speed of 1.
    const BUVector3 vHalfWay = (sleeper.Position() - puller.Position()) * 0.5f;
    world.AddJoint<PSConstraintPointToPoint>(puller.GetPhysic(), sleeper.GetPhysic(), vHalfWay,
                                             -vHalfWay);
    puller->mLinearVelocity = {4, 0, 0};
    world.Step(60);
    EXPECT_THAT(sleeper->mLinearVelocity, IsNear({1, 0, 0}, 0.01f));
    EXPECT_THAT(sleeper.Position() - puller.Position(), IsNear(vHalfWay * 2.0f, 0.005f));
}

TEST(Joints, AHingeKeepsItsAxisStopsAtBothLimitsAndLeavesThemFreely)
{
    constexpr float kfLimit = 0.25f * kfPi;
    TestPhysics world;
    for (const bool bUseReferenceFrame0 : {false, true}) {
        const BUMatrix pose =
            BUMatrix::Rotation({1, 2, 3}, 1.0f) * BUMatrix::Translation({5, 6, 7});
        TestPhysicObj& door = AddFloatingBall(world, pose);
        world
            .AddJoint<PSConstraintHinge>(door.GetPhysic(), BUMatrix::Identity(),
                                         bUseReferenceFrame0)
            .SetLimit(-kfLimit, 2.0f * kfLimit);

        for (const float fWay : {1.0f, -1.0f}) {
            ApplyTorque(door, pose.At() * (0.3f * fWay) + pose.Up() * 0.2f);
            // The limits are −45° and 90°. Without reference frame 0 the turns end at 90° and
            // −45°; with it the sense is reversed and they end at 45° and −90°.
            const float fExpected = fWay * kfLimit * ((fWay > 0) != bUseReferenceFrame0 ? 2 : 1);
            EXPECT_NEAR(GetAngle(pose.Right(), door->mTransform.Right(), pose.At()), fExpected,
                        0.05f);
            EXPECT_THAT(door->mTransform.At(), IsNear(pose.At(), 0.01f));
            EXPECT_THAT(door.Position(), IsNear(pose.Trans(), 0.01f));

            // Sent back from the limit at speed 1, the door must keep that speed, so a limit once
            // reached may not hold on to the body.
            door->mAngularVelocity = pose.At() * -fWay;
            world.Step(10);
            EXPECT_NEAR(Dot(door->mAngularVelocity, pose.At()), -fWay, 0.01f);
        }
        door.DestroyBody();
    }
}

TEST(Joints, AConeLimitsEachSwingAndTheTwistToItsOwnSpan)
{
    // The spans repeat the arguments of SetLimit, which bound the turns about Z, Y and X in that
    // order. Each watched vector lies across its axis and so shows the whole turn.
    const struct {
        BUVector3 vAxis, vWatched;
        float fSpan;
    } kCases[] = {{kvAxisZ, kvAxisX, 0.4f}, {kvAxisY, kvAxisX, 0.9f}, {kvAxisX, kvAxisY, 0.6f}};

    TestPhysics world;
    const BUMatrix pose = BUMatrix::Rotation({3, -1, 2}, 2.0f);
    for (const auto& [vAxis, vWatched, fSpan] : kCases) {
        TestPhysicObj& limb = AddFloatingBall(world, pose);
        world.AddJoint<PSConstraintCone>(limb.GetPhysic(), BUMatrix::Identity())
            .SetLimit(0.4f, 0.9f, 0.6f);
        const BUVector3 vWorldAxis = pose.TransformVector(vAxis);
        for (const float fWay : {1.0f, -1.0f}) {
            ApplyTorque(limb, vWorldAxis * (0.3f * fWay));
            EXPECT_NEAR(GetAngle(pose.TransformVector(vWatched),
                                 limb->mTransform.TransformVector(vWatched), vWorldAxis),
                        fWay * fSpan, 0.03f);
        }
        limb.DestroyBody();
    }
}

TEST(Joints, AHingeHoldsABodyThatCannotTurn)
{
    TestPhysics world;
    const TestPhysicObj& block = world.Add(
        {.prims = {{DWShape::Sphere(0.5f)}}, .uiFlags = kPhysicFlag_None}, BUMatrix::Identity());
    world.AddJoint<PSConstraintHinge>(block.GetPhysic(), BUMatrix::Translation({1, 0, 0}), false);
    // Free fall would drop the block 1.25 in this half second. The pivot is one unit to the side,
    // where gravity would swing a body that can turn; this one has to hang still.
    world.Step(30);
    EXPECT_THAT(block.Position(), IsNear(kvZero, 1e-3f));
}

TEST(Joints, ADestroyedBodyTakesItsJointsAndLeavesTheOthersInWalkOrder)
{
    TestPhysics world;
    TestPhysicObj& doomed = world.AddBall(kvZero);
    const TestPhysicObj& kept = world.AddBall({3, 0, 0});
    PSRigidBody* pKept = kept.GetPhysic();
    const auto& joints = gpPhysicMgrPtr->mCollisionWorld.mConstraints;
    ASSERT_TRUE(joints.IsEmpty());
    // The doomed body is first in one joint and second in the next, so either place must lead to
    // the joint's removal.
    world.AddJoint<PSConstraintPointToPoint>(doomed.GetPhysic(), pKept, kvZero, kvZero);
    world.AddJoint<PSConstraintPointToPoint>(pKept, doomed.GetPhysic(), kvZero, kvZero);
    const auto& c = world.AddJoint<PSConstraintPointToPoint>(pKept, kvZero);
    const auto& d = world.AddJoint<PSConstraintPointToPoint>(pKept, kvAxisX);
    doomed.DestroyBody();

    // From the front, each gap filled by the last: [a b c d] -> [d b c] -> [d c].
    ASSERT_EQ(joints.GetCount(), 2u);
    EXPECT_EQ(joints[0], &d);
    EXPECT_EQ(joints[1], &c);
    EXPECT_EQ(pKept->mConstraintReferences.GetCount(), 2u);
}

} // namespace
