#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"
#include "BaseUtils/Math/BUVector4.h"
#include "DiscWriter/DWPackage.h"

#include <optional>

/// A window's images as a package stores them. Names of textures; empty for none.
struct DWHud2D {
    std::string background;
    BUVector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    BUVector2 maskCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::string sprites;
    std::string mask;
    CMHUD2DWndFlags_e uiTextureFlags = kCMHUD2DWndFlag_None;
};

/// A window's view of a game object.
struct DWHud3D {
    std::string object;
    BUVector3 vScale{1.0f, 1.0f, 1.0f};
    float fFov = 0.0f;
    BUVector2 vObjPos{0.5f, 0.5f};
};

/// A window's text: a style and a string named by their names; empty for the defaults.
struct DWHudText {
    CMHUDTextWndFlags_e uiFlags = kCMHUDTextWndFlag_None;
    std::string style;
    BURect margins{0, 0, 0, 0};
    std::string string;
    u32 uiBestFitLineCount = 1;
    float fBestFitMaxScale = 1.0f, fBestFitMinScale = 1.0f;
    float fBestFitMaxWidth = 1.0f, fBestFitMaxHeight = 1.0f;
    u32 uiHorizontal = 1, uiVertical = 1;
    u32 uiDefaultColor = 0xFFFFFFFF; ///< 0xAARRGGBB.
    BUVector2 vScale{0.0f, 0.0f};
    u16 uiVersion = 6; ///< 5 leaves the scale out.
};

/// One aspect variant of a window. kCMHUDWndFlag_Wide marks the 16:9 one.
struct DWHudVariant {
    CMHUDWndFlags_e uiFlags = kCMHUDWndFlag_Visible;
    BURect position{0, 0, 1, 1};
    BURect clipRect{0, 0, 1, 1};
    std::string parent; ///< Empty: the screen's root.
    s32 iPriority = 0;
    BUVector4 colors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float fRotation = 0.0f;
    BUVector2 pivot{0.5f, 0.5f};
    u32 uiScreen = 0;
    float fParallax = 0.0f;
    u16 uiHeaderVersion = 1; ///< 7 adds a render priority.
    std::optional<DWHudText> text;
    std::optional<DWHud2D> image;
    std::optional<DWHud3D> view;
};

/// A window of the HUD library. One variant serves both screens unless told otherwise: with
/// `bBothAspects` a copy with the 16:9 flag follows each variant.
DWResource DWHudWindow(const std::string& name, std::vector<DWHudVariant> variants,
                       bool bBothAspects = true);

/// The variant chunks alone, for tests that write their own.
DWChunk DWHudWindowChunk(const std::vector<DWHudVariant>& variants);

/// A HUD 3D object: a hierarchy of game objects below a root 3D object, with named components.
struct DWHud3DObjComponent {
    std::string component;
    std::string object;
};
DWResource DWHud3DObject(const std::string& name, const std::string& root, u32 uiPriority = 0,
                         const std::vector<DWHud3DObjComponent>& components = {});
