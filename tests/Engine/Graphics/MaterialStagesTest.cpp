/*
 * Draws rows of squares, one material to each, and compares the colour in the middle of each
 * square with what the stage arithmetic gives. `DrawWith` puts textures, geometries and objects on
 * a disc, draws it and returns the colours in the order of the materials. The emissive and rim
 * light tests start from a grey of 64, so their sums can be followed by hand.
 */
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Support/TestPicture.h"

namespace {

constexpr float kDepth = 16.0f;
constexpr u32 kGrey = 0x404040FF;

/// Each material on a square of its own, in a row ahead of the camera, and what each looks like.
std::vector<GXColor> DrawWith(std::vector<DWMaterial> materials)
{
    DWDisc disc;
    // Clear is white with an alpha of 0, and Red is opaque without green or blue. Used as masks
    // they show that alpha counts and colour does not.
    for (const auto& [name, color] : {std::pair{"Red", GXColor{255, 0, 0, 255}},
                                      {"Blue", GXColor{0, 0, 255, 255}},
                                      {"Clear", GXColor{255, 255, 255, 0}}}) {
        DWResource texture = DWPlainTexture(name, color);
        texture.bPreload = true;
        disc.Main().Add(texture);
    }
    std::vector<BUVector3> places;
    for (u32 i = 0; i < materials.size(); ++i) {
        const std::string name = "square" + std::to_string(i);
        // This name ties the object to its geometry and the geometry to its material, so it
        // replaces the one that the test gave.
        materials[i].name = name;
        // The squares are 2 wide and stand 2.2 apart, centred on the axis: three of them are at
        // -2.2, 0 and 2.2.
        places.push_back({2.2f * (float(i) - 0.5f * float(materials.size() - 1)), 0, kDepth});
        disc.Main().Add(
            DWGeometry(name, DWMesh::Quad(kvZero, kvAxisX, kvAxisY), {name, materials[i].Chunk()}));
        disc.Main().Add(
            DWGameObj{.name = name, .local = BUMatrix::Translation(places.back())}.Resource(
                DW3dObj{.geometry = name}));
    }
    TestPicture picture(disc);
    picture.RunFrames(3); // For the texels.
    const GXImage image = picture.Draw();
    std::vector<GXColor> colors;
    for (const BUVector3& vPlace : places)
        colors.push_back(picture.At(image, vPlace));
    return colors;
}

DWMaterial Glowing(const DWEmissive& emissive)
{
    DWMaterial material = DWMaterial::Plain("glowing", kGrey);
    // Set even where no map is named; the glow then counts as white.
    material.uiFlags |= kMaterialFlag_EmissiveMap;
    material.emissive = emissive;
    return material;
}

TEST(MaterialStages, AnEmissiveMapAddsItsGlowAfterTheSurface)
{
    // Each channel is 64 + 255 * factor * map + colour, stopped at 255. A quarter without a map
    // gives about 127; the colour's green of 0x40 is added whole, not by a quarter, which makes
    // 191. Half of the red map gives 64 + 127 = 191 in red.
    const struct {
        const char* pszName;
        DWEmissive emissive;
        GXColor expected;
    } kCases[] = {
        {"white without a map", {}, {255, 255, 255, 255}},
        {"a quarter, and a colour", {.fFactor = 0.25f, .uiColor = 0x00400000}, {127, 191, 127}},
        {"half of a map", {.map = "Red", .fFactor = 0.5f}, {191, 64, 64}},
        {"masked out", {.map = "Red", .mask = "Clear"}, {64, 64, 64}},
        {"masked out, half", {.map = "Red", .mask = "Clear", .fFactor = 0.5f}, {64, 64, 64}},
        {"half, through an opaque mask",
         {.map = "Red", .mask = "Red", .fFactor = 0.5f},
         {191, 64, 64}},
    };
    std::vector<DWMaterial> materials;
    for (const auto& test : kCases)
        materials.push_back(Glowing(test.emissive));
    const std::vector<GXColor> drawn = DrawWith(materials);
    for (u32 i = 0; i < std::size(kCases); ++i) {
        const GXColor& expected = kCases[i].expected;
        EXPECT_THAT(drawn[i], IsRGB(expected.r, expected.g, expected.b, 2)) << kCases[i].pszName;
    }
}

TEST(MaterialStages, ARimLightIsLaidOnByItsBlend)
{
    // The map is (0, 0, 255). Add takes blue from 64 past 255, where it stops, and Sub takes it
    // below 0. Lerp leaves 64 * 0 in red and 64 * 1 * 0.5 = 32 in blue.
    const struct {
        CMStageBlends_e eBlend;
        CMStageFlags_e uiFlags;
        GXColor expected;
    } kCases[] = {
        {kCMStageBlend_Add, {}, {64, 64, 255}},
        {kCMStageBlend_Sub, {}, {64, 64, 0}},
        // Lerp multiplies: the grey by the map and by a constant of (1, 1, 0.5).
        {kCMStageBlend_Lerp, kStageFlag_ConstantColor, {0, 0, 32}},
    };
    std::vector<DWMaterial> materials;
    for (const auto& test : kCases) {
        DWMaterial material = DWMaterial::Plain("rim", kGrey);
        material.uiFlags |= kMaterialFlag_RimLight;
        material.stages.push_back({.texture = "Blue",
                                   .uiFlags = test.uiFlags,
                                   .vColor = {1.0f, 1.0f, 0.5f, 1.0f},
                                   .eBlend = test.eBlend});
        materials.push_back(material);
    }
    const std::vector<GXColor> drawn = DrawWith(materials);
    for (u32 i = 0; i < std::size(kCases); ++i) {
        const GXColor& expected = kCases[i].expected;
        EXPECT_THAT(drawn[i], IsRGB(expected.r, expected.g, expected.b, 2)) << kCases[i].eBlend;
    }
}

TEST(MaterialStages, AnEnvironmentMapReplacesTheSurface)
{
    // The map is the only stage and lighting is off, so pure blue means that nothing else was
    // mixed in.
    DWMaterial material{.stages = {{.texture = "Blue", .uiFlags = kStageFlag_EnvMap}},
                        .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_ZWrite};
    EXPECT_THAT(DrawWith({material})[0], IsRGB(0, 0, 255, 2));
}

} // namespace
