/*
 * Tests how a single rigid body moves: gravity, impulses, mass, damping, coming to rest, and the
 * modules that run before its collisions. LoneBody loads the body asleep, so a test wakes it,
 * directly or through Float, before it expects a free motion. Step then advances the body in
 * sixtieths of a second, and UpdateFrame carries the result over to the object. Expected values
 * are worked out by hand from the masses and speeds in each test.
 */
#include "LoneBody.h"

#include "API/APIMessages.h"

#include <cmath>

namespace {

class RigidBody : public testing::Test {
    TestEngine mEngine;
};

TEST_F(RigidBody, FallsOnceWokenAndByItsOwnClock)
{
    LoneBody ball({{Ball()}});
    // The body is still asleep, so gravity does not move it in these steps.
    ball.Step(10);
    EXPECT_EQ(ball.body.mGOTransform.Trans(), kvZero);

    // Each step moves by the speed that it ends with: the sum of 1 to 60, times g dt^2.
    ball.body.Wake();
    ball.Step(60);
    EXPECT_THAT(ball.body.mLinearVelocity, IsNear({0, -10, 0}, 1e-3f));
    EXPECT_THAT(ball.body.mGOTransform.Trans(), IsNear({0, -5.0833f, 0}, 1e-3f));

    // At half speed a second of steps counts as half a second, so gravity adds 5 to the 10 reached
    // before.
    ball.Step(60, 0.5f);
    EXPECT_NEAR(ball.body.mLinearVelocity.y, -15.0f, 1e-3f);

    // So near a standstill, forces are dropped.
    ball.body.mAdditionalForce = {1000, 0, 0};
    ball.Step(1, 0.04f);
    EXPECT_THAT(ball.body.mLinearVelocity, IsNear({0, -15, 0}, 1e-3f));
    // The force is dropped and not saved up, or it would act once time runs again.
    EXPECT_EQ(ball.body.mAdditionalForce, kvZero);
}

TEST_F(RigidBody, ATurnedBoxStruckOffCentreGainsTheSpinOfItsOwnAxes)
{
    const BUMatrix pose = BUMatrix::Rotation({1, 2, 3}, 0.9f);
    LoneBody box({{{DWShape::Box({2, 1, 0.5f}), 12.0f}}}, pose);

    // For 12 kg, each moment is the sum of the squares of the two other edges: 5, 17 and 20.
    const BUVector3 vArm{2, 1, 0}, vImpulse{0, 0, 6};
    // The impulse of 6 moves 12 kg at 0.5. Its turning effect is the cross product of arm and
    // impulse, (6, -12, 0), and is divided by the moments about x and y. Both arguments are in the
    // world, so the result must be turned like the box.
    box.body.ApplyWorldImpulse(pose.TransformVector(vImpulse), pose.TransformPoint(vArm));
    EXPECT_THAT(box.body.mLinearVelocity, IsNear(pose.TransformVector({0, 0, 0.5f})));
    EXPECT_THAT(box.body.mAngularVelocity,
                IsNear(pose.TransformVector({6.0f / 5.0f, -12.0f / 17.0f, 0})));

    // Without this flag an impulse off the centre still pushes the body but no longer turns it.
    box.body.RemovePhysicFlags(kPhysicFlag_Rotates);
    box.body.mAngularVelocity = kvZero;
    box.body.ApplyBodyWorldImpulse(vImpulse, vArm);
    EXPECT_EQ(box.body.mAngularVelocity, kvZero);
}

TEST_F(RigidBody, SharesItsMassAmongItsActiveSolids)
{
    DWBodyPrim spare = Ball({0, 9, 0}, 50.0f);
    // Without flags the ball is not active, so its 50 kg do not count. Neither do the 7 kg of the
    // plane, which is no solid: the body weighs 1 + 3.
    spare.uiFlags = kPrimFlag_None;
    LoneBody bar({{Ball(kvZero, 1.0f), Ball({4, 0, 0}, 3.0f), spare, {DWShape::Plane(), 7.0f}}});
    PSRigidBodyGO& body = bar.body;
    EXPECT_EQ(body.mfMass, 4.0f);
    // The centre is the average weighted by mass: (1 * 0 + 3 * 4) / 4 = 3.
    EXPECT_THAT(body.mTransform.Trans(), IsNear({3, 0, 0}));
    // To the balls' own moments come each mass times its squared distance from that centre: 1 * 3
    // * 3 and 3 * 1 * 1.
    EXPECT_NEAR(body.mInertia.m[1][1], 0.2f * 4 + 1 * 9 + 3 * 1, 1e-4f);

    body.DistributeMassOverPrimitives(8.0f);
    // The 8 kg are shared in the old ratio of 1 to 3, which gives 2 and 6. The plane is left as it
    // was.
    EXPECT_EQ(body.mColModel.mpPrims[1].mfCurrentMass, 6.0f);
    EXPECT_EQ(body.mColModel.mpPrims[3].mfCurrentMass, 7.0f);

    body.SetCenterOfMass({0, -1, 0});
    body.SetMass(2.0f);
    // A centre of mass set by hand must survive a change of the mass.
    EXPECT_THAT(body.mTransform.Trans(), IsNear({0, -1, 0}));

    // A mass that is zero, negative or not finite makes the body static. Each round starts from 1
    // kg, so that the change is seen every time.
    for (const float fMass : {0.0f, -1.0f, INFINITY, NAN}) {
        body.SetMass(1.0f);
        EXPECT_FALSE(body.IsStatic());
        body.mLinearVelocity = kvAxisX;
        body.SetMass(fMass);
        EXPECT_TRUE(body.IsStatic()) << fMass;
        EXPECT_EQ(body.mLinearVelocity, kvZero);
        EXPECT_EQ(body.mWorldInverseInertia, BUMatrix3{});
    }
}

TEST_F(RigidBody, DampingTakesItsFractionEachSecond)
{
    // Damping of 0.75 leaves a quarter of the 8 after a second. A value above 1 must stop the
    // body, not turn its speed round.
    for (const auto& [fDamping, fLeft] : {std::pair{0.0f, 8.0f}, {0.75f, 2.0f}, {3.0f, 0.0f}}) {
        LoneBody ball({{Ball()}});
        ball.Float({.fLinearDamping = fDamping, .fAngularDamping = fDamping});
        ball.body.mLinearVelocity = ball.body.mAngularVelocity = {8, 0, 0};
        ball.Step(60);
        EXPECT_THAT(ball.body.mLinearVelocity, IsNear({fLeft, 0, 0}, 1e-3f));
        EXPECT_THAT(ball.body.mAngularVelocity, IsNear({fLeft, 0, 0}, 1e-3f));
    }
}

TEST_F(RigidBody, TurnsAboutItsCentreOfMassAndKeepsItsScale)
{
    const BUMatrix scale = BUMatrix::Scaling({2, 1, 3});
    // The scale of 2 along x puts the centre of mass at 2 in the world, while the object's origin
    // stays at 0.
    LoneBody ball({{Ball({1, 0, 0})}}, scale);
    ball.Float();
    ball.body.mAngularVelocity = {0, kfHalfPi, 0};
    ball.Step(60);
    ball.body.UpdateFrame(1.0f, kfStep);

    BUMatrix expected = scale * BUMatrix::Rotation(kvAxisY, kfHalfPi);
    // The origin lies 2 to the left of the centre of mass, and a quarter turn about y swings it to
    // 2 along z.
    expected.Trans() = {2, 0, 2};
    EXPECT_THAT(ball.obj.mFrame.GetWorldMat(), IsNear(expected, 1e-3f));
}

TEST_F(RigidBody, ItsObjectIsShownBetweenTheLastTwoSteps)
{
    LoneBody ball({{Ball()}});
    ball.Float();
    // At 60 per second the ball moves one unit and turns one radian in a step, so the step count
    // can be read off the pose.
    ball.body.mLinearVelocity = {60, 0, 0};
    ball.body.mAngularVelocity = {0, 60, 0};

    // Far enough for the quaternions to change sign on the way.
    for (float fDone = 0.0f; fDone < 7.0f; ++fDone) {
        ball.Step();
        ball.body.UpdateFrame(0.25f, kfStep);
        // After a step the object is shown a quarter of the way from the previous pose to the new
        // one, not at the new one.
        BUMatrix expected = BUMatrix::Rotation(kvAxisY, fDone + 0.25f);
        expected.Trans().x = fDone + 0.25f;
        EXPECT_THAT(ball.obj.mFrame.GetWorldMat(), IsNear(expected, 1e-3f));
    }

    // A body that was placed is shown where it is now, at 7 after seven steps, without blending
    // from the pose before.
    ball.body.muiFlags |= kPhysicFlag_Placed;
    ball.body.UpdateFrame(0.25f, kfStep);
    EXPECT_NEAR(ball.obj.mFrame.GetWorldMat().Trans().x, 7.0f, 1e-3f);
}

TEST_F(RigidBody, ComesToRestAsItsStateAllows)
{
    // A slow body has to stay slow for two seconds before it may rest. The limit lies between the
    // speeds 0.7 and 0.9. A mass of 0 makes the body static, and it falls asleep, while an always
    // active or disabled body keeps its state.
    const struct {
        float fMass, fSpeed;
        PSActivationState_e from, to;
    } cases[] = {
        {1, 0.7f, kPSActivationState_Active, kPSActivationState_Wait},
        {1, 0.9f, kPSActivationState_Wait, kPSActivationState_Active},
        {0, 0, kPSActivationState_Active, kPSActivationState_Sleeping},
        {1, 0, kPSActivationState_AlwaysActive, kPSActivationState_AlwaysActive},
        {1, 5, kPSActivationState_Disabled, kPSActivationState_Disabled},
    };
    for (const auto& [fMass, fSpeed, from, to] : cases) {
        LoneBody ball({{Ball(kvZero, fMass)}});
        ball.Float();
        // Float wakes the body, so the state under test has to be set after it.
        ball.body.OverrideActivationState(from);
        ball.body.mLinearVelocity = {fSpeed, 0, 0};
        // 119 steps stay just short of two seconds, and the three that follow pass them. Only the
        // waiting body, which is too fast, has changed by the first check.
        ball.Step(119);
        EXPECT_EQ(ball.body.GetActivationState(), from == kPSActivationState_Wait ? to : from);
        ball.Step(3);
        EXPECT_EQ(ball.body.GetActivationState(), to);
    }
}

TEST_F(RigidBody, TellsItsObjectWhileItMovesBelowTheFloor)
{
    LoneBody ball({{Ball()}}, BUMatrix::Translation({0, -1001, 0}));
    u32 uiWarnings = 0;
    ball.obj.onMessage = [&](u32 uiMessage, void*) {
        // The comparison adds 1 for this message and 0 for any other.
        uiWarnings += uiMessage == kMessage_BelowPhysicFloor;
        ball.body.UpdatePrecalcIfNeeded(); // As a ray cast by the handler does.
    };
    ball.Float();
    ball.Step(3);
    // Being below the floor is not enough: a body at rest sends no warning.
    EXPECT_EQ(uiWarnings, 0u);
    ball.body.mLinearVelocity = kvAxisX;
    ball.Step(3);
    // Once it moves, there is one warning in each step.
    EXPECT_EQ(uiWarnings, 3u);
}

/// Writes its letter when it runs.
struct Scribe final : PSModule {
    // The log is kept by reference, so it must exist for as long as the module runs.
    Scribe(std::string& log, char letter)
        : PSModule(kPSModuleType_Wave, 0), mLog(log), mLetter(letter)
    {
    }

    void PreUpdate(float) override
    {
        mLog += mLetter;
        // The letter is written first, so the log shows this module even if the callback changes
        // the list.
        if (onRun)
            onRun();
    }
    void SetParams(const void*) override {}
    void GetParams(void*) override {}
    // Only the phase before the collisions is asked for, which is the one that PreCollisionUpdate
    // runs.
    u32 GetActiveFlags() const override { return 1 << kModulePhase_Pre; }

    std::string& mLog;
    char mLetter;
    std::function<void()> onRun;
};

TEST_F(RigidBody, RunsTheModulesOfItsContextByPriority)
{
    LoneBody ball({{Ball()}});
    PSRigidBodyGO& body = ball.body;
    std::string log;
    const auto Run = [&] {
        body.PreCollisionUpdate(kfStep);
        // Hands over the letters and empties the log, so that each run is seen alone.
        return std::exchange(log, "");
    };

    body.muiContext = 0x1;
    Scribe *pA = new Scribe(log, 'a'), *pB = new Scribe(log, 'b'), *pC = new Scribe(log, 'c');
    for (Scribe* pModule : {pA, pB, pC}) {
        body.AddModule(pModule);
        // A module runs if its context shares a bit with the body's. The body has 0x1, so 0x3 runs
        // and 0x2 does not.
        pModule->SetContext(pModule == pB ? 0x2 : 0x3);
    }
    EXPECT_EQ(Run(), "ac");
    pB->SetContext(0x1);
    // Higher numbers run later, so a moves behind b and c.
    body.ChangeModulePriority(pA, 300);
    EXPECT_EQ(Run(), "bca");

    const u32 uiHandle = pC->muiHandle;
    // The module that would run next is removed and deleted in the middle of the run, so the body
    // must not go on to it from an old position in the list.
    pB->onRun = [&] {
        body.RemoveModule(pC);
        delete pC;
    };
    EXPECT_EQ(Run(), "ba");
    // The handle of a deleted module resolves to null instead of a dangling pointer.
    EXPECT_EQ(PSModule::FromHandle(uiHandle), nullptr);

    // This flag silences the modules while they stay attached to the body.
    body.muiFlags |= kPhysicFlag_ModulesSleep;
    EXPECT_EQ(Run(), "");
}

} // namespace
