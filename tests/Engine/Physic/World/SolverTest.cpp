#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/Solver/PSConstraintSolver.h"
#include "Engine/Physic/Solver/PSResolveRow.h"
#include "Engine/Physic/World/PSIslandMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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

TEST(Solver, ItsLanesWorkOutVectorMathsToTheBitAsTheScalarTypesDo)
{
    // Values of every size, with the ones whose sums and products round, vanish or overflow.
    constexpr float kfInf = std::numeric_limits<float>::infinity();
    const float kSpecials[] = {0.0f,  -0.0f,  1.0f,  -1.0f,  1e-45f, -1e-42f, 1e-38f,
                               3e38f, -3e38f, kfInf, -kfInf, 1e-7f,  0.1f,    1e7f};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> exponent(-60, 60), special(0, std::size(kSpecials) - 1);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    const auto next = [&] {
        return random() % 8 == 0 ? kSpecials[special(random)]
                                 : std::ldexp(mantissa(random), exponent(random));
    };
    const auto nextVector = [&] { return BUVector3(next(), next(), next()); };
    const auto bits = [](float f) { return std::bit_cast<u32>(f); };
    const auto sameBits = [&](const BUVector3& expected, PSSolverLanes lanes) {
        const BUVector3 v = FromLanes(lanes);
        return bits(v.x) == bits(expected.x) && bits(v.y) == bits(expected.y) &&
               bits(v.z) == bits(expected.z);
    };

    for (int i = 0; i < 20000; ++i) {
        const BUVector3 a = nextVector(), b = nextVector();
        const BUMatrix3 m{nextVector(), nextVector(), nextVector()};
        ASSERT_EQ(bits(Dot(ToLanes(a), ToLanes(b))), bits(Dot(a, b))) << a << b;
        ASSERT_TRUE(sameBits(Cross(a, b), Cross(ToLanes(a), ToLanes(b)))) << a << b;
        ASSERT_TRUE(sameBits(m.TransformVector(a), TransformVector(ToLanes(m), ToLanes(a))))
            << m << a;
        ASSERT_TRUE(sameBits(a * b.x, ToLanes(a) * Broadcast(b.x))) << a << b;
    }
}

TEST(Solver, ARowInSSE2GivesTheBitsOfThePlainRow)
{
    // Rows and speeds of every size, some that round, vanish or overflow, and rows whose two
    // bodies are one.
    constexpr float kfInf = std::numeric_limits<float>::infinity();
    const float kSpecials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-45f, -1e-42f, 3e38f, -kfInf, 1e-7f};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> exponent(-30, 30), special(0, std::size(kSpecials) - 1);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    const auto next = [&] {
        return random() % 16 == 0 ? kSpecials[special(random)]
                                  : std::ldexp(mantissa(random), exponent(random));
    };
    const auto lanes = [&] { return PSSolverLanes{next(), next(), next(), 0.0f}; };
    const auto bitsOf = [](const auto& value) {
        std::array<u32, sizeof(value) / 4> bits;
        std::memcpy(bits.data(), &value, sizeof(value));
        return bits;
    };

    for (int i = 0; i < 50000; ++i) {
        PSSolverLaneRow row{};
        row.vNormal = lanes();
        row.vRelPos0CrossNormal = lanes();
        row.vRelPos1CrossNormal = lanes();
        row.vAngularComponent0 = lanes();
        row.vAngularComponent1 = lanes();
        row.fInverseMass0 = BUAbs(next());
        row.fInverseMass1 = i % 3 == 0 ? 0.0f : BUAbs(next());
        row.fJacobianDiagInverse = BUAbs(next());
        row.fCFM = i % 2 == 0 ? 0.0f : next();
        row.fRHSImpulse = next();
        row.fLowerLimit = i % 2 == 0 ? 0.0f : -BUAbs(next());
        row.fUpperLimit = i % 5 == 0 ? kfFloatMax : BUAbs(next());
        row.fAppliedImpulse = next();
        row.fFriction = BUAbs(next());
        const float fLoad = i % 7 == 0 ? 0.0f : next();
        const bool bOneBody = i % 10 == 0;
        const bool bFriction = i % 2 == 1;

        PSSolverLaneVelocity bodies[2][2];
        bodies[0][0] = bodies[1][0] = {lanes(), lanes()};
        bodies[0][1] = bodies[1][1] = {lanes(), lanes()};
        PSSolverLaneRow rows[2] = {row, row};
        float fChanges[2];
        for (u32 uiForm = 0; uiForm < 2; ++uiForm) {
            PSSolverLaneVelocity& body0 = bodies[uiForm][0];
            PSSolverLaneVelocity& body1 = bodies[uiForm][bOneBody ? 0 : 1];
            PSSolverLaneRow& r = rows[uiForm];
            if (uiForm == 0) {
                fChanges[0] =
                    bFriction ? PSResolveFrictionRowPlain(r, body0, body1, fLoad, r.fAppliedImpulse)
                              : PSResolveRowPlain(r, body0, body1, r.fRHSImpulse, r.fLowerLimit,
                                                  r.fUpperLimit, r.fAppliedImpulse);
            } else {
                fChanges[1] = bFriction
                                  ? PSResolveFrictionRow(r, body0, body1, fLoad, r.fAppliedImpulse)
                                  : PSResolveRow(r, body0, body1, r.fRHSImpulse, r.fLowerLimit,
                                                 r.fUpperLimit, r.fAppliedImpulse);
            }
        }
        ASSERT_EQ(bitsOf(fChanges[1]), bitsOf(fChanges[0])) << i;
        ASSERT_EQ(bitsOf(rows[1].fAppliedImpulse), bitsOf(rows[0].fAppliedImpulse)) << i;
        ASSERT_EQ(bitsOf(bodies[1]), bitsOf(bodies[0])) << i;
    }
}

TEST(Solver, FourIslandsInLanesGiveTheBitsOfTheirPassesTakenTwoByTwo)
{
    // Islands of random sizes whose rows share bodies, with immovable bodies, zeros of both signs,
    // values that overflow, rows on one body twice, friction without load and contacts without
    // push; each with its own cap, and some so small that they settle after the first pass.
    constexpr float kfInf = std::numeric_limits<float>::infinity();
    const float kSpecials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-45f, 3e38f, -kfInf, 1e-7f};
    std::mt19937 random(23);
    std::uniform_int_distribution<int> exponent(-12, 3), special(0, std::size(kSpecials) - 1);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    float fScale = 1.0f;
    const auto next = [&] {
        return random() % 48 == 0 ? kSpecials[special(random)]
                                  : fScale * std::ldexp(mantissa(random), exponent(random));
    };
    const auto lanes = [&] { return PSSolverLanes{next(), next(), next(), 0.0f}; };
    const auto vector = [&] { return BUVector3(next(), next(), next()); };
    const auto bitsOf = [](const auto& value) {
        std::array<u32, sizeof(value) / 4> bits;
        std::memcpy(bits.data(), &value, sizeof(value));
        return bits;
    };
    const auto makeRow = [&](u16 uiBody0, u16 uiBody1) {
        PSSolverLaneRow row{};
        row.vNormal = lanes();
        row.vRelPos0CrossNormal = lanes();
        row.vRelPos1CrossNormal = lanes();
        row.vAngularComponent0 = uiBody0 == 0 ? PSSolverLanes{} : lanes();
        row.vAngularComponent1 = uiBody1 == 0 ? PSSolverLanes{} : lanes();
        row.fInverseMass0 = uiBody0 == 0 ? 0.0f : BUAbs(next());
        row.fInverseMass1 = uiBody1 == 0 || random() % 4 == 0 ? 0.0f : BUAbs(next());
        row.fJacobianDiagInverse = BUAbs(next());
        row.fCFM = random() % 4 == 0 ? next() : 0.0f;
        row.fRHSImpulse = next();
        row.fRHSPenetration = random() % 3 == 0 ? (random() % 2 ? 0.0f : -0.0f) : next();
        row.fLowerLimit = random() % 2 ? 0.0f : -BUAbs(next());
        row.fUpperLimit = random() % 3 ? kfFloatMax : BUAbs(next());
        row.fAppliedImpulse = next();
        row.fAppliedPushImpulse = random() % 2 ? 0.0f : next();
        row.fFriction = BUAbs(next());
        row.uiBody0 = uiBody0;
        row.uiBody1 = uiBody1;
        return row;
    };
    const auto makeGroup = [&](PSConstraintSolver::Group& group) {
        fScale = random() % 4 == 0 ? 1e-7f : 1.0f;
        const u32 uiNbBodies = 1 + random() % 8;
        for (u32 b = 0; b < uiNbBodies; ++b)
            group.mpSolverBodies.Append(
                {.mDeltaVelocity = {vector(), vector()}, .mPushVelocity = {vector(), vector()}});
        const u32 uiNbRows = random() % 8 == 0 ? 0 : 1 + random() % 14;
        for (u32 j = 0; j < uiNbRows; ++j) {
            const u16 uiBody0 = static_cast<u16>(random() % uiNbBodies);
            const bool bOneBody = random() % 40 == 0;
            // Another body unless the row is meant to name one twice (or the island has one),
            // so that most quads of rows reach the lanes before a row on one body ends them.
            const u16 uiBody1 =
                bOneBody || uiNbBodies == 1
                    ? uiBody0
                    : static_cast<u16>((uiBody0 + 1 + random() % (uiNbBodies - 1)) % uiNbBodies);
            group.mpLaneContacts.Append(makeRow(uiBody0, uiBody1));
            group.mpLaneFrictions.Append(makeRow(uiBody0, uiBody1));
        }
        group.muiNbContactPoints = random() % 7;
    };

    for (int iTrial = 0; iTrial < 3000; ++iTrial) {
        PSConstraintSolver::Group made[4];
        for (PSConstraintSolver::Group& group : made)
            makeGroup(group);
        PSConstraintSolver::Group solved[3][4];
        for (u32 uiForm = 0; uiForm < 3; ++uiForm) {
            PSConstraintSolver solver;
            solver.mbFourWide = uiForm > 0;
            solver.mbFourWidePlain = uiForm == 2;
            PSConstraintSolver::Group* groups[4];
            for (u32 k = 0; k < 4; ++k) {
                solved[uiForm][k] = made[k];
                groups[k] = &solved[uiForm][k];
            }
            solver.IterateOnGroups(groups);
        }
        for (u32 uiForm = 1; uiForm < 3; ++uiForm) {
            for (u32 k = 0; k < 4; ++k) {
                const PSConstraintSolver::Group& expected = solved[0][k];
                const PSConstraintSolver::Group& got = solved[uiForm][k];
                for (u32 b = 0; b < expected.mpSolverBodies.GetCount(); ++b) {
                    const PSSolverBody& e = expected.mpSolverBodies[b];
                    const PSSolverBody& g = got.mpSolverBodies[b];
                    ASSERT_EQ(bitsOf(g.mDeltaVelocity), bitsOf(e.mDeltaVelocity))
                        << iTrial << " form " << uiForm << " island " << k << " body " << b;
                    ASSERT_EQ(bitsOf(g.mPushVelocity), bitsOf(e.mPushVelocity))
                        << iTrial << " form " << uiForm << " island " << k << " body " << b;
                }
                for (u32 j = 0; j < expected.mpLaneContacts.GetCount(); ++j) {
                    const auto impulses = [&](const PSConstraintSolver::Group& group) {
                        return std::array{group.mpLaneContacts[j].fAppliedImpulse,
                                          group.mpLaneContacts[j].fAppliedPushImpulse,
                                          group.mpLaneFrictions[j].fAppliedImpulse};
                    };
                    ASSERT_EQ(bitsOf(impulses(got)), bitsOf(impulses(expected)))
                        << iTrial << " form " << uiForm << " island " << k << " row " << j;
                }
            }
        }
    }
}

} // namespace
