#pragma once

#include "DiscWriter/DWPictureResources.h"
#include "DiscWriter/DWTexels.h"

/// The numbers of docs/formats/picture-resources.md.
enum class DWTextureFormat : u32 { RGBA8, RGB565, RGB5A3, CMPR, CMPRWithAlpha, I4, I8 };

struct DWTextureDesc {
    DWTextureFormat eFormat = DWTextureFormat::RGBA8;
    u8 uiLevelCount = 1;
    u8 uiAnisotropy = 0;
    u8 uiLightMapHue[3] = {};
    u8 uiLightMapPower = 0;
};

/// A texture resource of this picture. It can repeat if both sides are powers of two.
DWResource DWTexture(const std::string& name, const GXImage& image, const DWTextureDesc& desc = {});

/// A texture of one colour.
DWResource DWPlainTexture(const std::string& name, GXColor color, u32 uiWidth = 8,
                          u32 uiHeight = 8);
