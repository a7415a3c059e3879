/*
 * Feeds hand-made key reads to an ANCamera and checks the message that each read fills. ReadAt
 * builds a read from a time and a set of flags, and a test adds channel keys where it needs them.
 * The camera keeps its keys and blur states from one read to the next, so the order of the calls
 * within a test matters.
 */
#include "Engine/Animation/ANCamera.h"

#include <gtest/gtest.h>

namespace {

ANJobReadKF_OUT ReadAt(float fTime, ANReadOutFlags_e uiReadFlags = {})
{
    ANJobReadKF_OUT out;
    out.fCurrentTime = fTime;
    out.uiReadOutFlags = uiReadFlags;
    return out;
}

TEST(CameraChannels, AHorizontalRightAngleIsAVerticalOneOf73_74Degrees)
{
    ANCamera camera;
    CameraAnimUpdate_MsgData msg;
    EXPECT_FALSE(camera.JobReadKFTerminate(ReadAt(0.0f), msg)) << "nothing keyed yet";
    EXPECT_EQ(camera.GetFOV(0.0f), 0.0f);

    ANJobReadKF_OUT out = ReadAt(0.5f, kANReadOut_FOV | kANReadOut_FocalDistance);
    // Each channel holds two values and then their two times. The focal distance runs from 2 to 4
    // over times 0 to 1, so time 0.5 gives 3.0 and time 0.75 gives 3.5.
    out.pCameraKF[kANCameraChannel_FOV] = {kfHalfPi, kfHalfPi, 0.0f, 1.0f};
    out.pCameraKF[kANCameraChannel_FocalDistance] = {2.0f, 4.0f, 0.0f, 1.0f};
    ASSERT_TRUE(camera.JobReadKFTerminate(out, msg));
    // 73.74° is 2 · atan(0.75 · tan 45°): the tangent of the half angle is scaled, not the angle
    // itself.
    EXPECT_NEAR(BURadToDeg(msg.fFOV), 73.74f, 0.01f);
    EXPECT_FLOAT_EQ(msg.fBokehFocal, 3.0f);
    EXPECT_EQ(msg.fBokehFocusLength, 0.0f) << "never keyed";
    EXPECT_EQ(msg.uiCameraFlags, kANCamera_FOV | kANCamera_FocalDistance);
    EXPECT_NEAR(BURadToDeg(camera.GetFOV(2.0f)), 73.74f, 0.01f);

    // This read carries no flags and no keys, so the values come from the keys that the camera
    // kept.
    ASSERT_TRUE(camera.JobReadKFTerminate(ReadAt(0.75f), msg)) << "once keyed, after every read";
    EXPECT_FLOAT_EQ(msg.fBokehFocal, 3.5f);

    camera.Terminate();
    EXPECT_FALSE(camera.JobReadKFTerminate(ReadAt(0.8f), msg));
}

TEST(CameraChannels, ABlurSwitchChangesOnlyWhenItTurns)
{
    ANCamera camera;
    CameraAnimUpdate_MsgData msg;
    // Both blurs start switched off, so switching them off again must not count as a change.
    camera.JobReadKFTerminate(ReadAt(0.0f, kANReadOut_FarBlurOff | kANReadOut_NearBlurOff), msg);
    EXPECT_EQ(camera.muiCameraFlags & (kANCamera_FarBlurChanged | kANCamera_NearBlurChanged), 0u);

    camera.JobReadKFTerminate(ReadAt(0.1f, kANReadOut_FarBlurOn | kANReadOut_NearBlurOff), msg);
    EXPECT_TRUE(msg.bBokehFarActive);
    camera.JobReadKFTerminate(ReadAt(0.2f, kANReadOut_FarBlurOff | kANReadOut_NearBlurOff), msg);
    EXPECT_FALSE(msg.bBokehFarActive);
    EXPECT_EQ(msg.uiCameraFlags, kANCamera_FarBlurChanged);
}

TEST(CameraChannels, AReadThatCrossesBothSwitchesOfABlurLeavesItOff)
{
    // Keys closer than a frame, a fast play or a jump in time bring both records in one read.
    const struct {
        ANReadOutFlags_e uiOn, uiOff;
        ANCameraFlags_e uiChanged;
        bool CameraAnimUpdate_MsgData::*pActive;
    } kSwitches[] = {
        {kANReadOut_FarBlurOn, kANReadOut_FarBlurOff, kANCamera_FarBlurChanged,
         &CameraAnimUpdate_MsgData::bBokehFarActive},
        {kANReadOut_NearBlurOn, kANReadOut_NearBlurOff, kANCamera_NearBlurChanged,
         &CameraAnimUpdate_MsgData::bBokehNearActive},
    };
    for (const auto& blur : kSwitches) {
        for (const bool bWasOn : {false, true}) {
            ANCamera camera;
            CameraAnimUpdate_MsgData msg;
            if (bWasOn)
                camera.JobReadKFTerminate(ReadAt(0.1f, blur.uiOn), msg);
            ASSERT_TRUE(camera.JobReadKFTerminate(ReadAt(0.2f, blur.uiOn | blur.uiOff), msg));
            EXPECT_FALSE(msg.*blur.pActive) << blur.uiChanged << bWasOn;
            // The change is reported even if the blur was off before the read and is off after it.
            EXPECT_EQ(msg.uiCameraFlags, blur.uiChanged) << bWasOn;
            // The next read brings no switch: the message keeps saying the blur is off.
            camera.JobReadKFTerminate(ReadAt(0.3f, kANReadOut_FOV), msg);
            EXPECT_FALSE(msg.*blur.pActive) << blur.uiChanged << bWasOn;
        }
    }
}

} // namespace
