/*
 * Draws textures through GX and compares the frame buffer with values worked out beforehand:
 * texels written as bytes, pictures encoded by DWEncodeTexels, and copies taken from the frame
 * buffer itself. A test usually loads map 0, through LoadTexture or Copy, and then calls Sample,
 * which draws that map and reads it back as an image. Some tests read the GX counters as well, to
 * see how often texels are decoded, textures created or draws refused. Map 0, the stage and the
 * pixel format outlast a call, which is why Sample ends by putting the vertex colour back.
 */
#include "DiscWriter/DWTexels.h"
#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSCache.h"
#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"

namespace {

class GXTextures : public testing::Test, protected TestGPU {
protected:
    /// Map 0 drawn at that size. The frame buffer's alpha has only 6 bits, so the texture's is
    /// drawn as a colour, in a second pass.
    static GXImage Sample(u32 uiWidth, u32 uiHeight)
    {
        const Rect rect = {0, 0, float(uiWidth), float(uiHeight)};
        // Eight bits for each colour, so that neither pass rounds the texels. The format stays set
        // afterwards, so a test that needs another one must set it again before its next draw.
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        ShowTexture();
        DrawQuad(rect);
        const GXImage color = GXReadFrameBuffer();
        SetStage(0, {.d = GX_CC_TEXA}, {});
        DrawQuad(rect);
        const GXImage alpha = GXReadFrameBuffer();
        ShowVertexColor();
        return DWPaintImage(uiWidth, uiHeight, [&](u32 x, u32 y) {
            return GXColor{color.At(x, y).r, color.At(x, y).g, color.At(x, y).b, alpha.At(x, y).r};
        });
    }

    // Copies a square of the frame buffer to pTo and leaves the copy loaded as map 0, ready for
    // Sample. With bHalve the texture has half the size each way: 16 pixels become 8 texels.
    static void Copy(void* pTo, u16 uiLeft, u16 uiTop, u16 uiSize, GXTexFmt format,
                     bool bHalve = false, bool bClear = false)
    {
        const u16 uiToSize = bHalve ? uiSize / 2 : uiSize;
        GXSetTexCopySrc(uiLeft, uiTop, uiSize, uiSize);
        GXSetTexCopyDst(uiToSize, uiToSize, format, bHalve);
        GXCopyTex(pTo, bClear);
        // The two formats that exist only for copies are read back as the intensity format of the
        // same texel size, 4 or 8 bits. The others are read as they were written.
        const GXTexFmt readAs = format == GX_CTF_R4   ? GX_TF_I4
                                : format == GX_CTF_A8 ? GX_TF_I8
                                                      : format;
        LoadTexture(GX_TEXMAP0, pTo, uiToSize, uiToSize, readAs);
    }
};

TEST_F(GXTextures, HandWrittenTexelsDecodeInTheirPlace)
{
    // All is about the texel (97, 61) of 100 by 64, in the last tile.
    const struct {
        // Worked for I8, whose tiles are 8 by 4 texels in 32 bytes: 100 by 64 takes 13 by 16
        // tiles. Texel (97, 61) is column 1, row 1 of the last tile, so byte 8 + 1 = 9 of 32,
        // which is 23 from the end. In I4 two texels share a byte and the odd column has the low
        // half, hence 0x09 giving 0x99.
        GXTexFmt format;
        u32 uiSize;
        std::vector<std::pair<u32, u8>> bytes; ///< By their distance from the end.
        GXColor expected;
    } cases[] = {
        {GX_TF_I4, 13 * 8 * 32, {{12, 0x09}}, {0x99, 0x99, 0x99, 0x99}},
        {GX_TF_I8, 13 * 16 * 32, {{23, 0x42}}, {0x42, 0x42, 0x42, 0x42}},
        {GX_TF_IA8, 25 * 16 * 32, {{22, 0x30}, {21, 0xC1}}, {0xC1, 0xC1, 0xC1, 0x30}},
        {GX_TF_RGB565, 25 * 16 * 32, {{22, 0x87}, {21, 0xE1}}, {0x84, 0xFF, 0x08, 0xFF}},
        {GX_TF_RGB5A3, 25 * 16 * 32, {{22, 0xFC}, {21, 0x30}}, {0xFF, 0x08, 0x84, 0xFF}},
        {GX_TF_RGB5A3, 25 * 16 * 32, {{22, 0x4A}, {21, 0x5C}}, {0xAA, 0x55, 0xCC, 0x92}},
        {GX_TF_RGBA8, 25 * 16 * 64, {{54, 4}, {53, 1}, {22, 2}, {21, 3}}, {1, 2, 3, 4}},
        // The third block. Red to black: colour 2 is five eighths red.
        {GX_TF_CMPR, 13 * 8 * 32, {{16, 0xF8}, {12, 0x55}, {11, 0x65}}, {159, 0, 0, 255}},
        // Black to red: colour 3 is halfway, and transparent.
        {GX_TF_CMPR, 13 * 8 * 32, {{14, 0xF8}, {11, 0x30}}, {127, 0, 0, 0}},
    };
    for (const auto& [format, uiSize, bytes, expected] : cases) {
        // The width is rounded up to whole tiles, 100 to 104 for tiles of 8, and the distances
        // from the end hold only if the size agrees.
        ASSERT_EQ(GXGetTexBufferSize(100, 64, format, false, 0), uiSize);
        std::vector<u8> texels(uiSize);
        for (const auto& [uiFromEnd, uiValue] : bytes)
            texels[uiSize - uiFromEnd] = uiValue;
        LoadTexture(GX_TEXMAP0, Place(texels), 100, 64, format);

        const GXImage image = Sample(100, 64);
        EXPECT_EQ(image.At(97, 61), expected) << format;
        // The neighbours left, right and above must look like texel (0, 0), which comes from zero
        // bytes. A swapped pair of texels or a wrong row would show here.
        for (const auto& [x, y] : {std::pair{96, 61}, {98, 61}, {97, 60}})
            EXPECT_EQ(image.At(x, y), image.At(0, 0)) << format;
    }
}

TEST_F(GXTextures, MipLevelsFollowEachOtherInWholeTiles)
{
    // 32 by 16 in I8: 512 and 128 bytes, then one tile for each of four more levels.
    std::vector<u8> texels;
    u8 uiShade = 0;
    // The shade grows before each insertion, so the levels are 40, 80, 120, 160, 200 and 240.
    for (const size_t uiSize : {512, 128, 32, 32, 32, 32})
        texels.insert(texels.end(), uiSize, uiShade += 40);
    ASSERT_EQ(GXGetTexBufferSize(32, 16, GX_TF_I8, true, 6), texels.size());

    GXTexObj texture;
    GXInitTexObj(&texture, Place(texels), 32, 16, GX_TF_I8, GX_REPEAT, GX_REPEAT, true);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    // Halving the drawn width each time makes the horizontal step 1, 2, 4 and so on up to 32
    // texels a pixel, which selects levels 0 to 5 although the height stays at 16.
    for (u32 uiLevel = 0; uiLevel < 6; ++uiLevel)
        EXPECT_NEAR(Sample(32 >> uiLevel, 16).At(0, 0).r, 40 * (uiLevel + 1), 2) << uiLevel;

    // A single pixel would call for the smallest level, but the largest level allowed is now 2,
    // whose shade is 120.
    GXInitTexObjLOD(&texture, GX_LIN_MIP_LIN, GX_LINEAR, 0, 2, 0, false, true, GX_ANISO_4);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    EXPECT_EQ(Sample(1, 1).At(0, 0).r, 120);
}

TEST_F(GXTextures, EncodedPicturesComeBackWithinTheirFormatsPrecision)
{
    // Column 5 is fully transparent and the rest opaque, so that RGB5A3 has to use both of its
    // layouts and CMPR its transparent index.
    const GXImage picture = DWPaintImage(20, 12, [](u32 x, u32 y) {
        return GXColor{u8(10 * x), u8(250 - 5 * x), u8(4 * y), u8(x == 5 ? 0 : 255)};
    });
    const GXImage grey = DWPaintImage(20, 12, [](u32 x, u32 y) {
        // At most 7 * 19 + 9 * 11 = 232, so the shade never wraps.
        const u8 uiShade = 7 * x + 9 * y;
        return GXColor{uiShade, uiShade, uiShade, uiShade};
    });
    // The tolerance is about half a step of the coarsest component: 4 bits go in steps of 17, so
    // 8; 5 bits in steps of about 8, so 4. CMPR gets more, as a block of 4 by 4 texels shares one
    // small palette.
    const std::tuple<GXTexFmt, const GXImage&, int> cases[] = {
        {GX_TF_I4, grey, 8},        {GX_TF_I8, grey, 0},        {GX_TF_IA8, grey, 0},
        {GX_TF_RGB565, picture, 4}, {GX_TF_RGB5A3, picture, 8}, {GX_TF_RGBA8, picture, 0},
        {GX_TF_CMPR, picture, 16},
    };
    for (const auto& [format, image, iTolerance] : cases) {
        // Five levels take 20 by 12 down to 1 by 1; only the first is drawn below.
        const DWBytes texels = DWEncodeTexels(image, format, 5);
        ASSERT_EQ(texels.Size(), GXGetTexBufferSize(20, 12, format, true, 5));
        LoadTexture(GX_TEXMAP0, Place(texels), 20, 12, format);

        const GXImage drawn = Sample(20, 12);
        for (size_t i = 0; i < drawn.pixels.size(); ++i) {
            GXColor expected = image.pixels[i];
            expected.a = format == GX_TF_RGB565 ? 255 : expected.a;
            // CMPR keeps no colour of its own for a transparent texel, so only the alpha can be
            // compared.
            if (format == GX_TF_CMPR && expected.a == 0)
                ASSERT_EQ(drawn.pixels[i].a, 0);
            else
                ASSERT_THAT(drawn.pixels[i], IsColorNear(expected, iTolerance)) << format;
        }
    }
    EXPECT_EQ(DWHalveImage(grey).At(1, 2).r, 58); // The shade at (2.5, 4.5).
}

TEST_F(GXTextures, TexelsAreDecodedAgainOnlyAfterAFlush)
{
    u8* const pTexels = Place(std::vector<u8>(64, 10));
    LoadTexture(GX_TEXMAP0, pTexels, 8, 8, GX_TF_I8);
    Sample(8, 8);
    CopyToDisplay();
    // Taken after one complete draw, so that the shaders and reads which that needed do not count
    // against the loop.
    const GXCounters before = GXGetCounters();
    for (int i = 0; i < 40; ++i) {
        // The 32 bytes right behind the texture: a flush that only touches its end must not cause
        // a decode.
        DCFlushRange(pTexels + 64, 32);
        ShowTexture();
        DrawQuad({0, 0, 8, 8});
        CopyToDisplay();
    }
    EXPECT_EQ(GXGetCounters().uiTexturesDecoded, 1u);
    EXPECT_EQ(GXGetCounters().uiShadersCompiled, before.uiShadersCompiled);
    EXPECT_EQ(GXGetCounters().uiReadBacks, before.uiReadBacks);

    // The last byte of the second tile is texel (7, 7). Flushing that one byte has to be enough to
    // renew the texture.
    pTexels[63] = 99;
    DCFlushRange(pTexels + 63, 1);
    EXPECT_EQ(Sample(8, 8).At(7, 7).r, 99);
}

// As a movie's picture: new texels in the same memory every frame.
TEST_F(GXTextures, TexelsThatChangeEveryFrameGoRoundAFewTextures)
{
    u8* const pTexels = Place(std::vector<u8>(64, 0));
    const GXCounters before = GXGetCounters();
    for (u8 i = 1; i <= 40; ++i) {
        // One shade fills the picture, at most 5 * 40 = 200, so a texture left over from an
        // earlier frame is told by its value.
        std::fill_n(pTexels, 64, u8(5 * i));
        DCFlushRange(pTexels, 64);
        LoadTexture(GX_TEXMAP0, pTexels, 8, 8, GX_TF_I8);
        ASSERT_EQ(Sample(8, 8).At(3, 5).r, 5 * i) << int(i);
        CopyToDisplay();
    }
    EXPECT_EQ(GXGetCounters().uiTexturesDecoded - before.uiTexturesDecoded, 40u);
    // None that a draw of the last two frames may still read is written again.
    EXPECT_LE(GXGetCounters().uiTexturesCreated - before.uiTexturesCreated, 4u);
}

TEST_F(GXTextures, ATextureThatCannotBeReadIsNotDrawn)
{
    ShowTexture();
    const auto draw = [](const void* pTexels, u16 uiSize, GXTexFmt format) {
        LoadTexture(GX_TEXMAP0, pTexels, uiSize, uiSize, format);
        DrawQuad({});
    };
    // An 8 by 8 texture in I8 needs 64 bytes and only 32 are left before the arena's end. The next
    // draws have a null address, no size, too large a size and an unknown format.
    draw(OSGetMEM2ArenaHi() - 32, 8, GX_TF_I8);
    draw(nullptr, 8, GX_TF_I8);
    draw(Reserve(32), 0, GX_TF_I8);
    draw(Reserve(32), 2048, GX_TF_I8);
    draw(Reserve(32), 4, GXTexFmt(9));
    // The counters are read after the flush, so that draws still waiting are counted too.
    GXFlush();
    EXPECT_EQ(GXGetCounters().uiRefusals, 5u);
    EXPECT_EQ(GXGetCounters().uiDraws, 0u);
}

TEST_F(GXTextures, ACopyIsUprightAndRightInEachFormat)
{
    // Every component is a 6-bit value widened, so the pixel format loses nothing.
    constexpr GXColor kColor = {0xCB, 0x65, 0x28, 0x96};
    // RGB565 cuts 0xCB to 25 of 31, which widens to 0xCE. RGB5A3 takes 4 bits a colour and 3 of
    // alpha, as the alpha is not full: 0x96 becomes 4 of 7, or 0x92. I8 is the luminance, 0.299 *
    // 203 + 0.587 * 101 + 0.114 * 40 = 124.5, rounded up. The depth of a fifth is 0x333333, three
    // equal bytes.
    const std::pair<GXTexFmt, GXColor> cases[] = {
        {GX_TF_RGBA8, kColor},
        {GX_TF_RGB565, {0xCE, 0x65, 0x29, 0xFF}},
        {GX_TF_RGB5A3, {0xCC, 0x66, 0x22, 0x92}},
        {GX_TF_I8, {125, 125, 125, 125}},
        {GX_CTF_A8, {0x96, 0x96, 0x96, 0x96}},
        {GX_CTF_R4, {0xCC, 0xCC, 0xCC, 0xCC}},
        {GX_TF_Z24X8, {0x33, 0x33, 0x33, 0xFF}},
    };
    u8* const pCopy = Reserve(16 * 16 * 4);
    for (const auto& [format, expected] : cases) {
        for (const bool bHalve : {false, true}) {
            CopyToDisplay();
            GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
            DrawQuad({108, 200, 8, 4, -0.2f}, kColor); // In the top right corner of the copy.
            Copy(pCopy, 100, 200, 16, format, bHalve);

            // Drawn at 16 by 16 even when the copy is 8 by 8, so each texel covers 2 by 2 pixels
            // and the same positions can be tested in both cases.
            const GXImage image = Sample(16, 16);
            SCOPED_TRACE(testing::Message() << format << (bHalve ? " halved" : ""));
            EXPECT_THAT(image.At(8, 3), IsColorNear(expected, format == GX_TF_Z24X8 ? 1 : 0));
            // The patch covers x 8 to 15 and y 0 to 3. Its far corner must match, and the pixels
            // just left of it and just below it must be background, which catches a flip on either
            // axis and a shift by one.
            EXPECT_EQ(image.At(15, 0), image.At(8, 3));
            EXPECT_NE(image.At(0, 15), image.At(8, 3));
            EXPECT_EQ(image.At(7, 3), image.At(0, 15));
            EXPECT_EQ(image.At(8, 4), image.At(0, 15));
        }
    }
}

TEST_F(GXTextures, ACopyInFullColourWithoutAlphaReadsAsOpaque)
{
    // Without alpha the frame buffer keeps the draw's alpha byte, which no copy may hand on.
    constexpr GXColor kColor = {0xCB, 0x65, 0x28, 0x96};
    u8* const pCopy = Reserve(16 * 16 * 4);
    for (const bool bHalve : {false, true}) {
        CopyToDisplay();
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        DrawQuad({108, 200, 8, 4, -0.2f}, kColor); // In the top right corner of the copy.
        Copy(pCopy, 100, 200, 16, GX_TF_RGBA8, bHalve);

        const GXImage image = Sample(16, 16);
        SCOPED_TRACE(bHalve ? "halved" : "whole");
        // The colour comes through exactly while the alpha 0x96 is replaced by 0xFF.
        EXPECT_EQ(image.At(8, 3), (GXColor{0xCB, 0x65, 0x28, 0xFF}));
        EXPECT_EQ(image.At(15, 0), image.At(8, 3));
        EXPECT_NE(image.At(0, 15), image.At(8, 3));
        EXPECT_EQ(image.At(7, 3), image.At(0, 15));
        EXPECT_EQ(image.At(8, 4), image.At(0, 15));
    }
}

TEST_F(GXTextures, ACopyAveragesWhenItHalvesAndClearsOnlyItsSource)
{
    DrawQuad({0, 0, 200, 200, -0.5f}, kBlue);
    DrawQuad({100, 100, 1, 1}, kRed);
    GXSetCopyClear(kGreen, 0x123456);
    Copy(Reserve(64), 100, 100, 8, GX_TF_RGBA8, true, true);
    // (107, 107) is the last pixel of the source and (108, 107) the first one beyond it.
    EXPECT_EQ(PixelAt(107, 107), kGreen);
    EXPECT_EQ(GXReadDepth(107, 107), 0x123456u);
    EXPECT_EQ(PixelAt(108, 107), kBlue);
    // One red pixel and three blue ones make the first texel: 255 / 4 rounds to 64 and 3 * 255 / 4
    // to 191. That it is not green shows that the copy is taken before the clear.
    EXPECT_THAT(Sample(4, 4).At(0, 0), IsRGB(64, 0, 191));
}

TEST_F(GXTextures, TheLastWriteToAnAddressWins)
{
    u8* const pMemory = Place(std::vector<u8>(128, 77));
    for (const GXColor color : {kWhite, kRed}) {
        DrawQuad({}, color);
        Copy(pMemory, 0, 0, 4, GX_TF_RGBA8);
        // Many frames pass, so a copy must not be dropped merely for its age.
        for (int i = 0; i < 40; ++i)
            CopyToDisplay();
        EXPECT_EQ(Sample(4, 4).At(1, 1), color);
    }
    // The bytes at this address still hold 77, since the copies never reached them. The flush
    // declares memory the newest writer, and map 0 shows it without being loaded again.
    DCFlushRange(pMemory, 64);
    EXPECT_EQ(Sample(4, 4).At(1, 1), (GXColor{77, 77, 77, 77}));
}

} // namespace
