#include "Scenes/Figure.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "Scenes/Stage.h"

namespace {

constexpr BUVector3 kFigurePlace = {-4.6f, 0.0f, -3.5f};
constexpr float kUrnSpacing = 1.6f; ///< To either side of the figure.

constexpr DWVertexLayout kSkinned = {.bColors = true, .eSkinning = kDWSkinning_Weights};
constexpr DWVertexLayout kPainted = {.bColors = true};

enum Bones_e : u8 { kHips, kChest, kHead, kArmL, kForearmL, kArmR, kForearmR, kLegL, kLegR };

// Where the joints are at rest, in the figure's own space.
constexpr float kHipHeight = 0.95f;
constexpr float kShoulderHeight = 1.55f;
constexpr float kElbowDrop = 0.32f;
constexpr float kShoulderWidth = 0.3f;

DWResource Skeleton()
{
    const float fChest = 0.35f;
    return DWHierarchy("FigureBones",
                       {.bones = {{"Hips", {}, {0, kHipHeight, 0}},
                                  {"Chest", "Hips", {0, fChest, 0}},
                                  {"Head", "Chest", {0, kShoulderHeight - kHipHeight - fChest, 0}},
                                  {"ArmL", "Chest", {-kShoulderWidth, 0.25f, 0}},
                                  {"ForearmL", "ArmL", {0, -kElbowDrop, 0}},
                                  {"ArmR", "Chest", {kShoulderWidth, 0.25f, 0}},
                                  {"ForearmR", "ArmR", {0, -kElbowDrop, 0}},
                                  {"LegL", "Hips", {-0.1f, 0, 0}},
                                  {"LegR", "Hips", {0.1f, 0, 0}}}});
}

/// An arm hanging from the shoulder. Around the elbow its skin follows both bones, so that it
/// bends there without a crease.
DWMesh Arm(float fSide, u8 uiUpper, u8 uiLower)
{
    constexpr float kLength = 2.0f * kElbowDrop;
    DWMesh arm = DWMesh::Cylinder(0.06f, 0.5f * kLength, 8, 8)
                     .Move({fSide * kShoulderWidth, kShoulderHeight - 0.5f * kLength, 0});
    const float fElbow = kShoulderHeight - kElbowDrop;
    for (DWVertex& vertex : arm.vertices) {
        const float fLower = BUSaturate(0.5f + (fElbow - vertex.vPosition.y) / 0.16f);
        vertex.uiBones[0] = uiUpper;
        vertex.uiBones[1] = uiLower;
        vertex.fWeights[0] = 1.0f - fLower;
        vertex.fWeights[1] = fLower;
    }
    return std::move(arm.Paint(0xC89A78FF));
}

DWMesh Body()
{
    constexpr u32 kCloth = 0x3E6FA8FF, kSkin = 0xD9AE8CFF, kTrousers = 0x4A4038FF;
    DWMesh body = DWMesh::Box({0.2f, 0.32f, 0.12f})
                      .Paint(kCloth)
                      .Move({0, kShoulderHeight - 0.3f, 0})
                      .BindToBone(kChest);
    body.Append(DWMesh::Sphere(0.14f, 12)
                    .Paint(kSkin)
                    .Move({0, kShoulderHeight + 0.2f, 0})
                    .BindToBone(kHead));
    body.Append(DWMesh::Box({0.19f, 0.08f, 0.11f})
                    .Paint(kTrousers)
                    .Move({0, kHipHeight, 0})
                    .BindToBone(kHips));
    for (const auto& [fSide, uiLeg] : {std::pair(-1.0f, kLegL), {1.0f, kLegR}}) {
        body.Append(DWMesh::Cylinder(0.08f, 0.5f * kHipHeight, 8)
                        .Paint(kTrousers)
                        .Move({fSide * 0.1f, 0.5f * kHipHeight, 0})
                        .BindToBone(uiLeg));
    }
    body.Append(Arm(-1.0f, kArmL, kForearmL));
    body.Append(Arm(1.0f, kArmR, kForearmR));
    return body;
}

DWMesh Urn()
{
    constexpr u32 kTerracotta = 0xB4643CFF;
    DWMesh urn = DWMesh::Sphere(0.35f, 16).Move({0, 0.45f, 0});
    urn.Append(DWMesh::Cylinder(0.16f, 0.12f, 16).Move({0, 0.86f, 0}));
    urn.Append(DWMesh::Cylinder(0.2f, 0.06f, 16).Move({0, 0.06f, 0}));
    return std::move(urn.Paint(kTerracotta));
}

} // namespace

void AddFigure(DWPackage& package)
{
    package.Add(Skeleton());
    package.Add(DWGeometry("Figure", Body(), VertexColoured("FigureSkin"), kSkinned));
    package.Add(DWGeometry("Urn", Urn(), VertexColoured("UrnClay"), kPainted));
    package.Add(DWLogicCode("Waver"));
    package.Add(DWGameObj{
        .name = "Figure", .local = BUMatrix::Translation(kFigurePlace), .logics = {{"Waver"}}}
                    .Resource(DW3dObj{.geometry = "Figure", .hierarchy = "FigureBones"}));
    for (const float fSide : {-1.0f, 1.0f}) {
        const BUVector3 vPlace = kFigurePlace + BUVector3(fSide * kUrnSpacing, 0, 0.4f);
        package.Add(DWGameObj{.name = fSide < 0 ? "UrnLeft" : "UrnRight",
                              .local = BUMatrix::Translation(vPlace)}
                        .Resource(DW3dObj{.geometry = "Urn"}));
    }
}
