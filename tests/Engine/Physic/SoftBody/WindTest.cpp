/*
 * Checks the force and heading that PSWind derives from its parameters, first on winds updated
 * directly and then through the physics API. A wind needs its parameters set before Update works
 * out the current force; the API tests also cover handles, pausing and values that are refused.
 */
#include "API/APIPhysic.h"
#include "Support/TestPhysics.h"

#include <gtest/gtest.h>

TEST(Wind, BlowsAlongItsBaseDirection)
{
    // The force is the stored unit direction times 5, midway between 4 and 6. The heading is the
    // angle from x towards z, from 0 up to a full turn: (3, 0, -4) gives 2 pi - atan(4 / 3).
    // Without any direction the wind falls back to the x axis.
    const struct {
        BUVector3 vGiven, vStored, vForce;
        float fHeading;
    } kCases[] = {
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 5}, kfHalfPi},
        {{3, 0, -4}, {0.6f, 0, -0.8f}, {3, 0, -4}, kfTwoPi - 0.9273f},
        {{-4, 3, 0}, {-0.8f, 0.6f, 0}, {-4, 3, 0}, kfPi},
        {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 0},
        {{0, -2, 0}, {1, 0, 0}, {0, 5, 0}, 0},
    };
    for (const auto& test : kCases) {
        PSWind wind(0);
        wind.SetParams({4, 6, 0, test.vGiven, 0, 0, 10});
        wind.Update(1.0f);
        float fHeading, fForce;
        wind.GetGlobalWindForceXY(fHeading, fForce);
        EXPECT_LT(Distance(wind.mWindParams.Orientation3D, test.vStored), 1e-5f);
        EXPECT_LT(Distance(wind.mCurWindForceNDirection, test.vForce), 1e-4f);
        EXPECT_NEAR(fHeading, test.fHeading, 1e-4f);
        EXPECT_EQ(fForce, 5.0f);
    }
}

TEST(Wind, WandersWithinItsLimitsUntilPaused)
{
    PSWind wind(0);
    // The huge amplitude tests that the heading is still wrapped into one turn.
    wind.SetParams({.ForceMin = 2, .ForceMax = 6, .OrientationXZAmplitude = 1e30f});
    float fLeast = 4.0f, fMost = 4.0f;
    for (u32 i = 0; i < 3000; ++i) {
        wind.Update(0.02f);
        fLeast = BUMin(fLeast, Length(wind.mCurWindForceNDirection));
        fMost = BUMax(fMost, Length(wind.mCurWindForceNDirection));
        ASSERT_TRUE(wind.mfCurWindDirectionXY >= 0.0f && wind.mfCurWindDirectionXY <= kfTwoPi);
    }
    EXPECT_NEAR(fLeast, 2.15f, 0.15f);
    EXPECT_NEAR(fMost, 5.85f, 0.15f);

    const BUVector3 vLast = wind.mCurWindForceNDirection;
    wind.mbPaused = true;
    wind.Update(1.0f);
    EXPECT_EQ(wind.mCurWindForceNDirection, vLast);
}

TEST(Wind, IsSetPausedAndRemovedByTheLogic)
{
    TestPhysics world;
    PSWindMgr& winds = gpPhysicMgrPtr->mWindMgr;
    EXPECT_EQ(gpAPIPhysic->WindCreate({}), 0u);
    EXPECT_EQ(gpAPIPhysic->WindCreate({}), 1u);
    gpAPIPhysic->WindRemove(0);
    // The number of a removed wind is not given out again.
    EXPECT_EQ(gpAPIPhysic->WindCreate({}), 2u);
    gpAPIPhysic->WindPause(1, true);
    gpAPIPhysic->WindParamsSet(1, {.ForceMin = 3.0f});
    gpAPIPhysic->SetGlobalWindParams({.ForceMax = 0.0f});
    // Neither 0 nor NaN is taken over as the maximum, which still reads 1 below.
    gpAPIPhysic->SetGlobalWindParams({.ForceMax = __builtin_nanf("")});
    world.Step();
    EXPECT_EQ(winds.GetWind(1)->mCurWindForceNDirection, kvZero);
    EXPECT_NE(winds.GetWind(2)->mCurWindForceNDirection, kvZero);

    PSWindParams params;
    gpAPIPhysic->GetGlobalWindParams(params);
    EXPECT_EQ(params.ForceMax, 1.0f);
    gpAPIPhysic->WindParamsGet(1, params);
    // Wind 0 is gone, so this must leave the values of wind 1 in place.
    gpAPIPhysic->WindParamsGet(0, params);
    EXPECT_EQ(params.ForceMin, 3.0f);
}
