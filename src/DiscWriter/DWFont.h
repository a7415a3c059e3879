#pragma once

#include "API/HUDAlignment.h"
#include "BaseUtils/Math/BUVector2.h"
#include "DiscWriter/DWPackage.h"

struct DWFontChar {
    u32 uiCode = 0;
    u16 uiTextureIndex = 0;
    u16 uiFlags = 0;
    BUVector2 texCoordsTopLeft = {};
    BUVector2 texCoordsBottomRight = {};
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float fHeightOffset = 0.0f;
    float fKerning[4] = {}; ///< Top left, bottom left, top right, bottom right.
};

struct DWFontDesc {
    std::vector<std::string> textures = {};
    std::vector<DWFontChar> chars = {};
    float fCharSpacing = 0.0f;
    float fSpaceSize = 0.0f;
    float fLineHeight = 0.0f;
    float fWobbleIntensity = 0.0f;
    bool bAlphaTest = false;
    u32 uiAlphaTestRef = 0;
};

DWResource DWFont(const std::string& name, const DWFontDesc& desc);

struct DWTextStyleDesc {
    std::string font;
    u32 uiFlags = 0;
    HUDAlignment alignment = {kHUDHAlign_Left, kHUDVAlign_Top};
    u32 uiDefaultColor = 0xFFFFFFFF; ///< Alpha, red, green and blue, from the top byte down.
    BUVector2 vScale = {1.0f, 1.0f};
    BUVector2 vShadowOffset = {};
    u32 uiShadowColor = 0;
    float fFontCharSpacing = 0.0f;
    float fFontSpaceSize = 0.0f;
    float fFontMonospaceWidth = 0.0f;
};

/// Acquiring the style acquires its font.
DWResource DWTextStyle(const std::string& name, const DWTextStyleDesc& desc);
