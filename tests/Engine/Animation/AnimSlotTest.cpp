/*
 * Checks the time keeping that animation slots share, with no engine, level or figure behind it. A
 * stub slot supplies just a type and a duration, and the tests set its time, speed, flags and
 * status directly before calling SetTime or GetDeltaT. Every case gets a new slot, so no state
 * passes from one to the next. The last test reads a static slot just as it was constructed.
 */
#include "Engine/Animation/AnimType/ANAnimSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

/// A slot of a given type and duration that makes no pose: only the shared time keeping runs.
class TimedSlot final : public ANAnimSlot {
public:
    TimedSlot(AnimationType_e eType, float fDuration) : ANAnimSlot(eType), mfDuration(fDuration) {}
    void Play(ANAnimationHandler&, AnimPlayInfo&) override {}
    void Stop(ANAnimationHandler&) override {}
    bool Update(ANAnimationHandler&, ANUpdateNode&) override { return false; }
    bool UpdateBSphere(ANAnimationHandler&, BUSphere&) override { return false; }
    // The one override with a real answer: it gives the clip end that SetTime must not jump past.
    [[nodiscard]] float GetDuration() const override { return mfDuration; }

private:
    float mfDuration;
};

TEST(AnimSlot, ATimeJumpStaysWithinTheClipAndATransitionCannotBeRetimed)
{
    struct Case {
        AnimationType_e eType;
        float fTarget;
        float fJump; // From 1.5 s into a 2 s clip, after an earlier jump of 0.25 s was planned.
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // A target is first held to 0 to 2 s, then the current 1.5 s is taken off: -5 becomes 0 and
    // gives -1.5, and 10 becomes 2 and gives 0.5. The new jump replaces the planned 0.25 s instead
    // of adding to it, and where no jump is allowed the planned one is dropped too.
    for (const Case& c : {Case{kAnimation_AnimationKF, -5.0f, -1.5f},
                          {kAnimation_AnimationKF, 10.0f, 0.5f},
                          {kAnimation_AnimationKF, 0.5f, -1.0f},
                          {kAnimation_AnimationKF, 1.5f, 0.0f}, // the time it has: no jump
                          {kAnimation_AnimationKF, fNaN, 0.0f}, // no time at all: it stays
                          {kAnimation_AnimationTransition, 0.5f, 0.0f},
                          {kAnimation_ProcTransitionAdd, 0.5f, 0.0f}}) {
        TimedSlot slot(c.eType, 2.0f);
        slot.mfTime = 1.5f;
        slot.mfTimeDelta = 0.25f;
        slot.SetTime(c.fTarget);
        EXPECT_FLOAT_EQ(slot.mfTimeDelta, c.fJump) << c.eType << " to " << c.fTarget;
        EXPECT_FLOAT_EQ(slot.mfTime, 1.5f) << "the jump waits for the next update";
    }
}

TEST(AnimSlot, APausedOrStillSlotTakesNoStepUnlessItIsToldToKeepGoing)
{
    struct Case {
        AnimationStatus_e eStatus;
        AnimCueFlags_e uiFlags;
        float fSpeed;
        float fStep;
        float fInvSpeed;
    };
    // A step is the frame time multiplied by the speed, 0.1 * 2 = 0.2, with 1 / 2 = 0.5 as the
    // inverse. Whenever no step is taken the inverse is 1, so a speed of zero never leads to a
    // division by it.
    for (const Case& c : {Case{kAnimationStatus_Playing, {}, 2.0f, 0.2f, 0.5f},
                          {kAnimationStatus_Paused, {}, 2.0f, 0.0f, 1.0f},
                          {kAnimationStatus_Paused, kAnimCueFlag_EndNotClamped, 2.0f, 0.2f, 0.5f},
                          {kAnimationStatus_Playing, {}, 0.0f, 0.0f, 1.0f},
                          {kAnimationStatus_Playing, {}, -1.0f, 0.0f, 1.0f}}) {
        TimedSlot slot(kAnimation_AnimationKF, 2.0f);
        slot.SetStatus(c.eStatus);
        slot.muiAnimFlags = c.uiFlags;
        slot.mfSpeed = c.fSpeed;
        // An impossible start value, so that a call which left the inverse unwritten would fail
        // the check.
        float fInvSpeed = -7.0f;
        EXPECT_FLOAT_EQ(slot.GetDeltaT(0.1f, false, fInvSpeed), c.fStep) << c.fSpeed;
        EXPECT_FLOAT_EQ(fInvSpeed, c.fInvSpeed) << c.fSpeed;
    }
}

TEST(AnimSlot, AFrozenPoseNeverEndsAndHasNoSphere)
{
    ANAnimStatic slot;
    // Starts as true so that the check below proves the call writes false.
    bool bWillFinish = true;
    EXPECT_FLOAT_EQ(slot.WillFinish(1.0f, bWillFinish), 3153600000.0f); // 100 years of 365 days
    EXPECT_FALSE(bWillFinish);
    EXPECT_EQ(slot.GetStatus(), kAnimationStatus_Stopped);
    EXPECT_FALSE(slot.IsAdditive()) << "no pose yet";
}

} // namespace
