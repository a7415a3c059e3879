/*
 * Feeds a trail system made-up motion, one update at a time, and checks which frames it keeps,
 * where they lie and how long they live. Look builds the settings, and Trail owns a bare
 * GRTrailSystem with no object or drawing behind it. Step hands over a time step and a position;
 * the tests then read the frames from the newest back. The last test calls the box calculation for
 * a copied trail directly.
 */
#include "Engine/Graphics/FX/GRTrailSystem.h"

#include "Engine/Resources/RZMotionTrail.h"
#include "Support/MathMatchers.h"

#include <cmath>

namespace {

// Fields not set here stay zero, so there are no flags and no longest distance unless a test adds
// them.
RZMotionTrailData Look(float fSampleFreq, float fDuration = 10.0f, u32 uiInterpolated = 0)
{
    RZMotionTrailData data{};
    data.mfDuration = fDuration;
    data.mfSampleFreq = fSampleFreq;
    data.muiInterpolationSampleCount = uiInterpolated;
    data.mfUVRepeatFrequency = 1.0f;
    return data;
}

/// A one-point trail whose point sits at the object's origin.
struct Trail {
    explicit Trail(u32 uiCapacity)
    {
        system.mLoadingInfo.uiBoneCount = 1;
        system.mLoadingInfo.uiFlags = kMTLoadFlag_Enabled;
        system.mMTFrameBuffer.AllocFrames(uiCapacity);
        system.mpPos.Allocate(uiCapacity);
    }

    void Step(const RZMotionTrailData& data, float fDeltaT, const BUVector3& vAt)
    {
        GRMotionTrailUpdateParams params;
        params.fDeltaT = fDeltaT;
        params.mCurrentGOMatrix = BUMatrix::Translation(vAt);
        params.mSamplingSourceBones[0] = BUMatrix::Identity();
        system.Update(params, data);
        box = params.bBox;
    }

    [[nodiscard]] u32 Alive() const { return system.mMTFrameBuffer.muiNbFramesAlive; }

    /// From the newest, along the older links.
    [[nodiscard]] std::vector<const GRMotionTrailFrame*> Frames() const
    {
        std::vector<const GRMotionTrailFrame*> frames;
        // The walk stops at the first dead frame as well as at a missing link, so the list holds
        // living frames only.
        for (const GRMotionTrailFrame* p = system.mMTFrameBuffer.GetNewest(); p && p->IsAlive();
             p = p->mpPrevious)
            frames.push_back(p);
        return frames;
    }

    GRTrailSystem system;
    BUBox box{};
};

TEST(TrailSampling, AddsAFrameEachSampleIntervalAndKeepsWhatIsLeftOver)
{
    const RZMotionTrailData data = Look(8.0f);
    Trail steady(64);
    std::vector<u32> alive;
    // 1/8 s and 1/32 s are exact in binary, so the sum reaches the interval at exactly every
    // fourth step: updates 4, 8 and 12.
    for (int i = 1; i <= 12; ++i) {
        steady.Step(data, 1.0f / 32, {float(i), 0, 0});
        alive.push_back(steady.Alive());
    }
    EXPECT_THAT(alive, testing::ElementsAre(0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3));

    Trail once(64);
    // 0.3125 s is two and a half intervals of 0.125 s, yet one update adds one frame. The whole
    // intervals go and the half, 0.0625 s, stays.
    once.Step(data, 0.3125f, kvZero);
    EXPECT_EQ(once.Alive(), 1u);
    EXPECT_FLOAT_EQ(once.system.mfCumDeltaT, 0.0625f);
}

TEST(TrailSampling, ASampleRateFinerThanTheClockStillEndsItsUpdate)
{
    // 4e9 samples a second, the most that a package can ask: an interval of 2.5e-10 s, far
    // below the rounding step of a quarter of a second. The step adds one frame and keeps less
    // than an interval.
    const float fFreq = 4294967295.0f;
    const RZMotionTrailData data = Look(fFreq);
    Trail fast(64);
    fast.Step(data, 0.25f, kvZero);
    EXPECT_EQ(fast.Alive(), 1u);
    EXPECT_GE(fast.system.mfCumDeltaT, 0.0f);
    EXPECT_LT(fast.system.mfCumDeltaT, 1.0f / fFreq);
}

TEST(TrailSampling, TheHeadFollowsAndKeepsItsLifeWhileOlderFramesAge)
{
    const RZMotionTrailData data = Look(10.0f, 2.0f);
    Trail trail(64);
    for (int i = 1; i <= 5; ++i)
        trail.Step(data, 0.1f, {float(i), 0, 0});
    // Half an interval adds no frame. It moves the newest one from x = 5 to 5.5 and leaves its
    // life at the full 2 s.
    trail.Step(data, 0.05f, {5.5f, 0, 0});
    const auto frames = trail.Frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_FLOAT_EQ(frames[0]->mfTime, 2.0f);
    EXPECT_THAT(trail.system.GetPos(frames[0])[0], IsNear({5.5f, 0, 0}));
    // Older frames have lost the time since they were made.
    EXPECT_NEAR(frames[4]->mfTime, 2.0f - 0.45f, 1e-5f);
    EXPECT_THAT(trail.system.GetPos(frames[4])[0], IsNear({1, 0, 0}));
    EXPECT_NEAR(trail.system.mfMotionTrailLength, 4.5f, 1e-5f);
    EXPECT_THAT(trail.box, IsNear(BUBox{{3.25f, 0, 0}, {2.25f, 0, 0}}, 1e-5f));
}

TEST(TrailSampling, AFullRingReusesItsOldestFrame)
{
    const RZMotionTrailData data = Look(10.0f);
    Trail trail(3);
    for (int i = 1; i <= 4; ++i)
        trail.Step(data, 0.1f, {float(i), 0, 0});
    EXPECT_EQ(trail.Alive(), 3u);
    const auto frames = trail.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_THAT(trail.system.GetPos(frames[2])[0], IsNear({2, 0, 0}));
}

TEST(TrailSampling, OneInterpolatedFrameFallsHalfwayBetweenTwoSamples)
{
    const RZMotionTrailData data = Look(10.0f, 10.0f, 1);
    Trail trail(64);
    trail.Step(data, 0.1f, {0, 0, 0});
    trail.Step(data, 0.1f, {2, 0, 0});
    const auto frames = trail.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[1]->muiFlags & kMTFrameFlag_Interpolated);
    EXPECT_FALSE(frames[0]->muiFlags & kMTFrameFlag_Interpolated);
    EXPECT_THAT(trail.system.GetPos(frames[1])[0], IsNear({1, 0, 0}));
}

TEST(TrailSampling, ALongTrailLosesTheFramesBeyondItsLongest)
{
    RZMotionTrailData data = Look(10.0f, 4.0f);
    data.mfMaxDistance = 2.5f;
    Trail trail(64);
    for (int i = 1; i <= 6; ++i)
        trail.Step(data, 0.1f, {float(i), 0, 0});
    // With the head at 6, the frames at 5 and 4 lie 1 and 2 units back, and the one at 3 is beyond
    // 2.5 and goes. The last life becomes 0.8 s, where age alone would leave 3.8 s.
    const auto frames = trail.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(trail.Alive(), 3u);
    // Lives follow the distance from the head.
    EXPECT_NEAR(frames[2]->mfTime, (1.0f - 2.0f / 2.5f) * 4.0f, 1e-4f);
    EXPECT_NEAR(trail.system.mfMotionTrailLength, 2.0f, 1e-5f);
}

TEST(TrailSampling, APauseBreaksTheRibbonAtTheNewestFrame)
{
    const RZMotionTrailData data = Look(10.0f);
    Trail trail(64);
    for (int i = 1; i <= 3; ++i)
        trail.Step(data, 0.1f, {float(i), 0, 0});
    trail.system.mbPaused = true;
    // While paused, the head does not follow to x = 9 and no sample is taken; the flag marks where
    // the ribbon is cut.
    trail.Step(data, 0.1f, {9, 0, 0});
    EXPECT_EQ(trail.Alive(), 3u);
    EXPECT_TRUE(trail.system.mMTFrameBuffer.GetNewest()->muiFlags & kMTFrameFlag_Paused);
    EXPECT_THAT(trail.system.GetPos(trail.system.mMTFrameBuffer.GetNewest())[0], IsNear({3, 0, 0}));
}

TEST(TrailSampling, WithoutARepeatLengthTheTextureStaysWhereItWas)
{
    RZMotionTrailData data = Look(10.0f);
    data.mfUVRepeatFrequency = 0.0f;
    Trail trail(64);
    for (int i = 1; i <= 4; ++i)
        trail.Step(data, 0.1f, {float(i), 0, 0});
    for (const GRMotionTrailFrame* pFrame : trail.Frames())
        EXPECT_TRUE(std::isfinite(pFrame->mfVCoordinate));
}

TEST(TrailSampling, ByDistanceAFrameComesOnlyWithEnoughMotion)
{
    RZMotionTrailData data = Look(2.0f);
    data.muiFlags = kMTRezFlag_ByDistance;
    Trail trail(64);
    float fX = 0.0f;
    std::vector<u32> alive;
    // A rate of 2 now means a frame per half unit. The two steps of 0.3 make 0.6 together and
    // still add none, because each update's step is measured on its own.
    for (const float fStep : {0.0f, 0.3f, 0.3f, 0.6f, 0.4f, 0.7f}) {
        fX += fStep;
        trail.Step(data, 0.1f, {fX, 0, 0});
        alive.push_back(trail.Alive());
    }
    // The first update starts the trail; after that only steps beyond half a unit add a frame.
    EXPECT_THAT(alive, testing::ElementsAre(1, 1, 1, 2, 2, 3));
}

TEST(TrailSampling, InterpolatedFramesBendOntoTheCurveOnceAFurtherSampleComes)
{
    const RZMotionTrailData data = Look(10.0f, 10.0f, 1);
    Trail trail(64);
    for (const BUVector3& vAt : {BUVector3{0, 0, 0}, {2, 0, 0}, {4, 2, 0}, {4, 4, 0}})
        trail.Step(data, 0.1f, vAt);
    // Counted from the newest, frame 2 is the sample (4, 2), frame 4 is (2, 0) and frame 3 is
    // interpolated between them. On the straight chord x - y is 2 throughout, so a larger value
    // lies outside the turn.
    const auto frames = trail.Frames();
    ASSERT_EQ(frames.size(), 7u);
    // Between (2, 0) and (4, 2): off the straight chord, on the outside of the turn.
    const BUVector3 vBent = trail.system.GetPos(frames[3])[0];
    EXPECT_TRUE(frames[3]->muiFlags & kMTFrameFlag_Interpolated);
    EXPECT_GT(vBent.x - vBent.y, 2.0f + 0.05f) << vBent;
    EXPECT_GT(vBent.x, 2.0f);
    EXPECT_LT(vBent.x, 4.0f);
}

TEST(TrailCopy, ATurnedCopyKeepsItsBoxTheRightWayOut)
{
    Trail copy(4);
    copy.system.mLoadingInfo.uiFlags |= kMTLoadFlag_Copy;
    // The matrix turns x into y and y into -x. The centre (1, 0, 0) goes to (0, 1, 0), plus 10 in
    // x. The half extents 2 and 1 change places, and the -1 must count as 1 or the box would be
    // inside out.
    copy.system.mTransformMat = BUMatrix(BUMatrix3(kvAxisY, -kvAxisX, kvAxisZ), {10, 0, 0});
    const BUBox parent{{1, 0, 0}, {2, 1, 0.5f}};
    BUBox box;
    copy.system.UpdateClippingBBoxAndMotionTrailLength(box, kvZero, 7.0f, &parent);
    EXPECT_THAT(box, IsNear(BUBox{{10, 1, 0}, {1, 2, 0.5f}}, 1e-5f));
    EXPECT_FLOAT_EQ(copy.system.mfMotionTrailLength, 7.0f);
}

} // namespace
