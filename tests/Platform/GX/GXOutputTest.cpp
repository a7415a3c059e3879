#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"

#include "Platform/GX/GXInspect.h"
#include "Platform/GX/GXMemoryWatch.h"

namespace {

class GXOutput : public testing::Test, protected TestGPU {
protected:
    static constexpr float kNear = 1, kFar = 101;

    static void UsePerspective()
    {
        const float fDepth = kFar - kNear;
        const float projection[4][4] = {
            {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -kNear / fDepth, -kNear * kFar / fDepth}};
        GXSetProjection(projection, GX_PERSPECTIVE);
    }

    static void DrawWall(float fDistance, GXColor color)
    {
        DrawQuad({-fDistance, -fDistance, 2 * fDistance, 2 * fDistance, -fDistance}, color);
    }
};

TEST_F(GXOutput, BlendsAndMasks)
{
    const auto draw = [](GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination) {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
        DrawQuad({}, {100, 200, 40, 0});
        GXSetBlendMode(mode, source, destination, GX_LO_NOOP);
        DrawQuad({}, {200, 100, 0, 51});
        return PixelAt(5, 5);
    };
    EXPECT_THAT(draw(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO), IsRGB(200, 100, 0));
    EXPECT_THAT(draw(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA), IsRGB(120, 180, 32));
    EXPECT_THAT(draw(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE), IsRGB(140, 220, 40));
    EXPECT_THAT(draw(GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO), IsRGB(0, 100, 40));
    EXPECT_THAT(draw(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA), IsRGB(200, 100, 0));

    // The constant is stored, while the pixel's own alpha blends.
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetDstAlpha(true, 0xC3);
    const GXColor blended = draw(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    EXPECT_THAT(blended, IsColorNear(GXColor{120, 180, 32, 0xC3}, 3));

    GXSetDstAlpha(false, 0);
    GXSetColorUpdate(false);
    DrawQuad({}, kWhite);
    EXPECT_EQ(PixelAt(5, 5), (GXColor{blended.r, blended.g, blended.b, 255}));
    GXSetColorUpdate(true);
    GXSetAlphaUpdate(false);
    EXPECT_EQ(draw(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO), (GXColor{203, 101, 0, 255}));
}

TEST_F(GXOutput, TheViewportPlacesAndTheScissorCuts)
{
    GXSetViewport(100, 50, 320, 240, 0, 1);
    GXSetScissor(0, 60, 640, 480);
    DrawQuad({-100, 0, 140, 40});
    const GXImage picture = GXReadFrameBuffer();
    EXPECT_EQ(std::ranges::count(picture.pixels, kWhite), 20 * 10);
    EXPECT_EQ(picture.At(100, 60), kWhite);
    EXPECT_EQ(picture.At(119, 69), kWhite);
}

TEST_F(GXOutput, DepthFollowsTheViewportsRange)
{
    const auto depthOf = [&](float fZ) {
        CopyToDisplay();
        DrawQuad({.fZ = fZ});
        return GXReadDepth(5, 5) / double(0xFFFFFF);
    };
    EXPECT_NEAR(depthOf(-0.25f), 0.25, 1e-6);
    GXSetViewport(0, 0, 640, 480, 0.5f, 0.75f);
    EXPECT_NEAR(depthOf(-0.5f), 0.625, 1e-6);
    EXPECT_EQ(depthOf(0.1f), 1); // Nearer than the near plane.
    GXSetViewport(0, 0, 640, 480, -0.0001f, 0.9999f);
    EXPECT_NEAR(depthOf(-0.25f), 0.2499, 1e-6);

    GXSetViewport(0, 0, 640, 480, 0, 1);
    DrawQuad({.fZ = -0.25f}, kRed);
    EXPECT_EQ(PixelAt(5, 5), kWhite); // The biased quad is in front.
}

TEST_F(GXOutput, ADomeShowsThroughAClearingQuadAndBehindAllElse)
{
    GXSetZMode(true, GX_ALWAYS, true);
    GXSetClipMode(GX_CLIP_DISABLE);
    DrawQuad({.fZ = -0.99999994f}, kBlack);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetZMode(true, GX_LEQUAL, true);
    DrawQuad({0, 0, 10, 10, -0.999f}, kRed);

    GXSetZScaleOffset(0, 1);
    DrawQuad({.fZ = -0.1f}, kBlue);
    EXPECT_EQ(PixelAt(5, 5), kRed);
    EXPECT_EQ(PixelAt(300, 300), kBlue);
}

TEST_F(GXOutput, ADrawWhoseComparisonIsOffOrAlwaysPassesStillUpdatesDepthIfAsked)
{
    // Over a wall at middle depth, far quads drawn with each mode; a quad between the two, drawn
    // after them with the comparison on, shows only where the far quad wrote its depth.
    struct Case {
        bool bTest;
        GXCompare compare;
        bool bWrite;
    };
    constexpr Case kCases[] = {{false, GX_LEQUAL, true},
                               {false, GX_LEQUAL, false},
                               {true, GX_ALWAYS, true},
                               {true, GX_ALWAYS, false}};
    DrawQuad({.fZ = -0.5f}, kWhite);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        GXSetZMode(kCases[i].bTest, kCases[i].compare, kCases[i].bWrite);
        DrawQuad({20.0f * i, 0, 10, 10, -0.8f}, kRed);
    }
    GXSetZMode(true, GX_LEQUAL, true);
    DrawQuad({.fZ = -0.65f}, kBlue);
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(PixelAt(20 * i + 5, 5), kCases[i].bWrite ? kBlue : kRed) << i;
}

TEST_F(GXOutput, AProgramUnusedForAMinuteIsForgottenWhileTheOneInUseStays)
{
    // An alpha test on and off make two programs; the testing one goes unused for over a minute of
    // frames, while the other is in use all along without being looked up again.
    const auto useAlphaTest = [](bool bOn) {
        GXSetAlphaCompare(bOn ? GX_GEQUAL : GX_ALWAYS, 128, GX_AOP_AND, GX_ALWAYS, 0);
    };
    const u64 uiBefore = GXGetCounters().uiShadersCompiled;
    useAlphaTest(true);
    DrawQuad({}, kRed);
    CopyToDisplay();
    useAlphaTest(false);
    DrawQuad({}, kRed);
    CopyToDisplay();
    const u64 uiCompiled = GXGetCounters().uiShadersCompiled;
    ASSERT_EQ(uiCompiled, uiBefore + 2);
    for (u32 i = 0; i < GXAge::kForgottenFrames + 2 * GXAge::kSweepInterval; ++i) {
        if (i % 100 == 0)
            DrawQuad({}, kRed);
        CopyToDisplay();
    }
    DrawQuad({}, kRed);
    CopyToDisplay();
    EXPECT_EQ(GXGetCounters().uiShadersCompiled, uiCompiled);
    useAlphaTest(true);
    DrawQuad({}, kRed);
    CopyToDisplay();
    EXPECT_EQ(GXGetCounters().uiShadersCompiled, uiCompiled + 1);
}

TEST_F(GXOutput, APixelThatFailsTheAlphaTestLeavesNoTrace)
{
    GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
    DrawQuad({0, 0, 1, 1}, {255, 0, 0, 127});
    DrawQuad({1, 0, 1, 1}, {255, 0, 0, 128});
    DrawQuad({.fZ = -0.5f}, kGreen);
    EXPECT_EQ(PixelAt(0, 0), kGreen);
    EXPECT_EQ(PixelAt(1, 0), kRed);
}

TEST_F(GXOutput, FogGrowsLinearlyWithDistance)
{
    UsePerspective();
    GXSetFog(GX_FOG_PERSP_LIN, 20, 60, kNear, kFar, {0, 0, 200, 0});
    for (const auto& [fDistance, iFog] : {std::pair{90.0f, 200}, {50, 150}, {30, 50}, {10, 0}}) {
        DrawWall(fDistance, {200, 0, 0, 255});
        EXPECT_THAT(PixelAt(500, 100), IsRGB(200 - iFog, 0, iFog)) << fDistance;
    }
}

/// How depth of field finds each pixel's blur.
TEST_F(GXOutput, FogTakesItsDistanceFromADepthTexture)
{
    u8* const pDepth = Reserve(320 * 240 * 4);
    UsePerspective();
    DrawWall(50, kRed);
    const u32 uiDepth = GXReadDepth(5, 5);
    GXSetTexCopySrc(0, 0, 640, 480);
    GXSetTexCopyDst(320, 240, GX_TF_Z24X8, true);
    GXCopyTex(pDepth, true);

    LoadTexture(GX_TEXMAP0, pDepth, 320, 240, GX_TF_Z24X8);
    ShowTexture();
    SetStage(0, {}, {});
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    GXSetFog(GX_FOG_PERSP_LIN, 20, 60, kNear, kFar, {200, 200, 200, 200});
    DrawWall(2, kRed);
    EXPECT_THAT(PixelAt(5, 5), IsRGB(150, 150, 150));
    EXPECT_NEAR(GXReadDepth(5, 5), uiDepth, 1);
}

TEST_F(GXOutput, ADisplayCopyWhoseSourceRunsPastTheEdgeClearsAllOfTheFrameBuffer)
{
    // The source of 528 lines, as the sample's is, reaches 48 past the bottom.
    GXSetDispCopySrc(0, 0, kGXFrameWidth, 528);
    GXSetCopyClear(kGreen, 0x123456);
    for (int iFrame = 0; iFrame < 2; ++iFrame) {
        DrawQuad({0, 0, 640, 480, -0.5f}, kRed);
        CopyToDisplay();
        for (const auto& [x, y] :
             {std::pair{0u, 0u}, {639u, 0u}, {320u, 240u}, {0u, 479u}, {639u, 479u}}) {
            EXPECT_EQ(PixelAt(x, y), kGreen) << x << ", " << y;
            EXPECT_EQ(GXReadDepth(x, y), 0x123456u) << x << ", " << y;
        }
    }
}

/// Pixels at the corners and the middle of the rectangle (100, 50, 20, 10), and just outside each
/// of its edges and far from it.
struct RectanglePoint {
    u32 uiX, uiY;
    bool bInside;
};
constexpr RectanglePoint kAroundTheRectangle[] = {
    {100, 50, true},  {119, 59, true},  {110, 55, true},  {99, 50, false},
    {120, 59, false}, {100, 49, false}, {100, 60, false}, {5, 5, false}};

TEST_F(GXOutput, AClearOfDepthLeavesColourAndAlpha)
{
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    DrawQuad({0, 0, 640, 480, -0.5f}, {200, 100, 40, 128});
    // As the frame buffer keeps six bits of each.
    const GXImage drawn = GXReadFrameBuffer();
    ASSERT_EQ(drawn.At(5, 5), (GXColor{203, 101, 40, 130}));
    const u32 uiDrawnDepth = GXReadDepth(5, 5);
    GXSetCopyClear(kGreen, 0x123456);
    GXClearDepth(100, 50, 20, 10);

    EXPECT_EQ(GXReadFrameBuffer(), drawn);
    for (const auto& [uiX, uiY, bInside] : kAroundTheRectangle) {
        EXPECT_EQ(GXReadDepth(uiX, uiY), bInside ? 0x123456u : uiDrawnDepth) << uiX << ", " << uiY;
    }

    // What is drawn next is tested against the depth as cleared, nearer than the quad's.
    DrawQuad({100, 50, 1, 1, -0.3f}, kRed);
    DrawQuad({0, 0, 1, 1, -0.3f}, kRed);
    EXPECT_EQ(PixelAt(100, 50), drawn.At(100, 50));
    EXPECT_EQ(PixelAt(0, 0), kRed);
}

TEST_F(GXOutput, AFillGivesItsRectangleItsColourAlphaAndDepthAlone)
{
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    DrawQuad({0, 0, 640, 480, -0.5f}, {200, 100, 40, 128});
    const GXImage drawn = GXReadFrameBuffer();
    const u32 uiDrawnDepth = GXReadDepth(5, 5);
    // Bytes that six bits keep as they are, and a copy-clear that the fill does not take.
    constexpr GXColor kFill = {0, 255, 255, 0};
    GXSetCopyClear(kGreen, 0x654321);
    GXFillFrame(100, 50, 20, 10, kFill, 0x123456);

    const GXImage filled = GXReadFrameBuffer();
    for (const auto& [uiX, uiY, bInside] : kAroundTheRectangle) {
        EXPECT_EQ(filled.At(uiX, uiY), bInside ? kFill : drawn.At(uiX, uiY)) << uiX << ", " << uiY;
        EXPECT_EQ(GXReadDepth(uiX, uiY), bInside ? 0x123456u : uiDrawnDepth) << uiX << ", " << uiY;
    }

    // The draws after it find the state as it was, and the depth as filled.
    DrawQuad({100, 50, 1, 1, -0.3f}, kRed);
    DrawQuad({0, 0, 1, 1, -0.3f}, kRed);
    EXPECT_EQ(PixelAt(100, 50), kFill);
    EXPECT_EQ(PixelAt(0, 0), kRed);
}

TEST_F(GXOutput, ACopyInFullColourHandsOnEachPixelsBytesInItsPlace)
{
    // Over all of the destination or only an area of it, at any size and offset of the source.
    // Every row and column of the picture differs, so a copy a row or a column off shows.
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    const auto paint = [] {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
        for (u32 y = 0; y < 480; ++y)
            DrawQuad({0, float(y), 640, 1}, {u8(y * 7), u8(y / 2), 0, 255});
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
        for (u32 x = 0; x < 640; ++x)
            DrawQuad({float(x), 0, 1, 480}, {0, 0, u8(x * 11), 0});
        GXSetBlendMode(GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
        return GXReadFrameBuffer();
    };
    const GXImage frame = paint();
    ASSERT_NE(frame.At(101, 52), frame.At(101, 53));
    ASSERT_NE(frame.At(101, 52), frame.At(102, 52));

    struct Area {
        s32 iLeft, iTop, iWidth, iHeight;
    };
    struct Case {
        u16 uiLeft, uiTop, uiWidth, uiHeight;
        /// Of the destination; all of it where empty.
        Area area;
    };
    for (const auto& [uiLeft, uiTop, uiWidth, uiHeight, area] : {
             Case{37, 91, 160, 120, {}},
             {101, 53, 320, 240, {}},
             {3, 17, 320, 241, {}},
             {0, 0, 640, 480, {}},
             {37, 91, 160, 120, {40, 30, 80, 60}},
             {0, 0, 640, 480, {300, 200, 160, 120}},
         }) {
        SCOPED_TRACE(testing::Message()
                     << uiLeft << ", " << uiTop << ", " << uiWidth << " by " << uiHeight
                     << ", area at " << area.iLeft << ", " << area.iTop);
        u8* const pCopy = Reserve(u32(uiWidth) * uiHeight * 4);
        GXSetTexCopySrc(uiLeft, uiTop, uiWidth, uiHeight);
        GXSetTexCopyDst(uiWidth, uiHeight, GX_TF_RGBA8, false);
        if (area.iWidth)
            GXSetTexCopyDstArea(u16(area.iLeft), u16(area.iTop), u16(area.iWidth),
                                u16(area.iHeight));
        GXCopyTex(pCopy, false);

        LoadTexture(GX_TEXMAP0, pCopy, uiWidth, uiHeight, GX_TF_RGBA8);
        ShowTexture();
        DrawQuad({0, 0, float(uiWidth), float(uiHeight)});
        ShowVertexColor();
        const GXImage copied = GXReadFrameBuffer();
        const Area checked = area.iWidth ? area : Area{0, 0, uiWidth, uiHeight};
        u32 uiWrong = 0;
        for (s32 y = checked.iTop; y < checked.iTop + checked.iHeight; ++y)
            for (s32 x = checked.iLeft; x < checked.iLeft + checked.iWidth; ++x)
                uiWrong += copied.At(x, y) != frame.At(uiLeft + x, uiTop + y);
        EXPECT_EQ(uiWrong, 0u);
        paint();
    }
}

} // namespace
