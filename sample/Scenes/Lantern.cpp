/*
 * Builds the lantern from two meshes, a box post and a sphere of glass, and places both from the
 * one point kLanternGlass. AddLantern draws them as two objects and gives the logic to the glass
 * alone, while LanternSolid joins the same meshes for collision, so a change of shape or place
 * reaches both.
 */
#include "Scenes/Lantern.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"

namespace {

constexpr float kPostHeight = 1.5f;
// With the glass's middle at 1.8, taking off 1.5 and 0.3 puts kPlace at height 0, the post's foot.
constexpr float kGlassRadius = 0.3f;
/// Beside the ball's lane, before the crates.
constexpr BUVector3 kPlace = kLanternGlass - BUVector3(0.0f, kPostHeight + kGlassRadius, 0.0f);

DWMesh Post()
{
    DWMesh post = DWMesh::Box({0.06f, 0.5f * kPostHeight, 0.06f});
    // The box is centred on its origin, so raising it by half its height brings its foot to 0.
    post.Transform(BUMatrix::Translation({0.0f, 0.5f * kPostHeight, 0.0f}));
    return post;
}

DWMesh Glass()
{
    return DWMesh::Sphere(kGlassRadius, 16);
}

} // namespace

DWMesh LanternSolid()
{
    DWMesh solid = Post().Move(kPlace);
    solid.Append(Glass().Move(kLanternGlass));
    return solid;
}

void AddLantern(DWPackage& package)
{
    const DWMaterial glass = DWMaterial::Plain("LanternGlass", 0xFFF0C0FF);
    package.Add(DWGeometry("LanternGlass", Glass(), {glass.name, glass.Chunk()}));
    const DWMaterial iron = DWMaterial::Plain("LanternIron", 0x202428FF);
    package.Add(DWGeometry("LanternPost", Post(), {iron.name, iron.Chunk()}));

    package.Add(DWGameObj{.name = "LanternPost", .local = BUMatrix::Translation(kPlace)}.Resource(
        DW3dObj{.geometry = "LanternPost"}));
    package.Add(DWLogicCode("Lantern"));
    package.Add(DWGameObj{
        .name = "Lantern", .local = BUMatrix::Translation(kLanternGlass), .logics = {{"Lantern"}}}
                    .Resource(DW3dObj{.geometry = "LanternGlass"}));
}
