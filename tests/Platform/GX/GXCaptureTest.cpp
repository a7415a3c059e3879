/*
 * Checks that a run of graphics calls can be captured and weighed into a digest in place of being
 * carried out. Weigh records a textured quad and a texture copy between GXBeginCapture and
 * GXEndCapture; equal input must give an equal digest, and any changed input another. After a
 * capture the caller either goes on with the state that it set or calls GXRestoreCapturedState to
 * get the earlier one back.
 */
#include "Platform/OS/OSCache.h"
#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr TestGPU::Rect kCorner = {0, 0, 8, 8};

class GXCaptures : public testing::Test, protected TestGPU {
protected:
    // Both blocks are 64 bytes, one for each texel of an 8 by 8 image in GX_TF_I8.
    GXCaptures() : mpTexels(Place(std::vector<u8>(64, 10))), mpCopy(Reserve(64)) {}

    /// Eight by eight texels drawn and copied, weighed in place of being carried out.
    std::optional<GXDigest> Weigh(const Rect& rect = kCorner)
    {
        GXBeginCapture();
        LoadTexture(GX_TEXMAP0, mpTexels, 8, 8, GX_TF_I8);
        ShowTexture();
        DrawQuad(rect);
        GXSetTexCopySrc(0, 0, 8, 8);
        GXSetTexCopyDst(8, 8, GX_TF_I8, false);
        GXCopyTex(mpCopy, true);
        return GXEndCapture();
    }

    u8* const mpTexels;
    u8* const mpCopy;
};

} // namespace

TEST_F(GXCaptures, DrawAndCopyNothingButChangeWithAllThatTheyRead)
{
    const GXImage blank = GXReadFrameBuffer();
    const std::optional<GXDigest> digest = Weigh();
    ASSERT_TRUE(digest);
    EXPECT_EQ(GXReadFrameBuffer(), blank);
    // Weigh asked for a copy to mpCopy, but a copy that was only weighed must not count as held
    // there.
    EXPECT_FALSE(GXHoldsCopy(mpCopy));
    EXPECT_EQ(Weigh(), digest);

    EXPECT_NE(Weigh({1, 0, 8, 8}), digest) << "the quad moved";
    // One changed byte, the last of 64, has to reach the digest. The flush tells the graphics
    // layer that this memory was written.
    mpTexels[63] = 11;
    DCFlushRange(mpTexels + 63, 1);
    const std::optional<GXDigest> rewritten = Weigh();
    EXPECT_NE(rewritten, digest) << "the texels were rewritten in place";
    EXPECT_EQ(Weigh(), rewritten);
}

TEST_F(GXCaptures, WeighAFillWithItsRectangleColourAndDepth)
{
    const GXImage blank = GXReadFrameBuffer();
    const auto weigh = [&](u16 uiLeft, GXColor color, u32 uiDepth) {
        GXBeginCapture();
        GXFillFrame(uiLeft, 0, 8, 8, color, uiDepth);
        return GXEndCapture();
    };
    const std::optional<GXDigest> digest = weigh(0, kRed, 0x100);
    ASSERT_TRUE(digest);
    EXPECT_EQ(GXReadFrameBuffer(), blank) << "nothing was filled";
    EXPECT_EQ(weigh(0, kRed, 0x100), digest);
    EXPECT_NE(weigh(1, kRed, 0x100), digest) << "the rectangle moved";
    EXPECT_NE(weigh(0, kBlue, 0x100), digest) << "another colour";
    EXPECT_NE(weigh(0, kRed, 0x101), digest) << "another depth";
}

TEST_F(GXCaptures, GoBackToTheStateThatTheyBeganWith)
{
    ShowVertexColor();
    ASSERT_TRUE(Weigh());
    // Weigh switched to the texture, whose texels are 10; going back brings vertex colours in
    // again, so the quad shows 200.
    GXRestoreCapturedState();
    DrawQuad(kCorner, {200, 0, 0, 255});
    EXPECT_EQ(GXReadFrameBuffer().At(3, 3).r, 200) << "drawn with the vertices' colour";

    // No restore this time, so the texture set during the capture stays in force.
    ASSERT_TRUE(Weigh());
    DrawQuad(kCorner);
    EXPECT_EQ(GXReadFrameBuffer().At(3, 3).r, 10) << "drawn with the texture the capture set";

    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_I8, false);
    GXCopyTex(mpCopy, false);
    EXPECT_TRUE(GXHoldsCopy(mpCopy));
    // No byte is changed here: the flush by itself counts as a write and ends the hold.
    DCFlushRange(mpCopy, 64);
    EXPECT_FALSE(GXHoldsCopy(mpCopy)) << "its memory was written";
}

TEST_F(GXCaptures, ThatCarryAnythingOutHaveNoDigest)
{
    GXBeginCapture();
    DrawQuad(kCorner);
    (void)GXReadFrameBuffer();
    EXPECT_FALSE(GXEndCapture());
    EXPECT_TRUE(Weigh()) << "the next one has";
}

TEST_F(GXCaptures, CountARefusalOnceWhetherTheCallsAreMadeAgainOrNot)
{
    // A display list that lies nowhere in memory is refused.
    constexpr u32 kListSize = 32;
    const auto refusals = [] { return GXGetCounters().uiRefusals; };
    const u64 uiBefore = refusals();
    // The first pass makes the refused call twice, once captured and once for real, and the second
    // pass only captures it. Either way the count goes up by one, which gives two in all.
    for (const bool bMadeAgain : {true, false}) {
        const u64 uiStart = refusals();
        GXBeginCapture();
        GXCallDisplayList(nullptr, kListSize);
        (void)GXEndCapture();
        if (bMadeAgain) {
            GXRestoreCapturedState();
            GXCallDisplayList(nullptr, kListSize);
        }
        EXPECT_EQ(refusals(), uiStart + 1) << bMadeAgain;
    }
    EXPECT_EQ(refusals(), uiBefore + 2);
}
