#include "Scenes/YardScreen.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Scenes/Stage.h"

#include <cmath>

namespace {

/// The middle of the picture, right of the fountain and behind it.
constexpr BUVector3 kMiddle = {6.0f, 2.5f, 0.5f};
constexpr float kTurn = 0.47f; ///< Radians about the upright, to face the scene's camera.
constexpr float kHalfWidth = 1.4f;
constexpr float kHalfHeight = 1.05f; ///< The texture's shape, four by three.
constexpr float kBorder = 0.08f;

// The texture that the camera fills: a quarter of the screen each way. Dark until it does.
constexpr u32 kFeedWidth = 160;
constexpr u32 kFeedHeight = 120;

// The movie panel beside the screen: half its size, with a movie of 256 x 128.
constexpr float kPanelHalfWidth = 0.7f, kPanelHalfHeight = 0.35f;
constexpr BUVector3 kPanelOffset = {-2.4f, -0.6f,
                                    0.0f}; ///< From the screen's middle, in its frame.

/// A panel that plays "D:/Data/YardScreen.usm" over and over on its texture, its sound coming
/// from the panel.
void AddMoviePanel(DWPackage& package, const BUMatrix& screen)
{
    package.Add(DWPlainTexture("YardMovie", {10, 10, 14, 255}, 256, 128));
    const DWMaterial picture{.name = "YardMovie",
                             .stages = {{.texture = "YardMovie", .bClamp = true}},
                             .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    package.Add(
        DWGeometry("YardMoviePanel",
                   DWMesh::Quad({0, 0, 0}, {kPanelHalfWidth, 0, 0}, {0, kPanelHalfHeight, 0}),
                   {picture.name, picture.Chunk()}));
    DWParamBlock movie{.uiCRC = DWNameCRC("ScreenMovie")};
    constexpr char kMovie[32] = "Data/YardScreen";
    movie.body.U32(DWNameCRC("YardMovie"))
        .Bytes({reinterpret_cast<const u8*>(kMovie), sizeof(kMovie)});
    package.Add(DWLogicCode("ScreenMovie"));
    const BUMatrix place = BUMatrix::Translation(kPanelOffset) * screen;
    package.Add(
        DWGameObj{.name = kYardScreenName, .local = place, .logics = {{"ScreenMovie", movie}}}
            .Resource(DW3dObj{.geometry = "YardMoviePanel"}));
}

} // namespace

void AddYardScreen(DWPackage& package)
{
    package.Add(DWPlainTexture("YardFeed", {20, 24, 30, 255}, kFeedWidth, kFeedHeight));
    // Unlit, as a screen gives its own light; clamped, so that no edge of the picture wraps.
    const DWMaterial glass{.name = "YardFeed",
                           .stages = {{.texture = "YardFeed", .bClamp = true}},
                           .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    package.Add(DWGeometry("YardScreen",
                           DWMesh::Quad({0, 0, 0}, {kHalfWidth, 0, 0}, {0, kHalfHeight, 0}),
                           {glass.name, glass.Chunk()}));

    // A dark case a little larger than the picture, just behind it, on two legs.
    const DWMaterial casing = DWMaterial::Plain("YardScreenCase", 0x2A2D33FF);
    DWMesh frame =
        DWMesh::Box({kHalfWidth + kBorder, kHalfHeight + kBorder, 0.05f}).Move({0, 0, 0.06f});
    for (const float fSide : {-1.0f, 1.0f}) {
        frame.Append(DWMesh::Box({0.05f, 0.5f * kMiddle.y, 0.05f})
                         .Move({fSide * 0.7f * kHalfWidth, -0.5f * kMiddle.y, 0.08f}));
    }
    package.Add(DWGeometry("YardScreenCase", frame, {casing.name, casing.Chunk()}));

    const BUMatrix place(BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, kTurn)), kMiddle);
    package.Add(DWGameObj{.name = "YardScreen", .local = place}.Resource(
        DW3dObj{.geometry = "YardScreen"}));
    AddMoviePanel(package, place);
    package.Add(
        DWGameObj{.name = "YardScreenCase", .local = place, .chunks = {CastsShadow()}}.Resource(
            DW3dObj{.geometry = "YardScreenCase"}));

    // High on the far side of the yard, looking back over the pool and the chalk mark: its third
    // row is the way it looks.
    constexpr BUVector3 kEye = {-1.5f, 5.5f, 4.5f};
    constexpr BUVector3 kAt = {0.5f, 0.5f, -3.0f};
    const BUVector3 vAhead = Normalized(kAt - kEye);
    const BUVector3 vRight = Normalized(Cross(kvAxisY, vAhead));
    const BUMatrix view(vRight, Cross(vAhead, vRight), vAhead, kEye);
    DWParamBlock feed{.uiCRC = DWNameCRC("Feed")};
    feed.body.U32(DWNameCRC("YardFeed"));
    package.Add(DWLogicCode("Monitor"));
    package.Add(
        DWGameObj{.name = "YardCamera", .local = view, .logics = {{"Monitor", feed}}}.Resource(
            DWCamera{}));
}
