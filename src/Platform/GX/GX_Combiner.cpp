// The calls for the combiner's stages and the indirect stages.

#include "Platform/GX/GXState.h"

#include <cmath>

namespace {

// Bounds the colour registers and the constants alike, and with them the constant selectors in the
// two Sel calls below.
constexpr u32 kRegisterCount = 4;

/// Null if there is no such stage.
GXTevStage* ChangeStage(GXTevStageID stage)
{
    // A stage out of range is turned away before GXChangeState is called, so a refused call leaves
    // the state untouched.
    return stage < GX_MAX_TEVSTAGE ? &GXChangeState().ChangeShader().stages[stage] : nullptr;
}

// Chosen by the type of the id, so the calls for combiner stages and indirect stages read alike
// and both test for null.
GXIndirectStage* ChangeStage(GXIndTexStageID stage)
{
    return stage < GX_MAX_INDTEXSTAGE ? &GXChangeState().ChangeShader().indirectStages[stage]
                                      : nullptr;
}

// Works for both kinds of stage because each has a uiCoord and a uiMap.
template <class Stage>
void SetLookup(Stage& stage, GXTexCoordID coord, GXTexMapID map)
{
    // Every id past the real coordinates, the null id included, is folded into kGXUnused, so
    // readers have one value to test for.
    stage.uiCoord = coord < GX_MAX_TEXCOORD ? u8(coord) : kGXUnused;
    stage.uiMap = map < GX_MAX_TEXMAP ? u8(map) : kGXUnused;
}

// Unpacks the stage's word, replaces its four inputs and packs it again. The fields that other
// calls put in the word survive, so inputs and operations can be set in either order.
template <class Combiner, class Arg>
u32 WithInputs(u32 uiWord, GXTevStageID stage, Arg a, Arg b, Arg c, Arg d)
{
    Combiner combiner = Combiner::FromWord(uiWord);
    combiner.a = a;
    combiner.b = b;
    combiner.c = c;
    combiner.d = d;
    return combiner.Word(stage);
}

} // namespace

void GXSetNumTevStages(u8 uiCount)
{
    // Zero is refused here, unlike in GXSetNumIndStages: the combiner runs at least one stage.
    if (uiCount >= 1 && uiCount <= GX_MAX_TEVSTAGE)
        GXChangeState().ChangeShader().uiStageCount = uiCount;
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID channel)
{
    GXTevStage* const pStage = ChangeStage(stage);
    if (!pStage)
        return;

    SetLookup(*pStage, coord, map);
    // The ids come in pairs for colour, alpha and both together, so the remainder is the channel's
    // index: GX_COLOR1, GX_ALPHA1 and GX_COLOR1A1 all give 1.
    if (channel <= GX_COLOR1A1)
        pStage->uiChannel = channel % kGXChannelCount;
    else
        pStage->uiChannel = channel == GX_ALPHA_BUMP ? u8(channel) : kGXUnused;
}

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c,
                     GXTevColorArg d)
{
    if (GXTevStage* const pStage = ChangeStage(stage))
        pStage->uiColorWord = WithInputs<GXColorCombiner>(pStage->uiColorWord, stage, a, b, c, d);
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c,
                     GXTevAlphaArg d)
{
    if (GXTevStage* const pStage = ChangeStage(stage))
        pStage->uiAlphaWord = WithInputs<GXAlphaCombiner>(pStage->uiAlphaWord, stage, a, b, c, d);
}

void GXSetTevColor(GXTevRegID id, GXColor color)
{
    // Bytes of 0 to 255 fit the signed form, so the range check and the write are kept in one
    // place.
    GXSetTevColorS10(id, {color.r, color.g, color.b, color.a});
}

void GXSetTevColorS10(GXTevRegID id, GXColorS10 color)
{
    // Components are stored unscaled: 255 becomes 255.0, and negative values from the signed form
    // are kept.
    if (id < kRegisterCount)
        GXChangeState().rows[kRow_Registers + u32(id)] = {float(color.r), float(color.g),
                                                          float(color.b), float(color.a)};
}

void GXSetTevKColor(GXTevKColorID id, GXColor color)
{
    if (id < kRegisterCount)
        GXChangeState().rows[kRow_Konsts + u32(id)] = GXToRow(color);
}

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel selection)
{
    GXTevStage* const pStage = ChangeStage(stage);
    // The alphas of the four constants end the list of selectors, so GX_TEV_KCSEL_K0_A + 4 is the
    // first value refused.
    if (pStage && selection < GX_TEV_KCSEL_K0_A + kRegisterCount)
        pStage->uiKonstColor = selection;
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel selection)
{
    GXTevStage* const pStage = ChangeStage(stage);
    if (pStage && selection < GX_TEV_KASEL_K0_A + kRegisterCount)
        pStage->uiKonstAlpha = selection;
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green,
                           GXTevColorChan blue, GXTevColorChan alpha)
{
    // One test covers all four components. GX_CH_ALPHA is 3, both low bits set, so valid values
    // can never combine to more than 3 (1 | 2 is 3), while a single 4 pushes the result over.
    if (table > GX_TEV_SWAP3 || (red | green | blue | alpha) > GX_CH_ALPHA)
        return;
    // The order is that of the outputs: entry 0 names the component that feeds red, entry 3 the
    // one that feeds alpha.
    const u8 components[] = {red, green, blue, alpha};
    std::memcpy(GXChangeState().ChangeShader().swapTables[table], components, sizeof(components));
}

void GXSetNumIndStages(u8 uiCount)
{
    // Zero is valid and means that no indirect stage runs.
    if (uiCount <= GX_MAX_INDTEXSTAGE)
        GXChangeState().ChangeShader().uiIndirectCount = uiCount;
}

void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map)
{
    if (GXIndirectStage* const pStage = ChangeStage(stage))
        SetLookup(*pStage, coord, map);
}

void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT)
{
    GXIndirectStage* const pStage = ChangeStage(stage);
    // Both scales are checked before either is stored, so a bad one cannot leave the stage half
    // changed.
    if (pStage && scaleS <= GX_ITS_256 && scaleT <= GX_ITS_256) {
        pStage->uiShiftS = scaleS;
        pStage->uiShiftT = scaleT;
    }
}

void GXSetIndTexMtx(GXIndTexMtxID id, const float matrix[2][3], s8 iExponent)
{
    // The ids start after GX_ITM_OFF, which has no rows, so both ends need a check before the
    // subtraction below.
    if (id < GX_ITM_0 || id > GX_ITM_2)
        return;
    // Each matrix takes two rows: GX_ITM_1 fills the third and fourth of the block.
    GXRow* const pRows = &GXChangeState().rows[kRow_IndirectMatrices + 2 * (id - GX_ITM_0)];
    // The exponent is applied here, once, so the rows hold final factors: 0.5 with an exponent of
    // 1 is stored as 1.0. The fourth component of each row is not written.
    for (u32 uiRow = 0; uiRow < 2; ++uiRow)
        for (u32 uiColumn = 0; uiColumn < 3; ++uiColumn)
            pRows[uiRow][uiColumn] = std::ldexp(matrix[uiRow][uiColumn], iExponent);
}

void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indirectStage, GXIndTexFormat format,
                      GXIndTexBiasSel bias, GXIndTexMtxID matrix, GXIndTexWrap wrapS,
                      GXIndTexWrap wrapT, bool bAddPrevious, bool /*bUnmodifiedLod*/,
                      GXIndTexAlphaSel bumpAlpha)
{
    // One bad argument drops the whole call, so the stage keeps its former setting complete.
    // Matrix ids above GX_ITM_2, which scale by the coordinate itself, are among those refused.
    if (indirectStage >= GX_MAX_INDTEXSTAGE || format > GX_ITF_3 || matrix > GX_ITM_2 ||
        wrapS > GX_ITW_0 || wrapT > GX_ITW_0 || bumpAlpha > GX_ITBA_U)
        return;
    if (GXTevStage* const pStage = ChangeStage(stage))
        pStage->indirection = {u8(indirectStage), format,      bias, matrix, wrapS, wrapT,
                               bumpAlpha,         bAddPrevious};
}

void GXSetTevDirect(GXTevStageID stage)
{
    // Resets the whole record, so nothing of an earlier GXSetTevIndirect lingers in the stage.
    if (GXTevStage* const pStage = ChangeStage(stage))
        pStage->indirection = {};
}
