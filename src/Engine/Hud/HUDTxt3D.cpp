// The strings of materials, and their layout requests.

#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"

namespace {

// Fills the Text3DInfo of a string shown on a material, and combines it with its
// MaterialText3DInfo into the TextInfo that the layout works from. The SetTextInfo overloads meet
// in the one that takes HUDTextArgs, which formats into a work buffer and stores the result
// through ReplaceString, while SetFormatedTextInfo stores text that is already made.
// FillTextInfoFromMaterial takes scale, alignment and colour from the material when its flag says
// so or there is no style, and from the style otherwise.
constexpr u32 kMaterialLinesToPrint = 1024;

} // namespace

u32 HUDTxtMgr::SetTextInfo(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace,
                           HUDTextArgs& args)
{
    // The buffer holds the text only until ReplaceString copies it into pInfo. The length returned
    // counts control codes as well, unlike uiNbCharsOut.
    MMAutoWorkBuffer<char16_t> block(kMaxTextLength);
    bool bDynamic = false;
    const u32 uiLength = FormatTextID(block.data(), hText, 0, false, bEmptyReplace,
                                      pInfo->uiTagContext, args, &bDynamic);
    ReplaceString(block.data(), pInfo->uiNbCharsOut, pInfo->pString);
    pInfo->bInitialString = !bDynamic;
    // The handle alone cannot give a dynamic text again, so uiStringID then keeps its earlier
    // value.
    if (!bDynamic)
        pInfo->uiStringID = hText;
    return uiLength;
}

u32 HUDTxtMgr::SetTextInfoV(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace, va_list args)
{
    return HUDWithArgs(args, [&](HUDTextArgs& source) {
        // An exact match on HUDTextArgs& outranks the ellipsis, so this reaches the formatting
        // overload and not the variadic one, which would call back here.
        return SetTextInfo(pInfo, hText, bEmptyReplace, source);
    });
}

// The arguments follow a bool, which the callers' interface keeps; every compiler that builds the
// engine starts the list after it as after an int, which clang alone warns of.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
u32 HUDTxtMgr::SetTextInfo(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace, ...)
{
    va_list args;
    va_start(args, bEmptyReplace);
    const u32 uiLength = SetTextInfoV(pInfo, hText, bEmptyReplace, args);
    va_end(args);
    return uiLength;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

void HUDTxtMgr::SetFormatedTextInfo(Text3DInfo*& pInfo, const char16_t* pText)
{
    // pInfo is a reference, so an object made here goes back to the caller, and nothing here
    // deletes it.
    if (!pInfo)
        pInfo = new Text3DInfo;
    ReplaceString(pText, pInfo->uiNbCharsOut, pInfo->pString);
    pInfo->bInitialString = false;
}

void HUDTxtMgr::FillTextInfoFromMaterial(TextInfo& info, const Text3DInfo* pInfo,
                                         const MaterialText3DInfo* pMatInfo)
{
    const RZTextStyle* pStyle = pMatInfo->pStyle;
    const RZFont* pFont = pStyle ? pStyle->mpRefFont : nullptr;
    const MaterialTextFlags_e uiFlags = pMatInfo->uiFlags;
    info.uiFlags = 0;
    info.Pos = {0.0f, 0.0f, pMatInfo->Dimension.x, pMatInfo->Dimension.y};
    info.Margins = {};
    info.fRefWidth = info.fRefHeight = 1.0f;
    info.pStyle = pMatInfo->pStyle;
    info.vScale =
        uiFlags & kMaterialText_OwnScale || !pStyle ? pMatInfo->vTextScale : pStyle->mvTextScale;
    info.fOffsetX = pInfo->fOffsetX + pMatInfo->fOffsetX;
    info.fOffsetY = pInfo->fOffsetY + pMatInfo->fOffsetY;
    info.uiFirstLineToPrint = 0;
    info.uiNbLinesToPrint = kMaterialLinesToPrint;
    info.pParent = nullptr;
    info.fTextOpacity = pInfo->fTextOpacity;
    info.mergedTextAlignment =
        uiFlags & kMaterialText_OwnAlignment || !pStyle ? pMatInfo->alignment : pStyle->mAlignment;
    // pFont comes from pStyle, so pStyle is set in here. Without a font both spacings stay as they
    // were, and ComputeText makes no records.
    if (pFont) {
        info.fMergedCharSpacing = pStyle->muiFlags & RZTextStyle::kFlag_OwnCharSpacing
                                      ? pStyle->mfFontCharSpacing
                                      : pFont->mfBaseCharSpacing;
        info.fMergedSpaceSize = pStyle->muiFlags & RZTextStyle::kFlag_OwnSpaceSize
                                    ? pStyle->mfFontSpaceSize
                                    : pFont->mfBaseSpaceSize;
    }
    std::copy(std::begin(pInfo->AlternateColors), std::end(pInfo->AlternateColors),
              info.AlternateColors);
    const BUVector4 vColor = uiFlags & kMaterialText_OwnColor || !pStyle ? pMatInfo->vDefaultColor
                                                                         : pStyle->mvDefaultColor;
    std::fill(std::begin(info.Colors), std::end(info.Colors), vColor);
}
