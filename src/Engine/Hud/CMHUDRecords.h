#pragma once

#include "API/APIHUDTypes.h"

class BUByteReader;

/// A window as a package stores it, in one of its two aspect variants.
struct CMHUDWnd {
    static constexpr u32 kStoredSize = 132;
    static constexpr u32 kStoredSizeV7 = 136; ///< With a render priority that nothing reads.
    static constexpr u16 kVersionWithRenderPriority = 7;
    static constexpr u32 kAttributeTypesMask = 0x7;

    u32 uiTypesFlags = 0; ///< Bits 0-2: how many attribute chunks follow.
    CMHUDWndFlags_e uiFlags = kCMHUDWndFlag_None;
    BURect position;
    BURect clipRect;
    u32 uiParentCRC = 0xFFFFFFFF; ///< 0xFFFFFFFF: the root of the window's screen.
    s32 iPriority = 0;
    BUVector4 baseColors[4];
    float fRotation = 0.0f;
    BUVector2 rotationPivot;
    u32 uiScreenIdx = 0;
    float fParallax = 0.0f;
};

/// A window's text as a package stores it.
struct CMHUDTextWnd {
    static constexpr u32 kStoredSize = 68;
    static constexpr u32 kStoredSizeV5 = 60; ///< Without the scale.
    static constexpr u16 kVersionWithoutScale = 5;

    CMHUDTextWndFlags_e uiFlags = kCMHUDTextWndFlag_None;
    u32 uiStyleCRC = 0xFFFFFFFF;
    BURect margins;
    u32 uiStringCRC = 0xFFFFFFFF;
    u32 uiBestFitLineCount = 1;
    float fBestFitMaxScale = 0.0f;
    float fBestFitMinScale = 0.0f;
    float fBestFitMaxWidth = 0.0f;
    float fBestFitMaxHeight = 0.0f;
    u32 uiHorizontalAlignment = 0;
    u32 uiVerticalAlignment = 0;
    u32 uiDefaultColor = 0xFFFFFFFF; ///< 0xAARRGGBB.
    BUVector2 vScale;
};

/// A window's textures as a package stores them.
struct CMHUD2DWnd {
    static constexpr u32 kStoredSize = 80;

    u32 uiBkgTexCRC = 0xFFFFFFFF; ///< 0 or 0xFFFFFFFF: none, as for the other two.
    BUVector2 texCoords[4];
    BUVector2 texMaskCoords[4];
    u32 uiSpriteTexCRC = 0xFFFFFFFF;
    u32 uiMaskTexCRC = 0xFFFFFFFF;
    CMHUD2DWndFlags_e uiTextureFlags = kCMHUD2DWndFlag_None;
};

/// A window's 3D view as a package stores it.
struct CMHUD3DWnd {
    static constexpr u32 kStoredSize = 28;

    u32 uiObjCRC = 0xFFFFFFFF;
    BUVector3 scale;
    float fFov = 0.0f;
    BUVector2 vObjPos;
};

// Each reads one record of the version given; false if the bytes run out.
bool Decode(BUByteReader& in, u16 uiVersion, CMHUDWnd& out);
bool Decode(BUByteReader& in, u16 uiVersion, CMHUDTextWnd& out);
bool Decode(BUByteReader& in, CMHUD2DWnd& out);
bool Decode(BUByteReader& in, CMHUD3DWnd& out);
