/*
 * Tests update delays that grow with distance and an opacity that fades with it. The delay tests
 * need no engine, while the fade test starts one and sets the frame number and time step by hand.
 */
#include "Engine/GEUpdateFrequencyData.h"

#include "Engine/DistanceFadeTransitionInfo.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

TEST(UpdateFrequency, DelaysFollowTheDistanceWithinOneSharedSpread)
{
    GEUpdateFrequencyData data;
    data.params.visible = {10, 0.5f, 50, 1, 100, 2, 0};
    data.params.hidden = {0, 4, 0, 0, 100, 4, 0}; // Flat, once its middle point is filled in.
    data.Validate();
    EXPECT_EQ(data.params.hidden.fMinDistToPauseUpdate, FLT_MAX);

    // Delays run in straight lines between three points: 30 lies halfway from 10 to 50, so its
    // delay is halfway from 0.5 to 1. Past either end the delay stays that of the end.
    for (const auto& [fDistance, fDelay] :
         {std::pair{0.0f, 0.5f}, {10, 0.5f}, {30, 0.75f}, {75, 1.5f}, {100, 2}, {500, 2}}) {
        data.Reset(fDistance, true);
        // The hidden delay is 4 at each distance, so dividing by 4 yields the spread that Reset
        // applied to both delays.
        const float fSpread = data.fHiddenDelay / 4.0f;
        EXPECT_NEAR(fSpread, 1.0f, 0.1001f);
        EXPECT_NEAR(data.fVisibleDelay, fDelay * fSpread, 1e-5f) << fDistance;
    }
}

TEST(UpdateFrequency, WithoutDelaysAResetComputesNothing)
{
    GEUpdateFrequencyData data;
    data.Reset(20.0f, true);
    data.SetInitDelays(1.0f, 2.0f, 3.0f);
    data.fAccumulated = 5.0f;
    data.Reset(40.0f, false);
    EXPECT_EQ(data.uiFlags, 0u);
    EXPECT_EQ(data.fAccumulated, 0.0f);
    EXPECT_EQ(data.fResetDistance, 3.0f);
}

TEST(DistanceFade, StepsOnceAFrameAndMakesUpForFramesUnseen)
{
    TestEngine engine;
    gpGraphicsMgrPtr->mfInvFadeDistTransitionTime = 1.0f;
    gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta = 0.1f;
    GRCamera camera;
    camera.muiLightingIdx = 0;
    DistanceFadeTransitionInfo fade;

    gpEngineMgrPtr->muiFrameCount = 5;
    EXPECT_FLOAT_EQ(fade.GetDistanceOpacity(&camera, 1.0f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(fade.GetDistanceOpacity(&camera, 1.0f, 2.0f), 128 / 255.0f);
    // One frame moves the opacity by 0.1, and the 54 frames up to number 60 are made up at once,
    // stopping at 1.
    gpEngineMgrPtr->muiFrameCount = 6;
    EXPECT_NEAR(fade.GetDistanceOpacity(&camera, 3.0f, 2.0f), 0.4f, 0.01f);
    gpEngineMgrPtr->muiFrameCount = 60;
    EXPECT_EQ(fade.GetDistanceOpacity(&camera, 1.0f, 2.0f), 1.0f);
}
