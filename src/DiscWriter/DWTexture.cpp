/*
 * Turns a picture and its description into a texture resource: fills in the header, then encodes
 * the texels with all their mip levels. CMPRWithAlpha is the one format that yields two sets of
 * texels, colours and alpha, which share one header and level count.
 */
#include "DiscWriter/DWTexture.h"

#include <algorithm>
#include <bit>

namespace {

constexpr u32 kFlag_CanRepeat = 0x40;

GXTexFmt ToGXFormat(DWTextureFormat eFormat)
{
    // Indexed by the enum's value, so the order must follow DWTextureFormat. The second GX_TF_CMPR
    // stands in CMPRWithAlpha's place.
    constexpr GXTexFmt kFormats[] = {GX_TF_RGBA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_CMPR,
                                     GX_TF_CMPR,  GX_TF_I4,     GX_TF_I8};
    return kFormats[static_cast<u32>(eFormat)];
}

} // namespace

DWResource DWTexture(const std::string& name, const GXImage& image, const DWTextureDesc& desc)
{
    // A 64 by 48 picture doesn't get the flag, since 48 has two bits set.
    const bool bRepeats = std::has_single_bit(image.uiWidth) && std::has_single_bit(image.uiHeight);
    DWTextureHeader header = {.uiWidth = image.uiWidth,
                              .uiHeight = image.uiHeight,
                              .uiTextureFormat = static_cast<u32>(desc.eFormat),
                              .uiNumberMipMap = desc.uiLevelCount,
                              .uiAnisotropy = desc.uiAnisotropy,
                              .uiFlags = bRepeats ? kFlag_CanRepeat : 0,
                              .uiLightMapPower = desc.uiLightMapPower};
    std::ranges::copy(desc.uiLightMapHue, header.uiLightMapHue);

    const auto encode = [&](const GXImage& picture, GXTexFmt format) {
        return DWEncodeTexels(picture, format, desc.uiLevelCount);
    };
    if (desc.eFormat != DWTextureFormat::CMPRWithAlpha)
        return DWTextureResource(name, header, encode(image, ToGXFormat(desc.eFormat)));

    // Full alpha in the colours keeps the block encoder from treating pixels as transparent and
    // losing their colour. In the other picture alpha becomes grey, which the luma of GX_TF_I8
    // returns unchanged.
    GXImage colors = image;
    GXImage alphas = image;
    for (GXColor& pixel : colors.pixels)
        pixel.a = 255;
    for (GXColor& pixel : alphas.pixels)
        pixel = {pixel.a, pixel.a, pixel.a, 255};
    return DWTextureResource(name, header, encode(colors, GX_TF_CMPR), encode(alphas, GX_TF_I8));
}

DWResource DWPlainTexture(const std::string& name, GXColor color, u32 uiWidth, u32 uiHeight)
{
    return DWTexture(name, DWPaintImage(uiWidth, uiHeight, [=](u32, u32) { return color; }));
}
