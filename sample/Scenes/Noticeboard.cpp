#include "Scenes/Noticeboard.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"

namespace {

constexpr BUVector3 kPlace = {
    -2.5f, 2.75f, 1.0f}; ///< The middle of the board, behind the row, left of the HUD board.
constexpr BUVector2 kHalfBoard = {2.8f, 0.45f};
constexpr float kHalfClock = 0.6f; ///< Its width; the clock is as high as the banner.
constexpr float kTextHalfHeight = 0.36f;
constexpr float kTextLift = 0.03f; ///< How far the texts stand before the board.

/// A text material that prints on a rectangle of that half size, whose mesh is the rectangle.
DWGeomPrim Text(u8 uiMaterial, const BUVector3& vCentre, float fHalfWidth)
{
    return {.mesh = DWMesh::Quad(vCentre, kvAxisX * fHalfWidth, kvAxisY * kTextHalfHeight),
            .materials = {uiMaterial}};
}

DWGeomMaterial TextMaterial(const std::string& name, const std::string& text,
                            const std::string& style, float fHalfWidth)
{
    DWMaterial material = DWMaterial::Plain(name, 0xFFFFFFFF);
    material.uiFlags |= kMaterialFlag_Text3D;
    material.text = text;
    material.textStyle = style;
    material.textRect = {
        .vSize = {2 * fHalfWidth, 2 * kTextHalfHeight}, .vRight = kvAxisX, .vDown = -kvAxisY};
    return {name, material.Chunk()};
}

} // namespace

void AddNoticeboard(DWPackage& package)
{
    // The board's face looks at the camera, towards −z; the texts stand just before it.
    const float fClockX = kHalfBoard.x - kHalfClock - 0.1f;
    const float fBannerHalf = 0.5f * (2 * kHalfBoard.x - 2 * kHalfClock - 0.4f);
    const float fBannerX = -kHalfBoard.x + 0.1f + fBannerHalf;
    const DWGeomLOD lod{
        .prims = {{.mesh = DWMesh::Box({kHalfBoard.x, kHalfBoard.y, 0.04f}), .materials = {0}},
                  Text(1, {fClockX, 0.0f, -0.04f - kTextLift}, kHalfClock),
                  Text(2, {fBannerX, 0.0f, -0.04f - kTextLift}, fBannerHalf)}};
    package.Add(
        DWGeometry("Noticeboard",
                   {.lods = {lod},
                    .materials = {{"BoardFace", DWMaterial::Lit("BoardFace", 0xE8DCC0FF).Chunk()},
                                  TextMaterial("BoardClock", "Clock", "SignText", kHalfClock),
                                  TextMaterial("BoardBanner", "CaptionMaterials", "LabelText",
                                               fBannerHalf)}}));
    package.Add(DWLogicCode("Noticeboard"));
    package.Add(DWGameObj{
        .name = "Noticeboard", .local = BUMatrix::Translation(kPlace), .logics = {{"Noticeboard"}}}
                    .Resource(DW3dObj{.geometry = "Noticeboard"}));
}
