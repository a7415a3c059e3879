/*
 * Plays a short walking clip through the keyframe reader and checks the root motion that
 * JobMoveByAnim takes from its poses. A Walker reads the keys up to a time, hands the pose to the
 * job and adds up the displacements. The job measures from the bone's last tracked place, so keys,
 * bone states and tracking have to start over together when the clip loops. The last test sets a
 * pose directly, to check turns and angular velocities.
 */
#include "Engine/Animation/ANMoveByAnim.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "PoseFixture.h"
#include "Support/MathMatchers.h"

#include <gtest/gtest.h>

namespace {

constexpr float kfFrame = 0.1f;
constexpr float kfLoop = 1.0f;

/// Bone 1 walks 2 units along x in a loop of a second.
std::vector<u8> WalkingClip()
{
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; i <= 10; ++i) {
        // Eleven poses, 0.1 s apart, take x from 0 to 2; the last lies exactly at the loop's end.
        const float fT = 0.1f * static_cast<float>(i);
        poses.push_back({CMTransforms::Identity(),
                         {{2.0f * fT, 0, 0}, BUQuaternion::Identity(), BUVector3(1.0f)}});
    }
    const DWBytes keys = DWSampledKeyframes(poses, kfFrame);
    return {keys.Span().begin(), keys.Span().end()};
}

/// Plays the clip in loops, as its cue does: the end is reached, then the clip starts over and
/// its tracking with it.
struct Walker {
    void Evaluate(float fTime)
    {
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = kfFrame,
                                   .uiAnimResDataSize = static_cast<u32>(keys.size() - uiOffset),
                                   .pAnimResData = keys.data() + uiOffset,
                                   .uiAnimResDataOffset = uiOffset};
        out.fCurrentTime = fTime;
        ANJobsKF::JobReadKF(&in, out);
        uiOffset += out.uiOffsetChange;

        job.fMoveWeight = fWeight;
        ANJobsKF::JobMoveByAnim(job, &pose.buffer);
        vMoved = vMoved + job.curMove.vLinearDisplacement;
    }
    void Restart()
    {
        // Nothing sets uiMoveBoneId again after this, so the walk relies on Reset leaving it at 1.
        uiOffset = 0;
        for (ANBoneKF& bone : bones)
            bone.Reset();
        job.moveByAnimInfo.Reset();
    }
    void Step(float fDeltaT)
    {
        fTime += fDeltaT;
        // The end is evaluated before the restart so that the rest of the old loop counts. From
        // 0.95 s a step of 0.1 s moves 0.1 units up to 1 s, then 0.1 more from the start to 0.05
        // s.
        if (fTime > kfLoop) {
            Evaluate(kfLoop);
            Restart();
            fTime -= kfLoop;
        }
        Evaluate(fTime);
    }

    std::vector<u8> keys = WalkingClip();
    ANBoneKF bones[2];
    u8 map[2] = {0, 1};
    ANBSphereKF sphere;
    TestPose pose{2};
    ANJobReadKF_OUT out = {.uiBonesMapCount = 2,
                           .pBSphereKF = &sphere,
                           .pCurBoneKF = bones,
                           .puiBonesMap = map,
                           .pBuffer = &pose.buffer};
    ANJobMoveByAnim job = {.moveByAnimInfo = {.uiMoveBoneId = 1}};
    u32 uiOffset = 0;
    float fTime = 0.0f;
    float fWeight = 1.0f;
    BUVector3 vMoved = kvZero;
};

TEST(RootMotion, AClipThatMovesTwoUnitsALoopMovesSixInThree)
{
    for (const float fStep : {1.0f / 60.0f, 0.1f}) {
        Walker walker;
        // Rounded because the quotient may fall just below 180 or 30, and truncating it would lose
        // a step.
        const int iSteps = static_cast<int>(std::lround(3.0f / fStep));
        for (int i = 0; i < iSteps; ++i)
            walker.Step(fStep);
        EXPECT_THAT(walker.vMoved, IsNear({6, 0, 0}, 2e-3f)) << fStep;
    }
}

TEST(RootMotion, WithoutWeightNothingMovesButTheTrackingGoesOn)
{
    Walker walker;
    walker.fWeight = 0.0f;
    walker.Step(0.5f);
    EXPECT_THAT(walker.vMoved, IsNear(kvZero));
    // Tracking follows the bone to x = 1 even at zero weight, so a weight that returns later does
    // not bring the ground already covered as one jump.
    EXPECT_THAT(walker.job.moveByAnimInfo.vTransLastFrame, IsNear({1, 0, 0}, 1e-4f));
    EXPECT_THAT(walker.job.curMove.qAngularDisplacement, IsNear(BUQuaternion::Identity()));
}

TEST(RootMotion, TurnsBecomeDisplacementsAndAngularVelocities)
{
    TestPose pose(2);
    const BUQuaternion qQuarter = BUQuaternion::FromAxisAngle(kvAxisY, kfHalfPi);
    pose.Set(1, {{0, 0, 1}, qQuarter, BUVector3(1.0f)});
    ANJobMoveByAnim job = {.bRotationAnim = true, .moveByAnimInfo = {.uiMoveBoneId = 1}};
    // q and -q are the same orientation, so the turn since then is none and its w may come out as
    // 1 or -1, hence the absolute value below.
    job.moveByAnimInfo.rotLastFrame = qQuarter * -1.0f; // The same turn, the long way round.
    ANJobsKF::JobMoveByAnim(job, &pose.buffer);
    EXPECT_NEAR(BUAbs(job.curMove.qAngularDisplacement.w), 1.0f, 1e-5f) << "no turn since";
    EXPECT_THAT(job.curMove.vLinearDisplacement, IsNear({-1, 0, 0}, 1e-5f))
        << "in the bone's last orientation";

    // A quarter turn in half a second is (π/2) / 0.5 = π radians per second about y.
    EXPECT_THAT(ANAnimationKF::MoveByAnimGetAngularVelocity(qQuarter, 0.5f),
                IsNear({0, kfPi, 0}, 1e-4f));
    // No turn has no axis to normalize, so the result has to be zero rather than a division by
    // zero.
    EXPECT_THAT(ANAnimationKF::MoveByAnimGetAngularVelocity(BUQuaternion::Identity(), 0.5f),
                IsNear(kvZero));
}

} // namespace
