#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/World/PSIslandMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"

#include <cmath>
#include <vector>

namespace {

/// Bodies of a world that is never stepped, whose rows one solver makes and solves by hand.
class SolverRig : public TestPhysics {
public:
    ~SolverRig() { Clear(); }

    void Clear()
    {
        for (PSManifold* pManifold : mManifolds)
            gpPhysicMgrPtr->mpManifoldMgr->ReleaseManifold(pManifold);
        mManifolds.clear();
        RemoveAll();
    }

    /// A ball without gravity, at full speed in time, as a step would leave it for the solver.
    TestPhysicObj& AddMovingBall(const BUVector3& vPosition, float fMass, const BUVector3& vSpeed)
    {
        TestPhysicObj& ball = AddBall(vPosition, 0.5f, fMass);
        ball->mLinearVelocity = vSpeed;
        ball->mfRBCurrentFrameTimeScale = 1.0f;
        return ball;
    }

    /// One touching point, without friction or bounce, at which body 0 is pushed along the normal.
    void Touch(const TestPhysicObj& body0, const TestPhysicObj& body1, const BUVector3& vNormal,
               const BUVector3& vPointOn1)
    {
        PSManifold* pManifold =
            gpPhysicMgrPtr->mpManifoldMgr->GetNewManifold(body0.GetPhysic(), body1.GetPhysic());
        mManifolds.push_back(pManifold);
        ASSERT_TRUE(pManifold->AddContactPoint(vNormal, vPointOn1, 0.0f, false, 0, 0));
        pManifold->mpContactPoints[0]->mfCombinedFriction = 0.0f;
        pManifold->mpContactPoints[0]->mfCombinedRestitution = 0.0f;
    }

    void Solve(std::span<PSConstraint* const> joints = {})
    {
        std::vector<PSSortedManifold> sorted;
        for (PSManifold* pManifold : mManifolds)
            sorted.push_back({pManifold, 0});
        PSConstraintSolver solver;
        solver.SolveGroup(sorted, joints, kfStep, true);
        solver.Flush();
    }

private:
    std::vector<PSManifold*> mManifolds;
};

TEST(Solver, AContactsCapIsRaisedByTheHeaviestBodyThatAStaticOneMeetsFirst)
{
    // A light ball flies up into the underside of a static slab at a speed that its own cap (50
    // times its mass) cannot stop. A heavy ball in the same island rests on the slab; where the
    // slab is the first body of that contact, the slab takes the heavy ball's cap and lends it to
    // the light ball's contact, which then stops it dead.
    enum class Heavy { Absent, SlabFirst, BallFirst };
    const struct {
        Heavy heavy;
        float fSpeedAfter;
    } kCases[] = {{Heavy::Absent, 80.0f - 50.0f},
                  {Heavy::SlabFirst, 0.0f},
                  {Heavy::BallFirst, 80.0f - 50.0f}};

    SolverRig rig;
    for (const auto& [heavy, fSpeedAfter] : kCases) {
        rig.Clear();
        const TestPhysicObj& slab = rig.AddBox(kvZero, BUVector3(0.5f), 0.0f);
        const TestPhysicObj& light = rig.AddMovingBall({0, -1, 0}, 1.0f, {0, 80, 0});
        rig.Touch(light, slab, {0, -1, 0}, {0, -0.5f, 0});
        const TestPhysicObj& weight = rig.AddMovingBall({0, 1, 0}, 100.0f, kvZero);
        if (heavy == Heavy::SlabFirst)
            rig.Touch(slab, weight, {0, -1, 0}, {0, 0.5f, 0});
        else if (heavy == Heavy::BallFirst)
            rig.Touch(weight, slab, {0, 1, 0}, {0, 0.5f, 0});

        rig.Solve();
        EXPECT_NEAR(light->mLinearVelocity.y, fSpeedAfter, 1e-4f) << static_cast<int>(heavy);
        EXPECT_THAT(weight->mLinearVelocity, IsNear(kvZero, 1e-6f));
    }
}

TEST(Solver, AJointWeighsABodyThatDoesNotYieldAsThoughItCouldTurn)
{
    // A ball hangs by its centre from a point one unit above the centre of a body that no joint
    // or contact may move, whose inverse inertia is 10 about every axis. Across the arm, the
    // joint takes the still body's turn into its response: 1 + 1² × 10 = 11 where the ball alone
    // gives 1. So each of the ten passes that a group with a joint is allowed removes only 1/11
    // of the ball's remaining speed across the arm; along the arm it stops at the first pass.
    SolverRig rig;
    TestPhysicObj& post = rig.AddBall(kvZero);
    post->muiFlags |= kPhysicFlags_Immovable;
    post->mWorldInverseInertia = BUMatrix3::Diagonal(BUVector3(10.0f));
    post->mfRBCurrentFrameTimeScale = 1.0f;
    const TestPhysicObj& ball = rig.AddMovingBall({0, 1, 0}, 1.0f, {1, 1, 0});
    PSConstraintPointToPoint joint(ball.GetPhysic(), post.GetPhysic(), kvZero, {0, 1, 0});
    PSConstraint* const joints[] = {&joint};

    rig.Solve(joints);
    EXPECT_THAT(ball->mLinearVelocity, IsNear({std::pow(10.0f / 11.0f, 10.0f), 0, 0}, 1e-5f));
    EXPECT_THAT(ball->mAngularVelocity, IsNear(kvZero, 1e-6f));
    EXPECT_THAT(post->mLinearVelocity, IsNear(kvZero, 1e-6f));
    EXPECT_THAT(post->mAngularVelocity, IsNear(kvZero, 1e-6f));
}

} // namespace
