/*
 * Checks the texture combiner, coordinate generation, indirect texturing and lighting by drawing
 * quads and reading single pixels back. The random test sets each stage on the graphics layer and
 * in a ReferenceStage at once, then compares the pixel with the reference's last result. The other
 * tests use a ruler texture whose colour names the texel that was hit, so a wrong coordinate shows
 * up as a wrong number. Registers carry over from stage to stage, so the reference stages must run
 * in the order in which they are drawn.
 */
#include "DiscWriter/DWTexels.h"
#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"

#include <array>
#include <random>

namespace {

using Quad = std::array<int, 4>;

class GXCombinerStages : public testing::Test, protected TestGPU {
protected:
    void LoadImage(GXTexMapID map, const GXImage& image, GXTexFmt format = GX_TF_RGBA8)
    {
        LoadTexture(map, Place(DWEncodeTexels(image, format)), image.uiWidth, image.uiHeight,
                    format);
    }

    /// Red and green say which texel it is.
    void LoadRuler(GXTexMapID map, u32 uiWidth, u32 uiHeight)
    {
        LoadImage(map, DWPaintImage(uiWidth, uiHeight, [](u32 x, u32 y) {
                      return GXColor{u8(x), u8(y), 0, 255};
                  }));
    }

    static void Generate(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source,
                         u32 uiMatrix = GX_IDENTITY)
    {
        GXSetTexCoordGen2(coord, type, source, uiMatrix, false, GX_PTIDENTITY);
    }
};

/// One stage of the combiner, in plain arithmetic.
struct ReferenceStage {
    GXColorCombiner color;
    GXAlphaCombiner alpha;
    Quad texel, raster, konst;

    [[nodiscard]] Quad Input(const Quad* pRegisters, GXTevColorArg rgb, GXTevAlphaArg a) const
    {
        // Colour arguments below GX_CC_ONE come in pairs, the colour of a source and then its
        // alpha. GX_CC_TEXA is 9: 9 / 2 picks the texel and the odd remainder picks component 3.
        const Quad sources[] = {pRegisters[0], pRegisters[1], pRegisters[2],
                                pRegisters[3], texel,         raster};
        Quad value;
        for (int i = 0; i < 3; ++i) {
            const int constants[] = {255, 128, konst[i], 0};
            value[i] =
                rgb >= GX_CC_ONE ? constants[rgb - GX_CC_ONE] : sources[rgb / 2][rgb % 2 ? 3 : i];
        }
        value[3] = a == GX_CA_ZERO ? 0 : a == GX_CA_KONST ? konst[3] : sources[a][3];
        return value;
    }

    // Works out component i, where 0 to 2 belong to the colour half and 3 to the alpha half. Each
    // Quad holds the colour half's red, green and blue beside the alpha half's alpha, so an alpha
    // comparison by red, by two or by three components looks at the colour inputs.
    template <class Half>
    static int Combine(const Half& half, Quad a, Quad b, const Quad& c, const Quad& d, int i)
    {
        // Inputs a, b and c keep just their low 8 bits, while d keeps its sign and full range: a
        // register at -1 counts as 255 in a but stays -1 in d.
        for (int j = 0; j < 4; ++j)
            a[j] &= 255, b[j] &= 255;
        const int iC = c[i] & 255;
        double fResult;
        if (half.op >= GX_TEV_COMP_R8_GT) {
            // Comparison operations come in pairs, greater and then equal, for four keys: red,
            // green and red as 16 bits, all three as 24 bits, and the component itself. They yield
            // d plus either c or nothing, and leave bias and scale out.
            const auto key = [&](const Quad& v) {
                const int keys[] = {v[0], v[0] + 256 * v[1], v[0] + 256 * v[1] + 65536 * v[2],
                                    v[i]};
                return keys[(half.op - GX_TEV_COMP_R8_GT) / 2];
            };
            fResult = d[i] + ((half.op % 2 ? key(a) == key(b) : key(a) > key(b)) ? iC : 0);
        } else {
            // Adding iC / 128 stretches 255 to 256, so a full c gives exactly b. With a = 0 and b
            // = 200, 255 / 256 would fall short at 199.2.
            const double fMix = a[i] + (b[i] - a[i]) * (iC + iC / 128) / 256.0;
            const int iSign = half.op == GX_TEV_SUB ? -1 : 1;
            const int iBase = d[i] + std::array{0, 128, -128}[half.bias];
            // Halving drops the fraction of the mix first and then that of the half; the other
            // scales round once at the end. With d = 10 and a mix of 3.5, halving gives 13 / 2 =
            // 6, no scale gives 14, and doubling gives 27.
            fResult = half.scale == GX_CS_DIVIDE_2
                          ? std::floor((iBase + iSign * std::floor(fMix)) / 2)
                          : std::floor((iBase + iSign * fMix) * (1 << half.scale) + 0.5);
        }
        return half.bClamp ? std::clamp<int>(fResult, 0, 255)
                           : std::clamp<int>(fResult, -1024, 1023);
    }

    Quad Run(Quad* pRegisters) const
    {
        // All four inputs are read before a register is written, since a stage may write to a
        // register that it also reads.
        const Quad a = Input(pRegisters, color.a, alpha.a), b = Input(pRegisters, color.b, alpha.b);
        const Quad c = Input(pRegisters, color.c, alpha.c), d = Input(pRegisters, color.d, alpha.d);
        // Kept apart from the registers because the two halves may write to different ones, and
        // the caller needs the stage's own output.
        Quad result;
        for (int i = 0; i < 3; ++i)
            pRegisters[color.out][i] = result[i] = Combine(color, a, b, c, d, i);
        pRegisters[alpha.out][3] = result[3] = Combine(alpha, a, b, c, d, 3);
        return result;
    }
};

// Makes random combiner settings and keeps a copy of every constant that it gives the graphics
// layer, from which the reference stages are filled.
class GXRandomCombiner : public GXCombinerStages {
protected:
    u32 Below(u32 uiLimit) { return mRandom() % uiLimit; }
    GXColor AnyColor() { return GXColor::FromRGBA(mRandom()); }
    static Quad ToQuad(GXColor c) { return {c.r, c.g, c.b, c.a}; }

    template <class Half>
    Half AnyHalf()
    {
        // The default value of a is the highest input that can be drawn.
        const auto input = [&] { return decltype(Half::a)(Below(Half{}.a + 1)); };
        // One time in five this is one of the eight comparisons, otherwise an addition or a
        // subtraction.
        const GXTevOp op = GXTevOp(Below(5) == 0 ? GX_TEV_COMP_R8_GT + Below(8) : Below(2));
        // Braces evaluate their items from left to right, so the order of the draws is fixed. The
        // products favour zero: bias is zero two times in three and scale five times in eight,
        // which leaves plain stages well covered.
        return {input(),
                input(),
                input(),
                Below(3) ? input() : Half{}.d,
                op,
                GXTevBias(Below(2) * Below(3)),
                GXTevScale(Below(2) * Below(4)),
                Below(2) == 0,
                GXTevRegID(Below(4)),
                GXTevSwapSel(Below(4)),
                GXTevSwapSel(Below(4))};
    }

    void SetAnyConstants()
    {
        // Gives -200 to 399, so registers start both below zero and above 255.
        const auto any = [&] { return s16(Below(600) - 200); };
        for (u32 i = 0; i < 4; ++i) {
            const GXColorS10 value = {any(), any(), any(), any()};
            GXSetTevColorS10(GXTevRegID(i), value);
            mRegisters[i] = {value.r, value.g, value.b, value.a};
            GXSetTevKColor(GXTevKColorID(i), mKonsts[i] = AnyColor());
            for (GXTevColorChan& channel : mSwaps[i])
                channel = GXTevColorChan(Below(4));
            GXSetTevSwapModeTable(GXTevSwapSel(i), mSwaps[i][0], mSwaps[i][1], mSwaps[i][2],
                                  mSwaps[i][3]);
        }
        // Textures of a single texel give the same colour wherever they are sampled, so
        // coordinates play no part in this test.
        for (u32 i = 0; i < GX_MAX_TEXMAP; ++i)
            LoadImage(GXTexMapID(i), {1, 1, {mTexels[i] = AnyColor()}});
        mVertexColor = AnyColor();
    }

    // Entry i of the table names the channel that feeds output i: a table of alpha, red, red,
    // green turns (r, g, b, a) into (a, r, r, g).
    Quad Swapped(GXColor color, GXTevSwapSel table) const
    {
        const Quad value = ToQuad(color);
        const auto& from = mSwaps[table];
        return {value[from[0]], value[from[1]], value[from[2]], value[from[3]]};
    }

    ReferenceStage SetAnyStage(GXTevStageID id)
    {
        ReferenceStage stage = {AnyHalf<GXColorCombiner>(), AnyHalf<GXAlphaCombiner>()};
        SetStage(id, stage.color, stage.alpha);

        const u32 uiMap = Below(GX_MAX_TEXMAP);
        GXSetTevOrder(id, GX_TEXCOORD0, GXTexMapID(uiMap), GX_COLOR0A0);
        // Both swap tables are chosen by the alpha half; the colour half's random choices are not
        // used by the reference.
        stage.texel = Swapped(mTexels[uiMap], stage.alpha.texSwap);
        stage.raster = Swapped(mVertexColor, stage.alpha.rasSwap);

        // Way 0 is the whole konst; the others are one of its components.
        const u32 uiKonst = Below(4), uiWay = Below(5), uiAlphaWay = Below(4);
        // The selectors step through the four konsts first and then through the ways. Way 2 with
        // konst 3 is 4 * 2 + 3 = 11 past GX_TEV_KCSEL_K0, the green of the fourth konst, and the
        // reference reads component 2 - 1 = 1.
        GXSetTevKColorSel(id, GXTevKColorSel(GX_TEV_KCSEL_K0 + 4 * uiWay + uiKonst));
        GXSetTevKAlphaSel(id, GXTevKAlphaSel(GX_TEV_KASEL_K0_R + 4 * uiAlphaWay + uiKonst));
        const Quad konst = ToQuad(mKonsts[uiKonst]);
        for (int i = 0; i < 4; ++i)
            stage.konst[i] = konst[i == 3 ? uiAlphaWay : uiWay ? uiWay - 1 : i];
        return stage;
    }

    // The fixed seed makes a build repeat the same trials on every run, so a failing trial number
    // can be found again.
    std::mt19937 mRandom{1};
    Quad mRegisters[4];
    GXColor mKonsts[4], mTexels[GX_MAX_TEXMAP], mVertexColor;
    GXTevColorChan mSwaps[4][4];
};

TEST_F(GXRandomCombiner, MatchesPlainArithmetic)
{
    GXSetNumTexGens(1);
    for (u32 uiTrial = 0; uiTrial < 80; ++uiTrial) {
        SetAnyConstants();
        // Every tenth trial uses 16 stages; the rest go through 1 to 4.
        const u32 uiStageCount = uiTrial % 10 == 9 ? 16 : 1 + uiTrial % 4;
        GXSetNumTevStages(uiStageCount);
        Quad result;
        // Setting and running go together, stage by stage, so mRegisters holds what the next stage
        // will read.
        for (u32 i = 0; i < uiStageCount; ++i)
            result = SetAnyStage(GXTevStageID(i)).Run(mRegisters);

        // The alpha test lets the pixel through only if its alpha is exactly right.
        GXSetAlphaCompare(GX_EQUAL, result[3], GX_AOP_AND, GX_ALWAYS, 0);
        // Each trial has a column of its own, so no pixel left by an earlier trial can pass for
        // this one.
        DrawQuad({float(uiTrial), 0, 1, 1}, mVertexColor);
        EXPECT_THAT(PixelAt(uiTrial, 0), IsRGB(result[0], result[1], result[2], 0)) << uiTrial;
        // A result of the background's colour would look the same if the alpha test had rejected
        // it; the depth shows that the quad was written.
        EXPECT_EQ(GXReadDepth(uiTrial, 0), 0u) << uiTrial;
    }
}

TEST_F(GXCombinerStages, CoordinatesComeFromMatricesAndFromTheLitColour)
{
    LoadRuler(GX_TEXMAP0, 100, 100);
    ShowTexture();
    const auto texelAtCentre = [] {
        // Pixel 20 has its centre at 20.5, half of 41, so the texture coordinate there is (0.5,
        // 0.5). The quad lies at z = -0.5.
        DrawQuad({0, 0, 41, 41, -0.5f}, {65, 193, 0, 0});
        return PixelAt(20, 20);
    };

    // S is 0.5 * 0.5 + 0.105 = 0.355 and T is 0.5 - 0.195 = 0.305, which fall in texels 35 and 30
    // of 100.
    const float moved[2][4] = {{0.5f, 0, 0, 0.105f}, {0, 1, 0, -0.195f}};
    GXLoadTexMtxImm(moved, GX_TEXMTX9, GX_MTX2x4);
    Generate(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX9);
    EXPECT_THAT(texelAtCentre(), IsRGB(35, 30, 0, 0));

    // The third row makes the divisor -200 * -0.5 = 100, so the position gives 20.5 / 100 and 61.5
    // / 100.
    const float projected[3][4] = {{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -200, 0}};
    GXLoadTexMtxImm(projected, GX_TEXMTX1, GX_MTX3x4);
    Generate(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX1);
    EXPECT_THAT(texelAtCentre(), IsRGB(20, 61, 0, 0));

    // The normal becomes (3, -4, 0), then unit length, then a place on a sphere map.
    const float turned[3][4] = {{0, 0, 3, 0}, {0, 0, -4, 0}, {1, 0, 0, 0}};
    // From the unit normal (0.6, -0.8, 0), S is 0.3 + 0.505 = 0.805 and T is 0.4 + 0.505 = 0.905.
    // Without the step to unit length both would lie far outside the texture.
    const float sphere[3][4] = {{0.5f, 0, 0, 0.505f}, {0, -0.5f, 0, 0.505f}, {0, 0, 0, 1}};
    GXLoadTexMtxImm(turned, GX_TEXMTX0, GX_MTX3x4);
    GXLoadTexMtxImm(sphere, GX_PTTEXMTX0 + 3, GX_MTX3x4);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX0, true, GX_PTTEXMTX0 + 3);
    EXPECT_THAT(texelAtCentre(), IsRGB(80, 90, 0, 0));

    // Red and green become S and T: 65 / 255 is 0.255 and 193 / 255 is 0.757.
    Generate(GX_TEXCOORD0, GX_TG_SRTG, GX_TG_COLOR0);
    EXPECT_THAT(texelAtCentre(), IsRGB(25, 75, 0, 0));
}

TEST_F(GXCombinerStages, AnIndirectTexelShiftsThePreviousStagesCoordinate)
{
    LoadRuler(GX_TEXMAP0, 64, 64);
    LoadImage(GX_TEXMAP1, {1, 1, {{0, 0, 128 - 8, 128 + 20}}}); // S is alpha and T is blue.
    // The exponent 1 doubles the matrix to 0.5. With the bias of 128 taken off, the indirect texel
    // is (20, -8), so the shift is (10, -4) texels.
    const float matrix[2][3] = {{0.25f, 0, 0}, {0, 0.25f, 0}};
    GXSetIndTexMtx(GX_ITM_1, matrix, 1);
    GXSetNumTexGens(2);
    Generate(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);

    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // Stage 0 samples no texture but still names the coordinate, as stage 1 adds its shift to the
    // one that stage 0 used.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL);
    // GX_ITW_0 drops the stage's own coordinate, so that what remains is the previous stage's plus
    // the shift: (30, 40) becomes (40, 36).
    GXSetTevIndirect(GX_TEVSTAGE1, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_ST, GX_ITM_1, GX_ITW_0,
                     GX_ITW_0, true, false, GX_ITBA_OFF);
    SetStage(1, {.d = GX_CC_TEXC}, {});
    DrawQuad({0, 0, 64, 64});
    EXPECT_THAT(PixelAt(30, 40), IsRGB(40, 36, 0, 0));

    GXSetTevDirect(GX_TEVSTAGE1);
    DrawQuad({0, 0, 64, 64});
    EXPECT_THAT(PixelAt(30, 40), IsRGB(30, 40, 0, 0));
}

/// A light grid's look-up: the top bits of T choose a layer of 16 rows, and the low bits of S mix
/// it with the next.
TEST_F(GXCombinerStages, BumpAlphaMixesTwoLayersOfATexture)
{
    LoadRuler(GX_TEXMAP0, 16, 80);
    // Colour holds the layer in its top three bits and alpha the place between two layers, from 0
    // to 31.
    const auto lookup = [](u32 x, u32) {
        const u8 uiLayer = x & 0xE0;
        return GXColor{uiLayer, uiLayer, uiLayer, u8(x % 32)};
    };
    LoadImage(GX_TEXMAP1, DWPaintImage(160, 4, lookup), GX_TF_IA8);

    // The rows hold nothing but offsets, so each pixel gets the same coordinate: (23.5, 2.5) in
    // the ruler and (72.5, 0.5) in the look-up.
    const float inLayer[2][4] = {{0, 0, 0, 16 + 7.5f}, {0, 0, 0, 2.5f}};
    const float acrossLayers[2][4] = {{0, 0, 0, 2 * 32 + 8.5f}, {0, 0, 0, 0.5f}};
    GXLoadTexMtxImm(inLayer, GX_TEXMTX0, GX_MTX2x4);
    GXLoadTexMtxImm(acrossLayers, GX_TEXMTX1, GX_MTX2x4);
    GXSetNumTexGens(2);
    for (const GXTexCoordID coord : {GX_TEXCOORD0, GX_TEXCOORD1}) {
        Generate(coord, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX0 + 3 * coord);
        // A scale of 1 makes the coordinates count texels, not fractions of the texture's size.
        GXSetTexCoordScaleManually(coord, true, 1, 1);
    }

    // The exponent 10 turns 1 / 64 into 16, so one step of the indirect T moves down a whole layer
    // of 16 rows.
    const float matrix[2][3] = {{0, 0, 0}, {0, 1.0f / 64, 0}};
    GXSetIndTexMtx(GX_ITM_0, matrix, 10);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
    GXSetNumTevStages(2);
    for (const GXTevStageID stage : {GX_TEVSTAGE0, GX_TEVSTAGE1}) {
        GXSetTevOrder(stage, GX_TEXCOORD0, GX_TEXMAP0, stage ? GX_ALPHA_BUMP : GX_COLOR_NULL);
        // GX_ITF_3 takes the top three bits, so texel 72 with its layer value 64 gives layer 2,
        // and the bias on T gives layer 3 in stage 1. GX_ITW_16 wraps the ruler coordinate first,
        // which takes 23 to 7.
        GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_3, stage ? GX_ITB_T : GX_ITB_NONE, GX_ITM_0,
                         GX_ITW_16, GX_ITW_16, false, true, stage ? GX_ITBA_S : GX_ITBA_OFF);
    }
    SetStage(0, {.d = GX_CC_TEXC, .out = GX_TEVREG1}, {});
    // Mixes the first layer, kept in a register by stage 0, with the second by the bump alpha. The
    // look-up's alpha of 8 out of 32 weighs as a quarter, so green goes from 34 towards 50 and
    // stops at 38.
    SetStage(1, {.a = GX_CC_C1, .b = GX_CC_TEXC, .c = GX_CC_RASA}, {});
    DrawQuad({0, 0, 4, 4});
    EXPECT_THAT(PixelAt(1, 1), IsRGB(7, 2 + 2 * 16 + 16 / 4, 0, 0));
}

TEST_F(GXCombinerStages, LightsFadeWithAngleDistanceAndCone)
{
    // A quad so small that its corners are all lit alike. It faces +z, at (0.5, 0.5, 0).
    const auto litBy = [](float fX, float fZ, float fCutOff, float fHalfDistance) {
        GXLightObj light;
        GXInitLightColor(&light, {200, 100, 0, 0});
        GXInitLightPos(&light, fX, 0.5f, fZ);
        GXInitLightDir(&light, 0, 0, -1);
        GXInitLightSpot(&light, fCutOff, fCutOff > 0 ? GX_SP_COS : GX_SP_OFF);
        GXInitLightDistAttn(&light, fHalfDistance, 0.5f,
                            fHalfDistance > 0 ? GX_DA_GENTLE : GX_DA_OFF);
        GXLoadLightObjImm(&light, GX_LIGHT7);
        DrawQuad({0, 0, 1, 1});
        return PixelAt(0, 0);
    };
    GXSetNumChans(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
    GXSetChanCtrl(GX_COLOR1, true, GX_SRC_REG, GX_SRC_REG, GX_LIGHT7, GX_DF_CLAMP, GX_AF_SPOT);
    // Ambient light gives a constant blue of 100 * 128 / 255, about 50, which remains even where
    // the light adds nothing.
    GXSetChanAmbColor(GX_COLOR1, {0, 0, 100, 0});
    GXSetChanMatColor(GX_COLOR1A1, {255, 255, 128, 255});

    EXPECT_THAT(litBy(0, 1e18f, 0, 0), IsRGB(200, 100, 50));
    EXPECT_THAT(litBy(0, -1e18f, 0, 0), IsRGB(0, 0, 50));
    // The light is 5000 away at a slope of 3 to 4, so the cosine with the normal is 0.8 and 200
    // falls to 160. The half distance of 5000 then halves that.
    EXPECT_THAT(litBy(3000, 4000, 0, 0), IsRGB(160, 80, 50));
    EXPECT_THAT(litBy(3000, 4000, 0, 5000), IsRGB(80, 40, 50));
    EXPECT_THAT(litBy(3000, 4000, 60, 0), IsRGB(96, 48, 50)); // (0.8 - 0.5) / (1 - 0.5) of it.
    // The cosine of 30 degrees is 0.866, above 0.8, so the quad lies outside the cone.
    EXPECT_THAT(litBy(3000, 4000, 30, 0), IsRGB(0, 0, 50));

    // Turns the normal to +x with length 2. It must be brought back to unit length: the cosine is
    // then 0.6 and red is 120, where the raw length would give 240.
    const float turned[3][4] = {{0, 0, 2, 0}, {0, 2, 0, 0}, {-2, 0, 0, 0}};
    GXLoadNrmMtxImm(turned, GX_PNMTX0);
    EXPECT_THAT(litBy(3000, 4000, 0, 0), IsRGB(120, 60, 50));
}

} // namespace
