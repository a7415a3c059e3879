/*
 * Tests the curve functions reached through gpAPICurve with handles to curves and to a resource of
 * another kind. The fixture only fills the disc, and each test that uses it starts its own engine
 * from it. One test reads good curves, the other checks that a handle without samples behind it
 * changes no output and returns zero or null.
 */
#include "API/APICurve.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

namespace {

TEST(CurveTable, KeepsItsOrder)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APICurve), "GetRange GetNodesCount GetSample GetNodeData "
                                            "GetYFromXAbs GetYFromXPercent GetTangentFromXAbs "
                                            "GetSamplesCount");
}

class CurveAPI : public testing::Test {
protected:
    CurveAPI()
    {
        // The curve "ramp" climbs from 1 to 5 and then stays flat, "line" has one slope
        // throughout, "empty" has no samples and "bytes" is not a curve.
        disc.Main()
            .Add(DWCurve("ramp", {{0, 1}, {2, 5}, {4, 5}},
                         {{.uiSampleIndex = 1, .data = DWParamBlock{.uiCRC = 5}}}))
            .Add(DWCurve("line", {{0, 0}, {1, 2}, {2, 4}}))
            .Add(DWCurve("empty", {}))
            .Add(DWBinaryData("bytes", std::vector<u8>(8)));
    }

    DWDisc disc;
};

TEST_F(CurveAPI, ReadsTheSamplesAndClampsWhatLiesPastTheEnds)
{
    const TestEngine engine(disc);
    const APICurve& api = *gpAPICurve;
    const ResourceHandle hRamp = ResourceHandleOf(kCMResourceType_Curve, "ramp");
    // Taken before the calls and compared at the end, so a call that kept a usage of the curve
    // would show.
    const s32 iUsers = RZFromHandle<RZCurve>(hRamp)->miRefCount;

    float fMin = 0, fMax = 0;
    api.GetRange(hRamp, fMin, fMax);
    EXPECT_EQ(fMin, 0.0f);
    EXPECT_EQ(fMax, 4.0f);
    EXPECT_EQ(api.GetSamplesCount(hRamp), 3u);
    EXPECT_EQ(api.GetNodesCount(hRamp), 1u);
    EXPECT_NE(api.GetNodeData(hRamp, 0), nullptr);
    EXPECT_EQ(api.GetNodeData(hRamp, 1), nullptr);

    BUVector2 vSample;
    // An index past the end gives the last sample.
    api.GetSample(hRamp, 99, vSample);
    EXPECT_EQ(vSample, BUVector2(4, 5));
    // An x of 1 is halfway between the samples (0, 1) and (2, 5), which gives 3. An x of -3 takes
    // the first sample's y.
    EXPECT_EQ(api.GetYFromXAbs(hRamp, 1.0f), 3.0f);
    EXPECT_EQ(api.GetYFromXAbs(hRamp, -3.0f), 1.0f);
    // A quarter of the range from 0 to 4 is again x = 1. Fractions of 2 and -1 are held to the
    // ends, 5 and 1.
    EXPECT_EQ(api.GetYFromXPercent(hRamp, 0.25f), 3.0f);
    EXPECT_EQ(api.GetYFromXPercent(hRamp, 2.0f), 5.0f);
    EXPECT_EQ(api.GetYFromXPercent(hRamp, -1.0f), 1.0f);

    BUVector2 vTangent;
    api.GetTangentFromXAbs(ResourceHandleOf(kCMResourceType_Curve, "line"), 0.7f, vTangent);
    // The slope of 2 gives the direction (1, 2), whose length is the square root of 5, so the
    // tangent comes back with length 1.
    EXPECT_THAT(vTangent, IsNear(BUVector2(1, 2) / std::sqrt(5.0f), 1e-5f));

    EXPECT_EQ(RZFromHandle<RZCurve>(hRamp)->miRefCount, iUsers) << "held only during a call";
}

// A curve without samples answers as no curve does, rather than read a sample it lacks.
TEST_F(CurveAPI, WhatIsNoCurveOrHasNoSamplesLeavesTheOutputsAlone)
{
    const TestEngine engine(disc);
    const APICurve& api = *gpAPICurve;
    // The last handle is a good one with its lowest bit flipped, which no longer leads to the
    // curve.
    for (const ResourceHandle hNone :
         {ResourceHandleOf(kCMResourceType_Curve, "empty"),
          ResourceHandleOf(kCMResourceType_BinaryData, "bytes"), kResourceHandleInvalid,
          ResourceHandleOf(kCMResourceType_Curve, "ramp") ^ 0x1}) {
        // No sample on the disc holds a 7, so an output that is written by mistake shows.
        float fMin = 7, fMax = 7;
        api.GetRange(hNone, fMin, fMax);
        EXPECT_EQ(fMin, 7.0f);
        EXPECT_EQ(fMax, 7.0f);
        BUVector2 vSample(7, 7), vTangent(7, 7);
        api.GetSample(hNone, 0, vSample);
        EXPECT_EQ(vSample, BUVector2(7, 7));
        api.GetTangentFromXAbs(hNone, 1.0f, vTangent);
        EXPECT_EQ(vTangent, BUVector2(7, 7));
        EXPECT_EQ(api.GetSamplesCount(hNone), 0u);
        EXPECT_EQ(api.GetNodesCount(hNone), 0u);
        EXPECT_EQ(api.GetNodeData(hNone, 0), nullptr);
        EXPECT_EQ(api.GetYFromXAbs(hNone, 1.0f), 0.0f);
        EXPECT_EQ(api.GetYFromXPercent(hNone, 0.5f), 0.0f);
    }
}

} // namespace
