#include "Scenes/Hud.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWHud.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Hud/CMHUDRecords.h"

namespace {

/// The lights of the pause screen's ball, and only of it.
constexpr u32 kHudLightMask = 0x80000000;

constexpr BUVector4 kPanel = {0.04f, 0.07f, 0.16f, 0.6f};
constexpr BUVector4 kDim = {0.0f, 0.0f, 0.0f, 0.6f};

constexpr CMHUDWndFlags_e kShown = kCMHUDWndFlag_Visible;
constexpr CMHUDWndFlags_e kPainted = kCMHUDWndFlag_Background;
/// The window's alignment and scale of its text, not its style's.
constexpr CMHUDTextWndFlags_e kOwnLayout =
    kCMHUDTextWndFlag_OwnHAlign | kCMHUDTextWndFlag_OwnVAlign | kCMHUDTextWndFlag_OwnScale;

/// A 16:9 screen shows the same picture wider, so a window keeps its shape on it when its width
/// shrinks by 3/4. `fHold` is the point of the window that stays in place: 0 its left, 1 its right.
DWHudVariant Wide(DWHudVariant variant, float fHold)
{
    const float fWidth = variant.position.w * 0.75f;
    variant.position.x += (variant.position.w - fWidth) * fHold;
    variant.position.w = fWidth;
    variant.uiFlags |= kCMHUDWndFlag_Wide;
    return variant;
}

/// A window of the same fractions on both screens, as children of a window that adapts are.
DWResource Window(const std::string& name, const DWHudVariant& variant)
{
    return DWHudWindow(name, {variant});
}

/// A window that keeps its shape: narrower on 16:9.
DWResource ShapedWindow(const std::string& name, const DWHudVariant& variant, float fHold)
{
    return DWHudWindow(name, {variant, Wide(variant, fHold)}, false);
}

/// The pause screen lies under the corner and the notice, which stay readable over it.
constexpr s32 kUnderPriority = 0;
constexpr s32 kOverPriority = 1;

DWHudVariant Panel(const BURect& position, CMHUDWndFlags_e uiFlags, const BUVector4& color,
                   s32 iPriority = kOverPriority)
{
    return {.uiFlags = uiFlags,
            .position = position,
            .iPriority = iPriority,
            .colors = {color, color, color, color}};
}

/// The corner's and the notice's text, a little smaller than the style's, to fit their panels.
constexpr float kSmall = 0.8f;

/// Text in the HUD's style, left-aligned or centred, from a string of the table or set later.
DWHudVariant Text(const std::string& parent, const BURect& position, u32 uiHorizontal,
                  const std::string& string = {}, float fScale = kSmall)
{
    return {.uiFlags = kShown,
            .position = position,
            .parent = parent,
            .text = DWHudText{.uiFlags = kOwnLayout,
                              .style = "HudText",
                              .string = string,
                              .uiHorizontal = uiHorizontal,
                              .vScale = {fScale, fScale}}};
}

/// The counter and the clock, in the top right corner.
void AddCorner(DWPackage& package)
{
    package.Add(ShapedWindow("HudCorner",
                             Panel({0.55f, 0.03f, 0.42f, 0.14f}, kShown | kPainted, kPanel), 1.0f));
    package.Add(
        Window("HudCrates", Text("HudCorner", {0.06f, 0.04f, 0.9f, 0.46f}, kHUDHAlign_Left)));
    package.Add(Window("HudClock", Text("HudCorner", {0.06f, 0.5f, 0.9f, 0.46f}, kHUDHAlign_Left)));
}

void AddNotice(DWPackage& package)
{
    package.Add(
        ShapedWindow("HudNotice", Panel({0.3f, 0.2f, 0.4f, 0.09f}, kPainted, kPanel), 0.5f));
    package.Add(Window("HudNoticeText", Text("HudNotice", {0, 0, 1, 1}, kHUDHAlign_Center)));
}

/// A dimmed screen, with a view of a ball of its own turning in the middle.
void AddPauseScreen(DWPackage& package)
{
    package.Add(Window("HudPause", Panel({0, 0, 1, 1}, kPainted, kDim, kUnderPriority)));
    package.Add(Window("HudPauseTitle", Text("HudPause", {0.2f, 0.76f, 0.6f, 0.1f},
                                             kHUDHAlign_Center, "Paused", 1.0f)));
    // Square on a 4:3 screen: 0.3 of its width is 0.4 of its height.
    DWHudVariant view{.uiFlags = kShown,
                      .position = {0.35f, 0.3f, 0.3f, 0.4f},
                      .parent = "HudPause",
                      .view = DWHud3D{.object = "HudBall", .vScale = {0.8f, 0.8f, 0.8f}}};
    package.Add(ShapedWindow("HudPauseView", view, 0.5f));

    package.Add(DWGameObj{.name = "HudBall", .uiPausableMask = 0}.Resource(
        DW3dObj{.geometry = "Ball", .uiLightMask = kHudLightMask}));
    const BUVector3 vToLight = Normalized(BUVector3(-0.5f, 0.6f, -0.6f));
    const BUVector3 vRight = Normalized(Cross(vToLight, kvAxisY));
    package.Add(DWGameObj{.name = "HudSun",
                          .local = BUMatrix(vRight, Cross(vRight, vToLight), -vToLight, kvZero)}
                    .Resource(DWLight{.uiFlags = kLightFlag_Directional | kLightFlag_HUD,
                                      .uiRenderCamMask = 0,
                                      .uiObjEffectMask = kHudLightMask}));
    package.Add(
        DWGameObj{.name = "HudSky"}.Resource(DWLight{.uiFlags = kLightFlag_Ambient | kLightFlag_HUD,
                                                     .uiRenderCamMask = 0,
                                                     .uiObjEffectMask = kHudLightMask,
                                                     .vColor = {0.45f, 0.45f, 0.5f}}));
}

} // namespace

void AddSubtitleWindow(DWPackage& package, const char* pszName)
{
    const DWHudVariant line{.uiFlags = kCMHUDWndFlag_None,
                            .position = {0.05f, 0.8f, 0.9f, 0.15f},
                            .iPriority = kOverPriority,
                            .text = DWHudText{.style = "Subtitle"}};
    package.Add(ShapedWindow(pszName, line, 0.5f));
}

void AddCaption(DWPackage& package, const char* pszScene)
{
    package.Add(ShapedWindow("HudCaption",
                             Panel({0.03f, 0.03f, 0.45f, 0.14f}, kShown | kPainted, kPanel), 0.0f));
    package.Add(
        Window("HudCaptionText", Text("HudCaption", {0.04f, 0.04f, 0.94f, 0.92f}, kHUDHAlign_Left,
                                      std::string("Caption") + pszScene, 0.65f)));
}

void AddHud(DWPackage& package)
{
    AddCorner(package);
    AddNotice(package);
    AddSubtitleWindow(package, "HudSubtitle");
    AddPauseScreen(package);
    package.Add(DWLogicCode("Hud"));
    package.Add(DWGameObj{.name = "Hud", .uiPausableMask = 0, .logics = {{"Hud"}}}.Resource());
}

void AddDiscNotice(DWPackage& package)
{
    // Over everything else the game shows.
    constexpr s32 kOnTop = 10;
    constexpr BUVector4 kDark = {0.0f, 0.0f, 0.0f, 0.8f};
    package.Add(Window("DiscNotice", Panel({0, 0, 1, 1}, kPainted, kDark, kOnTop)));
    package.Add(Window("DiscNoticeText",
                       Text("DiscNotice", {0.1f, 0.3f, 0.8f, 0.4f}, kHUDHAlign_Center, {}, 1.0f)));
    package.Add(DWLogicCode("DiscNotice"));
    package.Add(DWGameObj{.name = "DiscNotice", .uiPausableMask = 0, .logics = {{"DiscNotice"}}}
                    .Resource());
}
