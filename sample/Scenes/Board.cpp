#include "Scenes/Board.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHud.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Hud/CMHUDRecords.h"

namespace {

/// The lights of the board's gem, and only of it.
constexpr u32 kBoardLightMask = 0x40000000;

constexpr CMHUDWndFlags_e kShown = kCMHUDWndFlag_Visible;
constexpr CMHUDWndFlags_e kPainted = kCMHUDWndFlag_Background;
constexpr CMHUDTextWndFlags_e kOwnLayout =
    kCMHUDTextWndFlag_OwnHAlign | kCMHUDTextWndFlag_OwnVAlign | kCMHUDTextWndFlag_OwnScale;

constexpr BUVector4 kPanel = {0.04f, 0.07f, 0.16f, 0.6f};

DWHudVariant Text(const BURect& position, u32 uiHorizontal, float fScale,
                  const std::string& style = "HudText")
{
    return {.uiFlags = kShown,
            .position = position,
            .parent = "Board",
            .text = DWHudText{.uiFlags = kOwnLayout,
                              .style = style,
                              .uiHorizontal = uiHorizontal,
                              .vScale = {fScale, fScale}}};
}

void AddWindows(DWPackage& package)
{
    // Clear of the caption on the left and of the row of balls below. Its settings: how fast the
    // band slides (its widths a second) and how fast the gem turns (radians a second).
    DWResource board = DWHudWindow("Board", {{.uiFlags = kShown | kPainted,
                                              .position = {0.52f, 0.03f, 0.45f, 0.34f},
                                              .colors = {kPanel, kPanel, kPanel, kPanel}}});
    DWParamBlock settings{.uiCRC = DWNameCRC("BoardSettings")};
    settings.body.F32(0.15f).F32(0.9f);
    board.paramBlocks = {settings};
    package.Add(board);
    package.Add(
        DWHudWindow("BoardName", {Text({0.3f, 0.03f, 0.68f, 0.2f}, kHUDHAlign_Left, 0.8f)}));
    package.Add(
        DWHudWindow("BoardNotes", {Text({0.3f, 0.24f, 0.68f, 0.4f}, kHUDHAlign_Left, 0.5f)}));
    package.Add(DWHudWindow(
        "BoardLine", {Text({0.02f, 0.66f, 0.96f, 0.12f}, kHUDHAlign_Center, 0.45f, "Subtitle")}));
    // A band of stripes behind the chips, which slides along.
    package.Add(DWHudWindow("BoardBand", {{.uiFlags = kShown,
                                           .position = {0.02f, 0.834f, 0.96f, 0.136f},
                                           .parent = "Board",
                                           .image = DWHud2D{.background = "Stripes"}}}));
    // The chips are made at run time, in this window, over the band; the window's sprites mark
    // the balls seen and the one pinned.
    package.Add(DWPlainTexture("BoardPip", {255, 255, 255, 255}));
    package.Add(DWHudWindow("BoardChips", {{.uiFlags = kShown,
                                            .position = {0.02f, 0.8f, 0.96f, 0.17f},
                                            .parent = "Board",
                                            .iPriority = 1,
                                            .image = DWHud2D{.sprites = "BoardPip"}}}));
    // The chips' pattern, which the board copies.
    package.Add(DWHudWindow("BoardChip", {{.uiFlags = kPainted,
                                           .position = {0.01f, 0.2f, 0.09f, 0.78f},
                                           .parent = "BoardChips",
                                           .text = DWHudText{.uiFlags = kOwnLayout,
                                                             .style = "HudText",
                                                             .uiHorizontal = kHUDHAlign_Center,
                                                             .uiDefaultColor = 0xFF102030,
                                                             .vScale = {0.45f, 0.45f}}}}));
    // Square on a 4:3 screen: 0.25 of the panel's width is 0.33 of its height.
    package.Add(DWHudWindow(
        "BoardView", {{.uiFlags = kShown,
                       .position = {0.02f, 0.04f, 0.25f, 0.6f},
                       .parent = "Board",
                       .view = DWHud3D{.object = "BoardGem", .vScale = {0.7f, 0.7f, 0.7f}}}}));
}

/// The gem in the view, and its own lights.
void AddGem(DWPackage& package)
{
    const DWMaterial gem{.name = "BoardGem", .stages = {{.texture = "Stripes"}}};
    package.Add(DWGeometry("BoardGem", DWMesh::Sphere(0.5f, 16), {gem.name, gem.Chunk()}));
    package.Add(DWGameObj{.name = "BoardGem"}.Resource(
        DW3dObj{.geometry = "BoardGem", .uiLightMask = kBoardLightMask}));
    const BUVector3 vToLight = Normalized(BUVector3(-0.5f, 0.6f, -0.6f));
    const BUVector3 vRight = Normalized(Cross(vToLight, kvAxisY));
    package.Add(DWGameObj{.name = "BoardSun",
                          .local = BUMatrix(vRight, Cross(vRight, vToLight), -vToLight, kvZero)}
                    .Resource(DWLight{.uiFlags = kLightFlag_Directional | kLightFlag_HUD,
                                      .uiRenderCamMask = 0,
                                      .uiObjEffectMask = kBoardLightMask}));
    package.Add(DWGameObj{.name = "BoardSky"}.Resource(
        DWLight{.uiFlags = kLightFlag_Ambient | kLightFlag_HUD,
                .uiRenderCamMask = 0,
                .uiObjEffectMask = kBoardLightMask,
                .vColor = {0.5f, 0.5f, 0.55f}}));
}

/// A gold drum with a blue moon going round it: a HUD 3D object that the board shows
/// in the scene, over the picked ball.
void AddMarker(DWPackage& package)
{
    const DWMaterial gold = DWMaterial::Plain("MarkerGold", 0xF0C040FF);
    package.Add(
        DWGeometry("MarkerDrum", DWMesh::Cylinder(0.12f, 0.12f, 12), {gold.name, gold.Chunk()}));
    const DWMaterial moon = DWMaterial::Plain("MarkerMoon", 0x60C0FFFF);
    package.Add(DWGeometry("MarkerMoon", DWMesh::Sphere(0.06f, 10), {moon.name, moon.Chunk()}));
    // Hidden until the board shows it, far above the row.
    package.Add(
        DWGameObj{.name = "Marker", .local = BUMatrix::Translation({0.0f, 3.0f, 0.0f})}.Resource(
            DW3dObj{.geometry = "MarkerDrum"}));
    package.Add(DWGameObj{.name = "MarkerMoon",
                          .local = BUMatrix::Translation({0.25f, 0.0f, 0.0f}),
                          .parent = "Marker"}
                    .Resource(DW3dObj{.geometry = "MarkerMoon"}));
    // Its settings: its height over the floor, in metres.
    DWResource marker = DWHud3DObject("Marker", "Marker", 0, {{"Moon", "MarkerMoon"}});
    DWParamBlock hover{.uiCRC = DWNameCRC("Hover")};
    hover.body.F32(2.2f);
    marker.paramBlocks = {hover};
    package.Add(marker);
}

} // namespace

void AddBoard(DWPackage& package)
{
    AddWindows(package);
    AddGem(package);
    AddMarker(package);
    // The help that the board's bottom line shows, as plain text.
    const std::string help = "Cross or pointer: pick   A: pin   B: fold";
    package.Add(DWBinaryData("BoardHelp",
                             std::span(reinterpret_cast<const u8*>(help.data()), help.size())));
    package.Add(DWLogicCode("Board"));
    package.Add(DWLogicCode("Marker"));
    package.Add(DWGameObj{.name = "Board", .logics = {{"Board"}}}.Resource());
    package.Add(DWGameObj{.name = "MarkerKeeper", .logics = {{"Marker"}}}.Resource());
}
