#include "Scenes/Beacon.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

namespace {

/// Where the post stands: in the front, left of the crates, its arm reaching away from them.
constexpr BUVector3 kFoot = {2.6f, 0.0f, -7.0f};
constexpr float kPostHeight = 2.8f;
constexpr float kArm = 1.1f; ///< From the post to the lamp.
constexpr float kTableHeight = 0.8f;

} // namespace

void AddBeacon(DWPackage& package)
{
    const BUVector3 vLamp = kFoot + BUVector3(-kArm, kPostHeight - 0.25f, 0.0f);

    // The iron post with its arm, and the lamp's hood at the arm's end.
    const DWMaterial iron = DWMaterial::Plain("BeaconIron", 0x303438FF);
    DWMesh post = DWMesh::Box({0.07f, 0.5f * kPostHeight, 0.07f}).Move({0, 0.5f * kPostHeight, 0});
    post.Append(DWMesh::Box({0.5f * kArm + 0.07f, 0.05f, 0.05f})
                    .Move({-0.5f * kArm, kPostHeight - 0.05f, 0}));
    post.Append(DWMesh::Cylinder(0.2f, 0.1f, 16).Move({-kArm, kPostHeight - 0.15f, 0}));
    package.Add(DWGeometry("BeaconPost", post, {iron.name, iron.Chunk()}));
    package.Add(DWGameObj{
        .name = "BeaconPost", .local = BUMatrix::Translation(kFoot), .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "BeaconPost"}));

    // The glowing bulb under the hood, unlit so that it keeps its warm white.
    DWMaterial bulb = DWMaterial::Plain("BeaconBulb", 0xFFF4D0FF);
    bulb.uiFlags |= kMaterialFlag_NoLighting;
    package.Add(DWGeometry("BeaconBulb", DWMesh::Sphere(0.12f, 12), {bulb.name, bulb.Chunk()}));
    package.Add(DWGameObj{.name = "BeaconBulb", .local = BUMatrix::Translation(vLamp)}.Resource(
        DW3dObj{.geometry = "BeaconBulb"}));

    // A round marble table under the lamp. Beneath it the spot's own shadow is what shows, and
    // the sun's would fall in the same place: it casts the spot's alone.
    DWMesh table = DWMesh::Cylinder(0.55f, 0.04f, 24).Move({0, kTableHeight, 0});
    table.Append(DWMesh::Cylinder(0.06f, 0.5f * kTableHeight, 8).Move({0, 0.5f * kTableHeight, 0}));
    AddModel(package, PaintMarble("BeaconTable"), table);
    const DW3dObjShadow shadows{.uiFlags = k3dObjShadowFlag_CastsLightShadow};
    package.Add(DWGameObj{.name = "BeaconTable",
                          .local = BUMatrix::Translation({vLamp.x, 0.0f, vLamp.z}),
                          .chunks = {shadows.Chunk()}}
                    .Resource(DW3dObj{.geometry = "BeaconTable"}));

    // The spot, pointing straight down: its third row is the way it shines.
    const BUMatrix down({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, vLamp - BUVector3(0.0f, 0.15f, 0.0f));
    package.Add(DWLogicCode("Beacon"));
    package.Add(DWGameObj{.name = "Beacon", .local = down, .logics = {{"Beacon"}}}.Resource(
        DWLight{.uiFlags = kLightFlag_Spot | kLightFlag_CastLightShadow | kLightFlag_CastLight,
                .vColor = {1.0f, 0.85f, 0.6f},
                .fIntensity = 1.2f,
                .fAttStart = 1.0f,
                .fAttEnd = 8.0f,
                .fHotSpot = 0.35f,
                .fFallOff = 0.6f,
                .fLightShadowOpacity = 0.8f}));
}
