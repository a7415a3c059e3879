#pragma once

#include "Platform/GX/GXEnums.h"

/// One half of a combiner stage: out = (d + or - ((1 - c) a + c b) + bias) * scale.
/// Inputs that are left out are zero: `GXColorCombiner{.b = GX_CC_TEXC, .c = GX_CC_RASC}`.
template <class Arg, Arg kZero>
struct GXCombiner {
    Arg a = kZero;
    Arg b = kZero;
    Arg c = kZero;
    Arg d = kZero;
    GXTevOp op = GX_TEV_ADD;
    GXTevBias bias = GX_TB_ZERO;
    GXTevScale scale = GX_CS_SCALE_1;
    bool bClamp = true;
    GXTevRegID out = GX_TEVPREV;
    GXTevSwapSel rasSwap = GX_TEV_SWAP0; ///< Given with the alpha half, but serves both.
    GXTevSwapSel texSwap = GX_TEV_SWAP0; ///< Likewise.

    /// The word that GX_LOAD_BP_REG takes, with the register's number in its top byte.
    [[nodiscard]] constexpr u32 Word(u32 uiStage) const
    {
        const bool bCompare = op >= GX_TEV_COMP_R8_GT;
        const u32 uiInputs = Input(a, 3) | Input(b, 2) | Input(c, 1) | Input(d, 0);
        return (kFirstRegister + 2 * uiStage) << 24 | (out & 3) << 22 |
               ((bCompare ? op >> 1 : scale) & 3) << 20 | u32(bClamp) << 19 | (op & 1) << 18 |
               (bCompare ? kBiasCompare : bias & 3) << 16 | uiInputs |
               (kIsAlpha ? (texSwap & 3) << 2 | (rasSwap & 3) : 0);
    }

    [[nodiscard]] static constexpr GXCombiner FromWord(u32 uiWord)
    {
        const auto input = [=](u32 uiPlace) { return Arg(uiWord >> Shift(uiPlace) & kZero); };
        const u32 uiBias = uiWord >> 16 & 3, uiSubtract = uiWord >> 18 & 1;
        const u32 uiScale = uiWord >> 20 & 3;
        const bool bCompare = uiBias == kBiasCompare;
        return {input(3),
                input(2),
                input(1),
                input(0),
                GXTevOp(bCompare ? GX_TEV_COMP_R8_GT + 2 * uiScale + uiSubtract : uiSubtract),
                bCompare ? GX_TB_ZERO : GXTevBias(uiBias),
                bCompare ? GX_CS_SCALE_1 : GXTevScale(uiScale),
                (uiWord >> 19 & 1) != 0,
                GXTevRegID(uiWord >> 22 & 3),
                GXTevSwapSel(kIsAlpha ? uiWord & 3 : 0),
                GXTevSwapSel(kIsAlpha ? uiWord >> 2 & 3 : 0)};
    }

    static constexpr bool kIsAlpha = u32(kZero) == GX_CA_ZERO;
    static constexpr u32 kFirstRegister = kIsAlpha ? 0xC1 : 0xC0;

private:
    static constexpr u32 kBiasCompare = 3;

    static constexpr u32 Shift(u32 uiPlace) { return kIsAlpha ? 4 + 3 * uiPlace : 4 * uiPlace; }
    static constexpr u32 Input(Arg arg, u32 uiPlace) { return (arg & kZero) << Shift(uiPlace); }
};

using GXColorCombiner = GXCombiner<GXTevColorArg, GX_CC_ZERO>;
using GXAlphaCombiner = GXCombiner<GXTevAlphaArg, GX_CA_ZERO>;
