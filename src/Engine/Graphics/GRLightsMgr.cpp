/*
 * Sets both GX colour channels to pass a colour through without hardware lighting: the vertex
 * colour, a constant or white. It reports in params that no lighting channel is in use.
 */
#include "Engine/Graphics/GRLightsMgr.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFF;

void SetUnlitChannel(u32 uiIndex, GXColorSrc source, u32 uiColor, GXDiffuseFn diffuseFn)
{
    if (source == GX_SRC_REG)
        gpRSMgrPtr->SetChanMatColor(GX_COLOR0A0 + uiIndex, uiColor);
    gpRSMgrPtr->SetChanCtrl(GX_COLOR0A0 + uiIndex, false, GX_SRC_REG, source, GX_LIGHT_NULL,
                            diffuseFn, GX_AF_NONE);
}

} // namespace

void GRLightsMgr::ApplySelectedLights(GRLightApplicationRunTimeParams& params)
{
    // A white constant counts as no colour at all, so a textured surface can then do without a
    // channel. Any other constant replaces the vertex colour, through the material register.
    const bool bConstant = params.uiFlags & kLightApply_ConstantColor;
    const bool bVertexColor =
        (params.uiFlags & kLightApply_VertexColor) && !(bConstant && params.uiDiffConst == kWhite);

    if (bVertexColor)
        SetUnlitChannel(0, bConstant ? GX_SRC_REG : GX_SRC_VTX, params.uiDiffConst, GX_DF_CLAMP);
    else
        SetUnlitChannel(0, GX_SRC_REG, kWhite, GX_DF_NONE);
    SetUnlitChannel(1, GX_SRC_REG, kWhite, GX_DF_NONE);

    // The GPU needs a channel or a texture coordinate.
    gpRSMgrPtr->SetNumChans(bVertexColor || !(params.uiFlags & kLightApply_Textured) ? 1 : 0);
    params.uiLightingColChanIdx = kNoLightingChannel;
    params.uiLightingScale = GX_CS_SCALE_1;
}
