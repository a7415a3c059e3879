#include "Scenes/Lantern.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"

namespace {

constexpr BUVector3 kPlace = {-1.2f, 0.0f, -1.5f}; ///< Beside the ball's lane, before the crates.
constexpr float kPostHeight = 1.5f;
constexpr float kGlassRadius = 0.3f;

} // namespace

void AddLantern(DWPackage& package)
{
    const DWMaterial glass = DWMaterial::Plain("LanternGlass", 0xFFF0C0FF);
    package.Add(
        DWGeometry("LanternGlass", DWMesh::Sphere(kGlassRadius, 16), {glass.name, glass.Chunk()}));
    const DWMaterial iron = DWMaterial::Plain("LanternIron", 0x202428FF);
    DWMesh post = DWMesh::Box({0.06f, 0.5f * kPostHeight, 0.06f});
    post.Transform(BUMatrix::Translation({0.0f, 0.5f * kPostHeight, 0.0f}));
    package.Add(DWGeometry("LanternPost", post, {iron.name, iron.Chunk()}));

    package.Add(DWGameObj{.name = "LanternPost", .local = BUMatrix::Translation(kPlace)}.Resource(
        DW3dObj{.geometry = "LanternPost"}));
    package.Add(DWLogicCode("Lantern"));
    const BUVector3 vGlass = kPlace + BUVector3(0.0f, kPostHeight + kGlassRadius, 0.0f);
    package.Add(DWGameObj{
        .name = "Lantern", .local = BUMatrix::Translation(vGlass), .logics = {{"Lantern"}}}
                    .Resource(DW3dObj{.geometry = "LanternGlass"}));
}
