#include "Scenes/MaterialsScene.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWLightGrid.h"
#include "DiscWriter/DWTexels.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOLight.h"
#include "Scenes/Art.h"
#include "Scenes/Board.h"
#include "Scenes/Candelabrum.h"
#include "Scenes/Chameleon.h"
#include "Scenes/Easel.h"
#include "Scenes/Hud.h"
#include "Scenes/Metronome.h"
#include "Scenes/Noticeboard.h"
#include "Scenes/Orrery.h"
#include "Scenes/Stage.h"
#include "Scenes/Wisps.h"

#include <cassert>
#include <cmath>

namespace {

constexpr float kSpacing = 1.25f;
constexpr u32 kBallCount = 10; ///< The materials in the row, the baked one last.
constexpr float kPlinthHeight = 0.5f;
constexpr float kRadius = 0.5f;
constexpr u32 kPictureSize = 64;
constexpr float kLensIndex = 12.0f; ///< How far the crystal ball bends what is behind it.

/// A lattice of bars whose gaps are transparent, for the alpha test.
DWResource PaintLattice()
{
    return DWTexture("Lattice", DWPaintImage(kPictureSize, kPictureSize, [](u32 x, u32 y) {
                         const bool bBar = x % 16 < 5 || y % 16 < 5;
                         return GXColor{220, 170, 60, static_cast<u8>(bBar ? 255 : 0)};
                     }));
}

/// Three bands of light, for cel shading: shadow, half light and full light.
DWResource PaintRamp()
{
    return DWTexture("ToonRamp", DWPaintImage(kPictureSize, kPictureSize, [](u32 x, u32) {
                         const u8 uiLevel = x < 22 ? 70 : x < 44 ? 160 : 255;
                         return GXColor{uiLevel, uiLevel, uiLevel, 255};
                     }));
}

/// Soft pools of light and shade, as light baked into a map.
DWResource PaintBakedLight()
{
    return DWTexture("BakedLight", DWPaintImage(kPictureSize, kPictureSize, [](u32 x, u32 y) {
                         const float fWave = std::sin(static_cast<float>(x) * kfPi / 16.0f) *
                                             std::sin(static_cast<float>(y) * kfPi / 16.0f);
                         const u8 uiLevel = BUColorFtoI(0.55f + 0.45f * fWave);
                         return GXColor{uiLevel, uiLevel, uiLevel, 255};
                     }));
}

DWMaterial Layered(const std::string& name, const std::string& base, DWMaterialStage top)
{
    return {.name = name, .stages = {{.texture = base}, std::move(top)}};
}

std::vector<DWMaterial> Materials()
{
    std::vector<DWMaterial> row;
    row.push_back(Layered("Added", "Bricks", {.texture = "Leaves", .eBlend = kCMStageBlend_Add}));
    row.push_back(
        Layered("Subtracted", "Marble", {.texture = "Stripes", .eBlend = kCMStageBlend_Sub}));
    row.push_back(Layered("Masked", "Bricks",
                          {.texture = "Leaves",
                           .eBlend = kCMStageBlend_Lerp,
                           .mask = "Stripes",
                           .cMaskComponent = 'r'}));

    DWMaterial lattice{.name = "AlphaTested",
                       .stages = {{.texture = "Lattice"}},
                       .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_TwoSided,
                       .uiAlphaRef = 128};
    row.push_back(lattice);

    // The map holds all the light this ball gets: the lamps' light would add to it and wash the
    // marble out to white.
    row.push_back(
        {.name = "LightMapped",
         .stages = {{.texture = "Marble"}},
         .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting | kMaterialFlag_LightMap,
         .uiLightMapUVSet = 0,
         .lightMap = "BakedLight"});

    row.push_back(
        {.name = "CelShaded",
         .stages = {{.uiFlags = kStageFlag_ConstantColor, .vColor = {0.45f, 0.2f, 0.55f, 1.0f}}},
         .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_CellShading,
         .cellShadingRamp = "ToonRamp"});

    DWMaterial glowing{
        .name = "Emissive",
        .stages = {{.uiFlags = kStageFlag_ConstantColor, .vColor = {0.2f, 0.1f, 0.05f, 1.0f}}},
        .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_EmissiveMap};
    glowing.emissive = {.fFactor = 0.0f, .uiColor = 0xFFB040FF};
    row.push_back(glowing);

    DWMaterial rim = Layered("RimLit", "Marble",
                             {.uiFlags = kStageFlag_ConstantColor,
                              .vColor = {0.3f, 0.6f, 1.0f, 1.0f},
                              .eBlend = kCMStageBlend_Add});
    rim.uiFlags |= kMaterialFlag_RimLight;
    row.push_back(rim);

    // The stripes slide round the ball, once every two seconds.
    DWMaterial scrolling{.name = "Scrolling", .stages = {{.texture = "Stripes"}}};
    scrolling.animations = {
        {"Scroll",
         {{kCMMaterialAnimationType_UV,
           {{.fTime = 0, .uiHoldFlags = kMaterialKey_HasTranslation},
            {.fTime = 2, .vTranslation = {1, 0}, .uiHoldFlags = kMaterialKey_HasTranslation}}}}}};
    row.push_back(scrolling);

    row.push_back(
        {.name = "GridLit",
         .stages = {{.texture = "Marble"}},
         .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting | kMaterialFlag_LightGrid});

    return row;
}

/// Along the row, in metres from its middle.
float PlaceOf(size_t uiBall)
{
    return (static_cast<float>(uiBall) - 0.5f * (kBallCount - 1)) * kSpacing;
}

/// Baked light about the last ball: the sky's blue from above, a warm glow from below and the
/// left, and dimness elsewhere.
DWChunk BakedLightAboutTheLastBall()
{
    const BUVector3 vAt(PlaceOf(kBallCount - 1), kPlinthHeight + kRadius, 0.0f);
    const auto Light = [](const BUVector3&) {
        return DWLightCube{BUVector3(0.25f),
                           BUVector3(1.0f, 0.55f, 0.2f),
                           BUVector3(0.35f, 0.55f, 1.0f),
                           BUVector3(0.9f, 0.45f, 0.15f),
                           BUVector3(0.25f),
                           BUVector3(0.6f)};
    };
    return DWLightGrids({{.name = "AboutTheLastBall",
                          .vCorner = vAt - BUVector3(1.0f),
                          .vSize = BUVector3(2.0f),
                          .lightAt = Light},
                         CandlelightGrid()});
}

/// A flat pane for what is seen through, balls for the rest.
DWMesh ShapeFor(const DWMaterial& material)
{
    if (material.uiFlags & kMaterialFlag_TwoSided)
        return DWMesh::Quad(kvZero, kvAxisX * kRadius, kvAxisY * kRadius);
    return DWMesh::Sphere(kRadius, 24);
}

/// A label standing before the plinth, facing the camera, that names the material in 3D text:
/// its first texture coordinates are lowest at the top left, where the text begins.
constexpr float kLabelHalfWidth = 0.6f, kLabelHalfHeight = 0.2f;

DWResource Label(const std::string& material)
{
    DWMaterial text = DWMaterial::Plain("Label" + material, 0xFFFFFFFF);
    text.uiFlags |= kMaterialFlag_Text3D;
    text.text = "Material" + material;
    text.textStyle = "LabelText";
    text.textRect = {
        .vSize = {2 * kLabelHalfWidth, 2 * kLabelHalfHeight}, .vRight = kvAxisX, .vDown = -kvAxisY};
    return DWGeometry("Label" + material,
                      DWMesh::Quad(kvZero, kvAxisX * kLabelHalfWidth, kvAxisY * kLabelHalfHeight),
                      {text.name, text.Chunk()});
}

void AddRow(DWPackage& package)
{
    const std::vector<DWMaterial> row = Materials();
    assert(row.size() == kBallCount);
    package.Add(DWGeometry(
        "Plinth", DWMesh::Cylinder(0.45f, 0.5f * kPlinthHeight, 20),
        {"Plinth", DWMaterial{.name = "Plinth", .stages = {{.texture = "Marble"}}}.Chunk()}));
    for (size_t i = 0; i < row.size(); ++i) {
        const float fX = PlaceOf(i);
        const DWMaterial& material = row[i];
        package.Add(
            DWGeometry(material.name, ShapeFor(material), {material.name, material.Chunk()}));
        std::vector<DWLogic> logics;
        if (!material.animations.empty())
            logics.push_back({"MaterialPlayer"});
        const GO3dObjFlags_e uiFlags =
            material.uiFlags & kMaterialFlag_LightGrid ? k3dObjFlag_LightGrid : k3dObjFlag_None;
        // Each light lifts the place on a cel ramp, so the full sky alone would hold every pixel
        // in the top band: the cel-shaded ball is lit by the lamps and the sun only.
        const u32 uiLightMask =
            material.uiFlags & kMaterialFlag_CellShading ? ~kStageSkyLightBit : 0xFFFFFFFF;
        package.Add(DWGameObj{.name = material.name + "Ball",
                              .local = BUMatrix::Translation({fX, kPlinthHeight + kRadius, 0}),
                              .logics = logics}
                        .Resource(DW3dObj{.geometry = material.name,
                                          .uiFlags = uiFlags,
                                          .uiLightMask = uiLightMask}));
        package.Add(DWGameObj{.name = material.name + "Plinth",
                              .local = BUMatrix::Translation({fX, 0.5f * kPlinthHeight, 0})}
                        .Resource(DW3dObj{.geometry = "Plinth"}));
        package.Add(Label(material.name));
        package.Add(DWGameObj{.name = material.name + "Label",
                              .local = BUMatrix::Translation({fX, 0.5f * kPlinthHeight, -0.47f}),
                              .logics = {{"Label"}}}
                        .Resource(DW3dObj{.geometry = "Label" + material.name}));
    }
}

/// A warm point light low on the left, and a cool spot light from above on the right.
void AddLamps(DWPackage& package)
{
    package.Add(DWGameObj{.name = "WarmLamp", .local = BUMatrix::Translation({-4.0f, 2.0f, -1.5f})}
                    .Resource(DWLight{.uiFlags = kLightFlag_Point,
                                      .vColor = {1.0f, 0.55f, 0.25f},
                                      .fAttStart = 1.0f,
                                      .fAttEnd = 5.0f}));
    const BUVector3 vDown = Normalized(BUVector3(-0.3f, -1.0f, 0.4f));
    const BUVector3 vRight = Normalized(Cross(kvAxisZ, vDown));
    package.Add(
        DWGameObj{.name = "CoolSpot",
                  .local = BUMatrix(vRight, Cross(vDown, vRight), vDown, {5.0f, 4.5f, -1.5f})}
            .Resource(DWLight{.uiFlags = kLightFlag_Spot,
                              .vColor = {0.4f, 0.6f, 1.0f},
                              .fAttEnd = 9.0f,
                              .fHotSpot = 0.35f,
                              .fFallOff = 0.6f}));
}

/// A glass ball on a low iron ring before the row, which bends the flagstones seen through it as a
/// lens does: its normals push the picture behind it about, and its logic has it bend more and
/// less by turns.
void AddCrystalBall(DWPackage& package)
{
    constexpr BUVector3 kPlace = {0.0f, 0.0f, -5.2f};
    constexpr float kBallRadius = 0.55f;
    constexpr float kRingHeight = 0.08f;
    const DWMaterial glass{
        .name = "Glass",
        .stages = {{.uiFlags = kStageFlag_ConstantColor, .vColor = {0.5f, 0.58f, 0.62f, 1.0f}}},
        .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_Distortion,
        .fDistortionAlpha = 0.75f,
        .fDistortionIndex = kLensIndex};
    package.Add(
        DWGeometry("CrystalBall", DWMesh::Sphere(kBallRadius, 32), {glass.name, glass.Chunk()}));
    const DWMaterial iron = DWMaterial::Plain("Iron", 0x2A2C30FF);
    package.Add(DWGeometry("Ring", DWMesh::Cylinder(0.32f, 0.5f * kRingHeight, 24),
                           {iron.name, iron.Chunk()}));
    package.Add(DWGameObj{.name = "Ring",
                          .local = BUMatrix::Translation(kPlace + kvAxisY * (0.5f * kRingHeight))}
                    .Resource(DW3dObj{.geometry = "Ring"}));
    const BUVector3 vBall = kPlace + kvAxisY * (kRingHeight + 0.8f * kBallRadius);
    package.Add(DWLogicCode("Lens"));
    package.Add(
        DWGameObj{
            .name = "CrystalBall", .local = BUMatrix::Translation(vBall), .logics = {{"Lens"}}}
            .Resource(DW3dObj{.geometry = "CrystalBall", .uiFlags = k3dObjFlag_Distortion}));
}

} // namespace

void AddMaterialsScene(DWPackage& package)
{
    AddStage(package, "MaterialsStage", "Flagstones", 30.0f, {BakedLightAboutTheLastBall()});
    package.Add(PaintStripes("Stripes")).Add(PaintLattice()).Add(PaintRamp());
    package.Add(PaintBakedLight());
    package.Add(DWLogicCode("MaterialPlayer"));
    package.Add(DWLogicCode("Label"));
    AddRow(package);
    AddLamps(package);
    AddCrystalBall(package);
    AddChameleon(package);
    AddNoticeboard(package);
    AddMetronome(package);
    AddWisps(package);
    AddOrrery(package);
    AddCandelabrum(package);
    AddEasel(package);
    AddCaption(package, "Materials");
    AddBoard(package);
    AddSceneCamera(
        package,
        {.vEye = {0.0f, 2.8f, -10.0f}, .vAt = {0.0f, 0.9f, 0.0f}, .uiLooks = kSceneLook_Haze});
}
