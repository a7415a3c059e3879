#include "Scenes/Wisps.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"

#include <cmath>

namespace {

constexpr float kCoarseFrom = 12.0f; ///< Metres from the camera where the coarse look takes over.

/// A flat shape that faces −z, in a fine gold look near and a coarse pale blue one far.
DWResource Shape(const std::string& name, const DWMesh& fine, const DWMesh& coarse)
{
    DWMaterial gold = DWMaterial::Plain(name + "Gold", 0xFFD860FF);
    DWMaterial blue = DWMaterial::Plain(name + "Blue", 0xA8C8FFFF);
    gold.uiFlags |= kMaterialFlag_TwoSided;
    blue.uiFlags |= kMaterialFlag_TwoSided;
    return DWGeometry(
        name, {.lods = {{.prims = {{.mesh = fine, .materials = {0}}}},
                        {.prims = {{.mesh = coarse, .materials = {1}}}, .fDistance = kCoarseFrom}},
               .materials = {{gold.name, gold.Chunk()}, {blue.name, blue.Chunk()}}});
}

/// A four-pointed star: a fan about its middle through points and notches in turn,
/// anticlockwise as the camera sees it, as the crescent is.
DWMesh Star(float fSize)
{
    DWMesh star;
    constexpr int kCorners = 8;
    const auto Corner = [&](int i) {
        const float fAngle = kfPi * static_cast<float>(i) / (0.5f * kCorners);
        const float fReach = i % 2 == 0 ? fSize : 0.3f * fSize;
        return BUVector3(fReach * std::cos(fAngle), fReach * std::sin(fAngle), 0);
    };
    for (int i = 0; i < kCorners; ++i)
        star.AddTriangle(kvZero, Corner(i), Corner(i + 1));
    return star;
}

/// A crescent: a fan of triangles between two arcs.
DWMesh Moon(float fSize)
{
    DWMesh moon;
    constexpr int kSteps = 10;
    const auto Outer = [&](float t) {
        return BUVector3(fSize * std::sin(t), fSize * std::cos(t), 0);
    };
    const auto Inner = [&](float t) {
        return BUVector3(0.45f * fSize * std::sin(t), fSize * std::cos(t), 0);
    };
    for (int i = 0; i < kSteps; ++i) {
        const float t0 = kfPi * i / kSteps, t1 = kfPi * (i + 1) / kSteps;
        moon.AddTriangle(Outer(t0), Inner(t0), Outer(t1))
            .AddTriangle(Inner(t0), Inner(t1), Outer(t1));
    }
    return moon;
}

} // namespace

void AddWisps(DWPackage& package)
{
    package.Add(Shape("WispStar", Star(0.8f), Star(0.6f)));
    package.Add(Shape("WispMoon", Moon(0.7f), Moon(0.55f)));
    package.Add(DWLogicCode("Wisps"));
    package.Add(DWGameObj{
        .name = "Wisp", .local = BUMatrix::Translation({-6.0f, 3.5f, 2.0f}), .logics = {{"Wisps"}}}
                    .Resource(DW3dObj{.geometry = "WispStar", .auxGeometries = {"WispMoon"}}));
    package.Add(
        DWGameObj{.name = "WispTwin", .local = BUMatrix::Translation({-5.0f, 3.0f, 2.0f})}.Resource(
            DW3dObj{.geometry = "WispStar"}));
}
