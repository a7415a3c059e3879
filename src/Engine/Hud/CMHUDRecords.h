#pragma once

#include "API/APIHUDTypes.h"

class BUByteReader;

/// The stored flags of a window, which loading turns into window flags.
enum CMHUDWndFlags_e : u32 {
    kCMHUDWndFlag_Visible = 0x1,
    kCMHUDWndFlag_ScreenRelative = 0x2,
    kCMHUDWndFlag_OwnClip = 0x4,
    kCMHUDWndFlag_ClipToParent = 0x8,
    kCMHUDWndFlag_Wide = 0x10,
    kCMHUDWndFlag_Background = 0x20,
    kCMHUDWndFlag_HitTest = 0x40,
    kCMHUDWndFlag_InheritColor = 0x80,
    kCMHUDWndFlag_TextWordWrap = 0x100,
    kCMHUDWndFlag_TextOption2000 = 0x200,
    kCMHUDWndFlag_TextBestFit = 0x8000,
    kCMHUDWndFlag_InheritMask = 0x800000,
};

/// The stored flags of a window's text.
enum CMHUDTextWndFlags_e : u32 {
    kCMHUDTextWndFlag_Option10000 = 0x10000,
    kCMHUDTextWndFlag_Option20000 = 0x20000,
    kCMHUDTextWndFlag_Option40000 = 0x40000,
    kCMHUDTextWndFlag_Option400000 = 0x80000,
};

/// The stored flags of a window's textures.
enum CMHUD2DWndFlags_e : u32 {
    kCMHUD2DWndFlag_FlipTexU = 0x400,
    kCMHUD2DWndFlag_FlipTexV = 0x800,
    kCMHUD2DWndFlag_FlipMaskU = 0x1000,
    kCMHUD2DWndFlag_FlipMaskV = 0x2000,
    kCMHUD2DWndFlag_Wrap = 0x4000,
    kCMHUD2DWndFlag_PointFiltering = 0x400000,
    kCMHUD2DWndFlag_Additive = 0x1000000,
};

/// A window as a package stores it, in one of its two aspect variants.
struct CMHUDWnd {
    static constexpr u32 kStoredSize = 132;
    static constexpr u32 kStoredSizeV7 = 136; ///< With a render priority that nothing reads.
    static constexpr u16 kVersionWithRenderPriority = 7;
    static constexpr u32 kAttributeTypesMask = 0x7;

    u32 uiTypesFlags = 0; ///< Bits 0-2: how many attribute chunks follow.
    u32 uiFlags = 0;      ///< CMHUDWndFlags_e.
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

    u32 uiFlags = 0; ///< CMHUDTextWndFlags_e.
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
    u32 uiTextureFlags = 0; ///< CMHUD2DWndFlags_e.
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
