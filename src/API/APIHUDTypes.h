#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "API/HUDAlignment.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"
#include "BaseUtils/Math/BUVector4.h"

/// A window: 0xFFFFFFFE is the root of the screen, a handle with bit 31 set a window made at run
/// time (its slot in bits 16-30, the slot's serial below), and any other a package's window (the
/// package in bits 16-27, its index below). 3D objects of the HUD are named like package windows.
using HUDWndHandle = u32;
using HUD3DObjHandle = u32;
inline constexpr HUDWndHandle kHUDWndHandleInvalid = 0xFFFFFFFF;
inline constexpr HUDWndHandle kHUDWndHandleRoot = 0xFFFFFFFE;
inline constexpr HUDWndHandle kHUDWndHandleRootLimit = 0xFFFFFFFD; ///< The root of a second screen.
inline constexpr HUDWndHandle kHUDWndHandleRunTime = 0x80000000;
inline constexpr HUD3DObjHandle kHUD3DObjHandleInvalid = 0xFFFFFFFF;

constexpr u32 MakeHUDHandle(u32 uiPackageID, u32 uiIndex)
{
    return uiPackageID << 16 | uiIndex;
}
constexpr u32 HUDWndHandleGetPak(HUDWndHandle hWindow)
{
    return hWindow >> 16 & 0xFFF;
}
constexpr u32 HUDWndHandleGetIdx(HUDWndHandle hWindow)
{
    return hWindow & 0xFFFF;
}
constexpr bool HUDWndHandleIsRoot(HUDWndHandle hWindow)
{
    return hWindow == kHUDWndHandleRoot || hWindow == kHUDWndHandleRootLimit;
}
constexpr u32 HUD3DObjHandleGetPak(HUD3DObjHandle hObj)
{
    return hObj >> 16 & 0xFFF;
}
constexpr u32 HUD3DObjHandleGetIdx(HUD3DObjHandle hObj)
{
    return hObj & 0xFFFF;
}

/// A sprite of a window: its layer in the top byte, its index in the layer below.
using SpriteHandle = u32;
inline constexpr SpriteHandle kSpriteHandleInvalid = 0xFFFFFFFF;

/// The bits of a window's flag word, as the logic reads and changes them (WndGetFlags, WndAddFlags,
/// HUDWndParam). A window is shown while both kHUDWndFlag_Visible and kHUDWndFlag_PackageActive
/// are set. Bits that are not named mean nothing.
enum HUDWndFlags_e : u32 {
    kHUDWndFlag_None = 0,
    kHUDWndFlag_Visible = 0x1, ///< Shown by the logic.
    /// Its position, and its own clip, are fractions of the screen, not of the parent.
    kHUDWndFlag_ScreenRelative = 0x2,
    kHUDWndFlag_OwnClip = 0x4,       ///< It clips to a rectangle of its own.
    kHUDWndFlag_ClipToParent = 0x8,  ///< It clips to its parent's clip, and so do its descendants.
    kHUDWndFlag_Wide = 0x20,         ///< Laid out for a 16:9 screen.
    kHUDWndFlag_Background = 0x40,   ///< Its rectangle is painted in its corner colours.
    kHUDWndFlag_RunTime = 0x80,      ///< Made at run time, not loaded; no call changes it.
    kHUDWndFlag_HitTest = 0x100,     ///< Hit tests find it.
    kHUDWndFlag_InheritMask = 0x200, ///< Its image takes the mask of the nearest ancestor with one.
    kHUDWndFlag_PackageActive = 0x400, ///< Its package is active; the engine sets it.
    kHUDWndFlag_TextNoWordWrap = 0x800,
    kHUDWndFlag_InheritColor = 0x1000,    ///< Its colours are modulated by its parent's.
    kHUDWndFlag_TextBlendColors = 0x2000, ///< Its text's colours blend with its corner colours.
    kHUDWndFlag_TextBestFit = 0x4000,     ///< A new text scales to fit, as the best-fit values say.
    kHUDWndFlag_ModulateDescendants = 0x8000, ///< All its descendants take their parents' colours.
    kHUDWndFlag_TextOwnHAlign = 0x10000,      ///< Its text's horizontal alignment, not the style's.
    kHUDWndFlag_TextOwnVAlign = 0x20000,      ///< Its text's vertical alignment, not the style's.
    kHUDWndFlag_TextOwnColor = 0x40000,       ///< Its text's default colour, not the style's.
    /// Its resources were asked for at once; it gives that request back when it goes.
    kHUDWndFlag_ResourcesAtStartup = 0x80000,
    kHUDWndFlag_KeepResources = 0x100000, ///< It never gives its requests back. Also marks roots.
    kHUDWndFlag_InScreenshots = 0x200000, ///< Drawn even in a screenshot without the HUD.
    kHUDWndFlag_TextOwnScale =
        0x400000, ///< Its text's scale, from its parameters, not the style's.
    kHUDWndFlag_ClipInPixels = 0x800000, ///< Its own clip is in pixels of the screen.

    kHUDWndFlags_Shown = kHUDWndFlag_Visible | kHUDWndFlag_PackageActive,
    kHUDWndFlags_Kept = kHUDWndFlag_RunTime | kHUDWndFlag_PackageActive |
                        kHUDWndFlag_ResourcesAtStartup | kHUDWndFlag_KeepResources,
    kHUDWndFlags_DrawnInScreenshots = kHUDWndFlag_KeepResources | kHUDWndFlag_InScreenshots,
};
API_FLAG_OPERATORS(HUDWndFlags_e)

/// The flags of a window as a package stores them (`DWHudVariant::uiFlags`), which loading turns
/// into window flags. The text's three take effect only in a window with text.
enum CMHUDWndFlags_e : u32 {
    kCMHUDWndFlag_None = 0,
    kCMHUDWndFlag_Visible = 0x1,
    kCMHUDWndFlag_ScreenRelative = 0x2,
    kCMHUDWndFlag_OwnClip = 0x4,
    kCMHUDWndFlag_ClipToParent = 0x8,
    kCMHUDWndFlag_Wide = 0x10, ///< This variant of the window is the 16:9 screen's.
    kCMHUDWndFlag_Background = 0x20,
    kCMHUDWndFlag_HitTest = 0x40,
    kCMHUDWndFlag_InheritColor = 0x80,
    kCMHUDWndFlag_TextNoWordWrap = 0x100,
    kCMHUDWndFlag_TextBlendColors = 0x200,
    kCMHUDWndFlag_TextBestFit = 0x8000,
    kCMHUDWndFlag_InheritMask = 0x800000,
};
API_FLAG_OPERATORS(CMHUDWndFlags_e)

/// The flags of a window's text as a package stores them (`DWHudText::uiFlags`): which of the text
/// record's own values replace its style's.
enum CMHUDTextWndFlags_e : u32 {
    kCMHUDTextWndFlag_None = 0,
    kCMHUDTextWndFlag_OwnHAlign = 0x10000,
    kCMHUDTextWndFlag_OwnVAlign = 0x20000,
    kCMHUDTextWndFlag_OwnColor = 0x40000,
    kCMHUDTextWndFlag_OwnScale = 0x80000,
};
API_FLAG_OPERATORS(CMHUDTextWndFlags_e)

/// The flags of a window's textures as a package stores them (`DWHud2D::uiTextureFlags`).
enum CMHUD2DWndFlags_e : u32 {
    kCMHUD2DWndFlag_None = 0,
    kCMHUD2DWndFlag_FlipTexU = 0x400,
    kCMHUD2DWndFlag_FlipTexV = 0x800,
    kCMHUD2DWndFlag_FlipMaskU = 0x1000,
    kCMHUD2DWndFlag_FlipMaskV = 0x2000,
    kCMHUD2DWndFlag_Wrap = 0x4000,
    kCMHUD2DWndFlag_PointFiltering = 0x400000,
    kCMHUD2DWndFlag_Additive = 0x1000000,
};
API_FLAG_OPERATORS(CMHUD2DWndFlags_e)

/// Where a point of a 3D view falls: in fractions of the window without either flag.
enum HUDScreenCoordFlags_e : u32 {
    kScreenCoord_None = 0,
    kScreenCoord_AddWindowOrigin = 0x1, ///< Measured from the screen's corner, not the window's.
    kScreenCoord_Pixels = 0x2,          ///< In pixels, not in fractions of the window.
};
API_FLAG_OPERATORS(HUDScreenCoordFlags_e)

enum HUDStructIds_e : u32 {
    kHUDStructId_HUDWndParam = 0xC3D40000,
    kHUDStructId_HUDTextWndParam = 0xC3D40001,
    kHUDStructId_HUD2dWndParam = 0xC3D40002,
    kHUDStructId_HUD3dWndParam = 0xC3D40003,
};

/// What a window made by type gets besides the window itself.
enum HUDWndTypesDeprecated_e : u32 {
    kHUDWndType_Base,
    kHUDWndType_Text,
    kHUDWndType_2D,
    kHUDWndType_3D,
};

/// A window's place and colours. The defaults are a white window that fills its parent. Colours run
/// top-left, top-right, bottom-right, bottom-left.
struct HUDWndParam {
    HUDStructIds_e uiStructId = kHUDStructId_HUDWndParam;
    u32 uiSizeof = sizeof(HUDWndParam);
    HUDWndHandle uiWindowId = kHUDWndHandleInvalid;
    HUDWndFlags_e uiFlags = kHUDWndFlag_None;
    HUDAlignment anchorAlign{kHUDHAlign_Left, kHUDVAlign_Top};
    BURect position{0.0f, 0.0f, 1.0f, 1.0f};
    BURect clipRect{0.0f, 0.0f, 1.0f, 1.0f};
    HUDWndHandle uiParentId = kHUDWndHandleInvalid; ///< Or, in a package, the parent's CRC.
    s32 iPriority = 0;
    BUVector4 baseColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float fRotation = 0.0f; ///< Radians.
    BUVector2 rotationPivot{0.5f, 0.5f};
    float fParallax = 0.0f;
};
static_assert(sizeof(HUDWndParam) == 144);

/// A window's text. Scales of 0 take the style's; the best-fit values bound the scale that
/// makes the text fit.
struct HUDTextWndParam {
    HUDStructIds_e uiStructId = kHUDStructId_HUDTextWndParam;
    u32 uiSizeof = sizeof(HUDTextWndParam);
    ResourceHandle hResStyle = kResourceHandleInvalid;
    BURect margins{0.0f, 0.0f, 0.0f, 0.0f}; ///< Left, top, right, bottom.
    StringHandle hString = kStringHandleInvalid;
    u32 uiBestFitLineCount = 1;
    float fBestFitMaxScale = 0.01f;
    float fBestFitMinScale = 0.01f;
    float fBestFitMaxWidth = 0.01f;
    float fBestFitMaxHeight = 0.01f;
    HUDAlignment textAlignment{kHUDHAlign_Center, kHUDVAlign_Center};
    BUVector4 vTextDefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    BUVector2 vScale{0.0f, 0.0f};
};
static_assert(sizeof(HUDTextWndParam) == 84);

/// A window's textures. Coordinates run top-left, top-right, bottom-right, bottom-left.
struct HUD2dWndParam {
    HUDStructIds_e uiStructId = kHUDStructId_HUD2dWndParam;
    u32 uiSizeof = sizeof(HUD2dWndParam);
    ResourceHandle hResBkgTex = kResourceHandleInvalid;
    BUVector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ResourceHandle hResMaskTex = kResourceHandleInvalid;
    BUVector2 maskTexCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ResourceHandle hResSpriteTex = kResourceHandleInvalid;
    bool bWrapTexture = false;
    bool bTexPointFiltering = false;
    bool bFlipTexU = false;
    bool bFlipTexV = false;
    bool bFlipMaskU = false;
    bool bFlipMaskV = false;
    bool bAdditive = false;
};
static_assert(sizeof(HUD2dWndParam) == 92);

/// The object that a window shows, where in the window (x and y as fractions), how large, and with
/// which vertical field of view (radians; 0 is a parallel view).
struct HUD3dWndParam {
    HUDStructIds_e uiStructId = kHUDStructId_HUD3dWndParam;
    u32 uiSizeof = sizeof(HUD3dWndParam);
    GameObjHandle hGameObj = kGameObjHandleInvalid;
    BUVector3 objScale{1.0f, 1.0f, 1.0f};
    BUVector3 objPosition{0.5f, 0.5f, 1.0f};
    float fFov = 0.0f;
};
static_assert(sizeof(HUD3dWndParam) == 40);

/// As a package stores it: the object is named by its CRC until the package's objects exist.
struct HUD3dWndLoadParam : HUD3dWndParam {
    u32 uiGameObjCRC = 0xFFFFFFFF;
};

/// The bits of a sprite's flag word. A sprite is drawn with all three; the logic sets only
/// kHUDSpriteFlag_Shown, and may keep bits of its own beside it.
enum HUDSpriteFlags_e : u32 {
    kHUDSpriteFlag_None = 0,
    kHUDSpriteFlag_InUse = 0x1, ///< The engine's.
    kHUDSpriteFlag_Shown = 0x2,
    kHUDSpriteFlag_Filled = 0x4, ///< The engine's: the logic has set it once.
    kHUDSpriteFlags_Drawn = kHUDSpriteFlag_InUse | kHUDSpriteFlag_Shown | kHUDSpriteFlag_Filled,
};
API_FLAG_OPERATORS(HUDSpriteFlags_e)

/// One sprite as the logic reads and writes it; corner k of each array is the sprite's corner k.
struct HUDSprite {
    SpriteHandle hSprite = kSpriteHandleInvalid;
    BUVector2 coords[4];
    BUVector2 uvs[4];
    BUVector4 colors[4];
    HUDSpriteFlags_e uiFlags = kHUDSpriteFlag_None;
};
