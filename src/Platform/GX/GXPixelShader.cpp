/*
 * Writes a GLSL pixel shader that imitates the texture combiner stages in whole numbers. The
 * helpers return pieces of GLSL as strings, and some also append statements to the shared text, so
 * one that declares a name must run before the statement that uses it. Each stage in turn stores a
 * colour and an alpha in variables of its own, whose names later stages look up by register. The
 * alpha test, depth, fog and outputs follow the last stage.
 */
#include "Platform/GX/GXShaderText.h"

namespace {

constexpr char kComponents[] = "rgba";

/// An integer expression: an ivec3 for colour, an int for alpha.
struct Value {
    std::string text;
    bool bIsByte = true; ///< Known to lie in 0 to 255, so that it needs no wrapping.

    // The mask wraps and does not clamp: 256 becomes 0 and -1 becomes 255.
    [[nodiscard]] std::string Byte() const { return bIsByte ? text : GXJoin('(', text, " & 255)"); }
    [[nodiscard]] Value Spread() const { return {GXJoin("ivec3(", text, ')'), bIsByte}; }
};

/// The inputs of one half of a stage; a, b and c are bytes.
struct Inputs {
    // d is not wrapped: a register holding 300 arrives as 44 in a, b or c, but as 300 in d.
    std::string a, b, c, d;
};

/// An expression for a compare operation's choice: 1 where it holds, else 0.
std::string Comparison(GXTevOp op, const Inputs& color, const Inputs* pAlpha)
{
    const bool bEqual = op & 1;
    const char* const pszRelation = bEqual ? " == " : " > ";
    // These operations compare each component by itself, and are the only ones where the alpha
    // half uses its own a and b.
    if (op >= GX_TEV_COMP_RGB8_GT) {
        if (pAlpha)
            return GXJoin("int(", pAlpha->a, pszRelation, pAlpha->b, ')');
        return GXJoin("ivec3(", bEqual ? "equal(" : "greaterThan(", color.a, ", ", color.b, "))");
    }

    // Joins the low one, two or three components into one number, so r = 2 and g = 1 compare as 2
    // + (1 << 8) = 258.
    const auto number = [op](const std::string& input) {
        std::string text = GXJoin(input, ".r");
        if (op >= GX_TEV_COMP_GR16_GT)
            text += GXJoin(" + (", input, ".g << 8)");
        if (op >= GX_TEV_COMP_BGR24_GT)
            text += GXJoin(" + (", input, ".b << 16)");
        return text;
    };
    return GXJoin("int(", number(color.a), pszRelation, number(color.b), ')');
}

/// d, plus or minus the mix of a and b, with bias and scale.
template <class Combiner>
std::string Arithmetic(const Combiner& combiner, const Inputs& in)
{
    constexpr auto kZero = Combiner{}.a;
    const bool bHalve = combiner.scale == GX_CS_DIVIDE_2;
    const bool bSubtract = combiner.op == GX_TEV_SUB;
    const std::string shift = GXJoin(" << ", bHalve ? 0 : u32(combiner.scale));
    constexpr const char* kBiases[] = {"", " + 128", " - 128"};

    std::string sum = GXJoin("((", in.d, kBiases[combiner.bias], ')', shift, ')');
    // With a zero and b or c zero the mix is 0, and a rounding of 127 or 128 alone vanishes in the
    // >> 8, so the whole term can go.
    if (combiner.a != kZero || (combiner.b != kZero && combiner.c != kZero)) {
        // Stretches c so that 255 gives all of b.
        const std::string weight = GXJoin('(', in.c, " + (", in.c, " >> 7))");
        // With a = 0, b = 200 and c = 255 the weight is 256 and the result 200; an unstretched 255
        // would give (51000 + 128) >> 8 = 199.
        const std::string mix = GXJoin('(', in.a, " << 8) + (", in.b, " - ", in.a, ") * ", weight);
        // An exact half goes upwards either way: a mix of 128 adds (128 + 128) >> 8 = 1, but
        // subtracts (128 + 127) >> 8 = 0.
        const int iRounding = bHalve ? 0 : bSubtract ? 127 : 128;
        // Scaling before the >> 8 keeps the fraction: a mix of 384, or 1.5, doubled gives (768 +
        // 128) >> 8 = 3, where doubling the rounded 2 would give 4.
        sum += GXJoin(bSubtract ? " - " : " + ", "((((", mix, ')', shift, ") + ", iRounding,
                      ") >> 8)");
    }
    return bHalve ? GXJoin('(', sum, ") >> 1") : sum;
}

// Good for one Write, which moves the text out. It keeps a reference to the state, which must
// outlive it.
class PixelShaderWriter {
public:
    explicit PixelShaderWriter(const GXShaderState& state) : mState(state) {}

    GXShaderText Write()
    {
        // Both are declared outside the stages because a later stage may add to `place`, and a
        // depth texture reads `texel` after the last.
        mText.Statement("vec2 place = vec2(0.0)");
        mText.Statement("ivec4 texel = ivec4(0)");
        for (muiStage = 0; muiStage < mState.uiStageCount; ++muiStage)
            WriteStage();

        // The last stage's result is the pixel, whichever register it went to.
        mText.Statement("ivec4 result = ivec4(", mLastColor.Byte(), ", ", mLastAlpha.Byte(), ')');
        WriteAlphaTest();
        WriteOutput();
        return std::move(mText);
    }

private:
    [[nodiscard]] const GXTevStage& Stage() const { return mState.stages[muiStage]; }

    // Texture coordinates. `place` is the stage's coordinate in texels, which the next may add to
    // its own. Whatever is worked out here and not used is left to the compiler to drop.

    std::string Coord(u32 uiCoord)
    {
        if (uiCoord >= mState.uiTexGenCount)
            return "vec2(0.0)";
        const bool bProjective = GXIsProjective(mState.texGens[uiCoord]);
        const std::string name = GXJoin("coord", uiCoord);
        mText.Declare(bProjective ? "in vec3 " : "in vec2 ", name);
        return bProjective ? GXJoin('(', name, ".xy / ", name, ".z)") : name;
    }

    std::string CoordInTexels(u32 uiCoord)
    {
        if (uiCoord >= mState.uiTexGenCount)
            return "vec2(0.0)";
        // The product goes out without brackets, so a caller may multiply or divide it further,
        // but must bracket it before taking an axis.
        return GXJoin(Coord(uiCoord), " * ", mText.Row(kRow_CoordScales + uiCoord), ".xy");
    }

    std::string Sample(u32 uiMap, const std::string& coord)
    {
        mText.Declare("uniform sampler2D map", uiMap);
        return GXJoin("ivec4(texture(map", uiMap, ", ", coord, ") * 255.0 + 0.5)");
    }

    std::string SampleAtTexels(u32 uiMap, const std::string& texels)
    {
        return Sample(uiMap, GXJoin(texels, " * ", mText.Row(kRow_TexelSizes + uiMap), ".xy"));
    }

    /// An ivec3 of the indirect stage's S, T and U.
    std::string IndirectTexel()
    {
        // An indirect stage that is off or has no map reads as zero, which leaves only the bias in
        // the offset.
        const u32 uiStage = Stage().indirection.uiStage;
        const GXIndirectStage& stage = mState.indirectStages[uiStage];
        if (uiStage >= mState.uiIndirectCount || stage.uiMap == kGXUnused)
            return "ivec3(0)";
        const std::string place = GXJoin(CoordInTexels(stage.uiCoord), " / vec2(",
                                         1 << stage.uiShiftS, ", ", 1 << stage.uiShiftT, ')');
        return GXJoin(SampleAtTexels(stage.uiMap, place), ".abg");
    }

    /// The low bits of an indirect texel, which are not part of its offset.
    [[nodiscard]] u32 SpareIndirectBits() const
    {
        // By format: 3 spare bits leave five for the offset, so a texel of 200 gives 200 >> 3 =
        // 25.
        constexpr u32 kSpareBits[] = {0, 3, 4, 5};
        return kSpareBits[Stage().indirection.format];
    }

    std::string IndirectOffset()
    {
        const GXIndirection& how = Stage().indirection;
        // Bit 0 of the bias is for S, 1 for T and 2 for U. Taking 128 from a full byte centres it
        // on zero.
        const auto bias = [&](u32 uiAxis) {
            return how.bias >> uiAxis & 1 ? (how.format == GX_ITF_8 ? -128 : 1) : 0;
        };
        const std::string name = GXJoin("offset", muiStage);
        mText.Statement("vec3 ", name, " = vec3((", IndirectTexel(), " >> ", SpareIndirectBits(),
                        ") + ivec3(", bias(0), ", ", bias(1), ", ", bias(2), "))");

        // A matrix takes two rows, one for each axis of the result, so the second has rows 2 and 3
        // of the block. WritePlace does not come here with GX_ITM_OFF.
        const u32 uiRow = kRow_IndirectMatrices + 2 * (how.matrix - GX_ITM_0);
        return GXJoin("vec2(dot(", mText.Row(uiRow), ".xyz, ", name, "), dot(",
                      mText.Row(uiRow + 1), ".xyz, ", name, "))");
    }

    void WritePlace()
    {
        const GXIndirection& how = Stage().indirection;
        const auto wrapped = [&](const char* pszAxis, GXIndTexWrap wrap) -> std::string {
            const std::string axis = GXJoin('(', CoordInTexels(Stage().uiCoord), ')', pszAxis);
            if (wrap == GX_ITW_OFF)
                return axis;
            // A wrap of 2 gives 512 >> 2 = 128, so 130 texels come round to 2 and -1 to 127.
            return wrap == GX_ITW_0 ? "0.0" : GXJoin("mod(", axis, ", ", 512 >> wrap, ".0)");
        };
        // IndirectOffset appends the statement that declares the offset, so it must be called
        // before the one that uses it is written.
        const std::string offset = how.matrix == GX_ITM_OFF ? "" : " + " + IndirectOffset();
        mText.Statement(how.bAddPrevious ? "place += vec2(" : "place = vec2(",
                        wrapped(".x", how.wrapS), ", ", wrapped(".y", how.wrapT), ')', offset);
    }

    /// An ivec4 of the stage's texel.
    std::string WriteTexel()
    {
        const GXTevStage& stage = Stage();
        const GXIndirection& how = stage.indirection;
        const bool bScaled =
            stage.uiCoord < mState.uiTexGenCount && mState.texGens[stage.uiCoord].bScaledManually;
        const bool bInTexels = bScaled || how.matrix != GX_ITM_OFF || how.bAddPrevious ||
                               how.wrapS != GX_ITW_OFF || how.wrapT != GX_ITW_OFF;
        const bool bNextAdds = muiStage + 1 < mState.uiStageCount &&
                               mState.stages[muiStage + 1].indirection.bAddPrevious;
        if (bInTexels || bNextAdds)
            WritePlace();

        // Comes after WritePlace, as the next stage can add to the coordinate of a stage without a
        // map. `texel` then keeps the last map's sample.
        if (stage.uiMap == kGXUnused)
            return "ivec4(255)";
        mText.Statement("texel = ", bInTexels ? SampleAtTexels(stage.uiMap, "place")
                                              : Sample(stage.uiMap, Coord(stage.uiCoord)));
        return "texel";
    }

    // The inputs of a stage.

    /// An ivec4 of the stage's channel.
    std::string Raster()
    {
        const GXTevStage& stage = Stage();
        if (stage.uiChannel < mState.uiChannelCount) {
            mText.Declare("in vec4 color", stage.uiChannel);
            return GXJoin("ivec4(clamp(color", stage.uiChannel, ", 0.0, 1.0) * 255.0 + 0.5)");
        }
        if (stage.uiChannel != GX_ALPHA_BUMP || stage.indirection.bumpAlpha == GX_ITBA_OFF)
            return "ivec4(0)";

        // Moves the spare low bits to the top of the byte: with 3 of them a texel of 206 becomes
        // 6592, and & 248 leaves 192. With none, 8 % 8 = 0 and the byte stays in place, less its
        // lowest three bits.
        const u32 uiShift = (8 - SpareIndirectBits()) % 8;
        const char cAxis = kComponents[stage.indirection.bumpAlpha - GX_ITBA_S];
        return GXJoin("ivec4((", IndirectTexel(), '.', cAxis, " << ", uiShift, ") & 248)");
    }

    std::string Swapped(const std::string& value, GXTevSwapSel table) const
    {
        std::string text = value + '.';
        for (const u8 uiComponent : mState.swapTables[table])
            text += kComponents[uiComponent];
        return text;
    }

    /// An ivec4 of a konst, or of one of its components four times.
    std::string Konst(u32 uiSelection)
    {
        if (uiSelection < GX_TEV_KCSEL_K0)
            return "ivec4(255)";
        // Both runs of selections start at a multiple of 4: GX_TEV_KCSEL_K0_R + 6 is konst 6 % 4 =
        // 2, component 6 / 4 = 1, which is g.
        const std::string row = mText.Row(kRow_Konsts + uiSelection % 4);
        if (uiSelection < GX_TEV_KCSEL_K0_R)
            return GXJoin("ivec4(", row, ')');
        return GXJoin("ivec4(", row, '.', kComponents[(uiSelection - GX_TEV_KCSEL_K0_R) / 4], ')');
    }

    Value Register(u32 uiRegister, bool bAlpha)
    {
        // The name of the latest result to go to this register, or else the state's own value,
        // whose range is not known here.
        if (const Value& written = (bAlpha ? mAlphas : mColors)[uiRegister]; !written.text.empty())
            return written;
        const std::string row = mText.Row(kRow_Registers + uiRegister);
        return {GXJoin("ivec4(", row, bAlpha ? ").a" : ").rgb"), false};
    }

    Value Input(GXTevColorArg arg)
    {
        switch (arg) {
        case GX_CC_TEXC: return {mTexel + ".rgb"};
        case GX_CC_TEXA: return {mTexel + ".aaa"};
        case GX_CC_RASC: return {mRaster + ".rgb"};
        case GX_CC_RASA: return {mRaster + ".aaa"};
        case GX_CC_ONE: return {"ivec3(255)"};
        case GX_CC_HALF: return {"ivec3(128)"};
        case GX_CC_KONST: return {Konst(Stage().uiKonstColor) + ".rgb"};
        case GX_CC_ZERO: return {"ivec3(0)"};
        // Colour and alpha of the registers alternate: argument 5 is the alpha of register 5 / 2 =
        // 2, spread to three components, and 4 is its colour.
        default: return arg % 2 ? Register(arg / 2, true).Spread() : Register(arg / 2, false);
        }
    }

    Value Input(GXTevAlphaArg arg)
    {
        switch (arg) {
        case GX_CA_TEXA: return {mTexel + ".a"};
        case GX_CA_RASA: return {mRaster + ".a"};
        case GX_CA_KONST: return {Konst(Stage().uiKonstAlpha) + ".a"};
        case GX_CA_ZERO: return {"0"};
        default: return Register(arg, true);
        }
    }

    template <class Combiner>
    Inputs InputsOf(const Combiner& combiner)
    {
        return {Input(combiner.a).Byte(), Input(combiner.b).Byte(), Input(combiner.c).Byte(),
                Input(combiner.d).text};
    }

    // The stages.

    template <class Combiner>
    Value WriteHalf(const Combiner& combiner, const Inputs& color, const Inputs* pAlpha)
    {
        constexpr auto kZero = Combiner{}.a;
        const Inputs& in = pAlpha ? *pAlpha : color;
        // Each name is assigned once, so a register can go on naming it however many stages later.
        const std::string name = GXJoin(pAlpha ? "alphaOf" : "colorOf", muiStage);
        const std::string value =
            combiner.op >= GX_TEV_COMP_R8_GT
                ? GXJoin(in.d, " + ", in.c, " * ", Comparison(combiner.op, color, pAlpha))
                : Arithmetic(combiner, in);

        // Most stages only mix, multiply or pass on bytes, and cannot leave their range.
        const bool bMixes = combiner.a != kZero || combiner.c != kZero;
        // With d zero, the result is a mix of two bytes, at most (255 * 256 + 128) >> 8 = 255.
        // Without a and c only d remains, so its own range decides. A d of 200 on top of a mix of
        // 100 would leave the range.
        const bool bStaysByte =
            combiner.op == GX_TEV_ADD && combiner.bias == GX_TB_ZERO &&
            (combiner.scale == GX_CS_SCALE_1 || combiner.scale == GX_CS_DIVIDE_2) &&
            (bMixes ? combiner.d == kZero : Input(combiner.d).bIsByte);
        // Clamped results are bytes; the others keep a signed range, which Byte wraps when a later
        // stage takes them as a, b or c.
        const char* const pszRange = combiner.bClamp ? ", 0, 255)" : ", -1024, 1023)";
        mText.Statement(pAlpha ? "int " : "ivec3 ", name, " = ",
                        bStaysByte ? value : GXJoin("clamp(", value, pszRange));
        return {name, bStaysByte || combiner.bClamp};
    }

    void WriteStage()
    {
        const auto color = GXColorCombiner::FromWord(Stage().uiColorWord);
        const auto alpha = GXAlphaCombiner::FromWord(Stage().uiAlphaWord);
        mTexel = Swapped(WriteTexel(), alpha.texSwap);
        mRaster = GXJoin("raster", muiStage);
        mText.Statement("ivec4 ", mRaster, " = ", Swapped(Raster(), alpha.rasSwap));

        // Both halves read the registers as they were before the stage.
        const Inputs colorInputs = InputsOf(color), alphaInputs = InputsOf(alpha);
        mLastColor = WriteHalf(color, colorInputs, nullptr);
        mLastAlpha = WriteHalf(alpha, colorInputs, &alphaInputs);
        // WriteHalf asks for d's range again, so the registers change only after both halves are
        // written.
        mColors[color.out] = mLastColor;
        mAlphas[alpha.out] = mLastAlpha;
    }

    // After the last stage.

    std::string AlphaTest(u32 uiTest)
    {
        constexpr const char* kRelations[] = {"", " < ", " == ", " <= ", " > ", " != ", " >= "};
        const u32 uiCompare = mState.alphaCompare[uiTest];
        if (uiCompare == GX_NEVER || uiCompare == GX_ALWAYS)
            return uiCompare == GX_ALWAYS ? "true" : "false";
        return GXJoin("result.a", kRelations[uiCompare], "int(", mText.Row(kRow_Output), '[',
                      uiTest, "])");
    }

    void WriteAlphaTest()
    {
        // A shader that could discard loses the early depth test.
        if (mState.alphaCompare[0] != GX_ALWAYS || mState.alphaCompare[1] != GX_ALWAYS)
            mText.Statement("if (!(", AlphaTest(0), mState.bAlphaEither ? " || " : " && ",
                            AlphaTest(1), ")) discard");
    }

    /// Returns an expression for the pixel's depth.
    const char* WriteDepth()
    {
        if (!mState.bDepthTexture)
            return "gl_FragCoord.z";
        // `texel` is used as last sampled, before any swap. Red, green and blue of 1, 2 and 3 give
        // 65536 + 512 + 3 = 66051, to which the row's w is added; the mask wraps the sum.
        mText.Statement("float depth = float(((texel.r << 16) + (texel.g << 8) + texel.b + int(",
                        mText.Row(kRow_Output), ".w)) & ", kGXMaxDepth, ") / ", kGXMaxDepth, ".0");
        mText.Statement("gl_FragDepth = depth");
        return "depth";
    }

    void WriteOutput()
    {
        // Runs first because the fog below uses the depth that it may declare.
        const char* const pszDepth = WriteDepth();
        mText.Declare("layout(location = 0, index = 0) out vec4 pixel");
        mText.Statement("pixel = vec4(result) * (1.0 / 255.0)");

        if (mState.bFog) {
            const std::string curve = mText.Row(kRow_FogCurve);
            mText.Statement("float fog = ", curve, ".x / (", curve, ".y - ", pszDepth, " * ", curve,
                            ".z) + ", curve, ".w");
            mText.Statement("pixel.rgb = mix(pixel.rgb, ", mText.Row(kRow_FogColor),
                            ".rgb * (1.0 / 255.0), clamp(fog, 0.0, 1.0))");
        }
        if (mState.bConstantAlpha) {
            mText.Declare("layout(location = 0, index = 1) out vec4 blendSource");
            // Copied before alpha is replaced: blending goes by the computed alpha through this
            // second output, while the constant is what gets stored.
            mText.Statement("blendSource = pixel");
            mText.Statement("pixel.a = ", mText.Row(kRow_Output), ".z * (1.0 / 255.0)");
        }
    }

    const GXShaderState& mState;
    GXShaderText mText{"pixelRows"};
    u32 muiStage = 0;
    std::string mTexel, mRaster;  ///< Of the current stage, swapped.
    Value mColors[4], mAlphas[4]; ///< What the registers hold; empty until a stage writes to one.
    // At least one stage must be on, or these stay empty and `result` gets no values.
    Value mLastColor, mLastAlpha;
};

} // namespace

GXShaderText GXWritePixelShader(const GXShaderState& state)
{
    return PixelShaderWriter(state).Write();
}
