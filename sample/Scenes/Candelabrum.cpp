#include "Scenes/Candelabrum.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWLightGrid.h"
#include "DiscWriter/DWMaterial.h"

#include <array>

namespace {

constexpr BUVector3 kPlace = {-1.0f, 0.0f, -6.1f}; ///< The foot of its stem.
constexpr float kStemHeight = 0.8f;
constexpr float kArmReach = 0.36f; ///< From the stem to the outermost cup, either way.
constexpr float kCupHeight = 0.05f;
constexpr float kCandleRadius = 0.035f;

/// From the outermost cup on the left to that on the right: the middle candle is the tallest.
constexpr std::array<float, 5> kCandleHeights = {0.16f, 0.26f, 0.34f, 0.26f, 0.16f};

/// Metres from the stem's foot to the top of the cups, where the candles stand.
float CupTop(size_t uiCup)
{
    const float fDrop = uiCup == 2 ? 0.0f : uiCup % 2 == 1 ? 0.06f : 0.12f;
    return kStemHeight - fDrop + kCupHeight;
}

float CupX(size_t uiCup)
{
    return (static_cast<float>(uiCup) - 2.0f) * 0.5f * kArmReach;
}

const char* CandleName(float fHeight)
{
    return fHeight > 0.3f ? "TallCandle" : fHeight > 0.2f ? "MiddleCandle" : "ShortCandle";
}

/// The stem, a bar across and a cup for each candle, on a round foot.
DWResource Stand()
{
    DWMesh mesh = DWMesh::Cylinder(0.16f, 0.02f, 20).Move({0, 0.02f, 0});
    mesh.Append(DWMesh::Cylinder(0.022f, 0.5f * kStemHeight, 10).Move({0, 0.5f * kStemHeight, 0}));
    std::vector<DWSubModel> candles;
    for (size_t i = 0; i < kCandleHeights.size(); ++i) {
        const float fTop = CupTop(i);
        const float fX = CupX(i);
        mesh.Append(
            DWMesh::Cylinder(0.05f, 0.5f * kCupHeight, 12).Move({fX, fTop - 0.5f * kCupHeight, 0}));
        // An upright from the bar to each cup that hangs below it.
        if (i != 2) {
            const float fRise = kStemHeight - (fTop - kCupHeight);
            mesh.Append(DWMesh::Cylinder(0.012f, 0.5f * fRise, 8)
                            .Move({fX, fTop - kCupHeight + 0.5f * fRise - 0.01f, 0}));
        }
        const std::string name = CandleName(kCandleHeights[i]);
        candles.push_back({.geometry = name,
                           .hierarchy = name + "Rig",
                           .matrix = BUMatrix::Translation({fX, fTop, 0})});
    }
    mesh.Append(DWMesh::Box({kArmReach, 0.012f, 0.012f}).Move({0, kStemHeight, 0}));
    DWMaterial brass = DWMaterial::Lit("CandelabrumBrass", 0xC89A3CFF);
    brass.uiFlags |= kMaterialFlag_LightGrid;
    return DWGeometry("CandelabrumStand", {.lods = {{.prims = {{.mesh = mesh}}}},
                                           .materials = {{brass.name, brass.Chunk()}},
                                           .subModels = candles});
}

/// A candle of that height in wax, and a rig whose wick is at its top.
void AddCandle(DWPackage& package, float fHeight)
{
    const std::string name = CandleName(fHeight);
    const DWMaterial wax = DWMaterial::Lit("CandleWax", 0xF2EAD8FF);
    const DWMesh mesh =
        DWMesh::Cylinder(kCandleRadius, 0.5f * fHeight, 12).Move({0, 0.5f * fHeight, 0});
    package.Add(DWGeometry(name, mesh, {wax.name, wax.Chunk()}));
    package.Add(DWHierarchy(name + "Rig",
                            {.bones = {{"Base"}, {"Wick", "Base", {0, fHeight + 0.03f, 0}}}}));
}

} // namespace

DWLightGrid CandlelightGrid()
{
    const auto Light = [](const BUVector3& vAt) {
        const float fNear = BUClamp((vAt.y - kPlace.y) / (kStemHeight + 0.4f), 0.0f, 1.0f);
        const BUVector3 vWarm = BUVector3(0.9f, 0.5f, 0.18f) * (0.2f + 0.6f * fNear);
        // What faces up sees the flames above it least; what faces down, most.
        return DWLightCube{vWarm, vWarm, vWarm * 0.5f, vWarm * 1.2f, vWarm, vWarm};
    };
    return {.name = "Candlelight",
            .vCorner = kPlace - BUVector3(0.5f, 0.0f, 0.5f),
            .vSize = {1.0f, kStemHeight + 0.6f, 1.0f},
            .lightAt = Light,
            .cells = {2, 3, 2}};
}

void AddCandelabrum(DWPackage& package)
{
    package.Add(Stand());
    for (const float fHeight : {0.16f, 0.26f, 0.34f})
        AddCandle(package, fHeight);
    const DWMaterial flame = DWMaterial::Plain("CandleFlame", 0xFFC860FF);
    package.Add(DWGeometry(
        "CandleFlame", DWMesh::Sphere(0.03f, 10).Transform(BUMatrix::Scaling({1.0f, 1.8f, 1.0f})),
        {flame.name, flame.Chunk()}));
    package.Add(DWLogicCode("Candelabrum"));
    package.Add(DWGameObj{
        .name = "Candelabrum", .local = BUMatrix::Translation(kPlace), .logics = {{"Candelabrum"}}}
                    .Resource(DW3dObj{.geometry = "CandelabrumStand"}));
    // The one candle that the disc holds; the stand's logic puts it in its place, and copies it
    // into the others.
    const std::string first = CandleName(kCandleHeights[0]);
    package.Add(DWGameObj{.name = "Candle", .local = BUMatrix::Translation(kPlace)}.Resource(
        DW3dObj{.geometry = first, .hierarchy = first + "Rig"}));
    package.Add(DWGameObj{.name = "CandleFlame", .parent = "Candle", .parentBone = "Wick"}.Resource(
        DW3dObj{.geometry = "CandleFlame", .uiFlags = k3dObjFlag_CastHalo, .fOpacity = 0.0f}));
}
