/*
 * Builds two small unlit spheres that start at the same point, of which only the larger carries
 * logic; that logic gets the loop's middle, radius and speed as its arguments.
 */
#include "Scenes/Fireflies.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"

namespace {

/// Over the floor to the right of the ball's circle, which passes through the loop's bulge.
constexpr BUVector3 kMiddle = {1.1f, 1.1f, -3.4f};
constexpr float kRadius = 1.0f;
constexpr float kSpeed = 1.6f; ///< Metres a second.

// Adds a sphere geometry under pszName, the name the game objects below refer to it by; its
// material takes the suffix, as in FireflyGlow.
void AddGlow(DWPackage& package, const char* pszName, u32 uiRGBA, float fRadius)
{
    DWMaterial glow = DWMaterial::Plain(std::string(pszName) + "Glow", uiRGBA);
    // Joins the flags Plain has set, and must come before Chunk() writes the material out.
    glow.uiFlags |= kMaterialFlag_NoLighting;
    package.Add(DWGeometry(pszName, DWMesh::Sphere(fRadius, 12), {glow.name, glow.Chunk()}));
}

} // namespace

void AddFireflies(DWPackage& package)
{
    AddGlow(package, "Firefly", 0xE8FF60FF, 0.14f);
    AddGlow(package, "FireflyMoth", 0xF0D8FFFF, 0.1f);
    DWParamBlock args{.uiCRC = DWNameCRC("Firefly")};
    // Five floats without labels, so their order here must match the order the logic reads them
    // in.
    args.body.F32(kMiddle.x).F32(kMiddle.y).F32(kMiddle.z).F32(kRadius).F32(kSpeed);
    package.Add(DWLogicCode("Firefly"));
    package.Add(DWGameObj{
        .name = "Firefly", .local = BUMatrix::Translation(kMiddle), .logics = {{"Firefly", args}}}
                    .Resource(DW3dObj{.geometry = "Firefly"}));
    package.Add(DWGameObj{.name = "FireflyMoth", .local = BUMatrix::Translation(kMiddle)}.Resource(
        DW3dObj{.geometry = "FireflyMoth"}));
}
