#include "Scenes/Periscope.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "Scenes/Stage.h"

namespace {

constexpr BUVector3 kFoot = {-3.9f, 0.0f, -7.4f};
constexpr float kHeadHeight = 1.55f;
/// Where the plan is centred on the floor, how deep it is from its near edge to its far one, and
/// the height it is taken from, in metres.
constexpr BUVector3 kPlanMiddle = {-1.5f, 0.0f, -4.5f};
constexpr float kPlanDepth = 8.0f;
constexpr float kPlanHeight = 20.0f;

/// The bit of the cameras' render masks that the housing alone carries: the periscope's own view
/// leaves it out.
constexpr u32 kHousingMask = 0x10;
/// The mirror's sky, which it draws as a dome, carries this bit alone.
constexpr u32 kSkyMask = 0x20;

/// The sky that the mirror shows beyond its short far plane: a little warmer than the stage's, as
/// if seen through old glass. As a dome, on the view, its size does not matter.
DWResource MirrorSky()
{
    DWMesh sky = DWMesh::Sphere(5.0f, 24).TurnInsideOut();
    for (DWVertex& vertex : sky.vertices) {
        const float fHeight = BUSaturate(vertex.vPosition.y / 3.0f);
        vertex.uiColor = OpaqueRGBA(
            Lerp(BUVector3(0.96f, 0.86f, 0.7f), BUVector3(0.42f, 0.58f, 0.84f), fHeight));
    }
    const DWMaterial material{.name = "PeriscopeSky",
                              .stages = {{.uiFlags = kStageFlag_VertexColor}},
                              .uiFlags = kMaterialFlag_NoLighting};
    return DWGeometry("PeriscopeSky", sky, {"PeriscopeSky", material.Chunk()}, {.bColors = true});
}

/// A green iron post with the head on top, its window facing the player's camera.
DWResource Housing()
{
    constexpr u32 kIron = 0x2F5A3CFF, kBrass = 0xC8A048FF, kGlass = 0x182028FF;
    DWMesh mesh = DWMesh::Cylinder(0.05f, 0.5f * kHeadHeight, 12).Move({0, 0.5f * kHeadHeight, 0});
    mesh.Paint(kIron);
    mesh.Append(DWMesh::Cylinder(0.16f, 0.04f, 16).Move({0, 0.04f, 0}).Paint(kIron));
    mesh.Append(DWMesh::Box({0.12f, 0.1f, 0.2f}).Move({0, kHeadHeight, 0}).Paint(kIron));
    mesh.Append(DWMesh::Box({0.13f, 0.02f, 0.21f}).Move({0, kHeadHeight + 0.1f, 0}).Paint(kBrass));
    mesh.Append(DWMesh::Box({0.09f, 0.06f, 0.01f}).Move({0, kHeadHeight, -0.205f}).Paint(kGlass));
    return DWGeometry("Periscope",
                      {.lods = {{.prims = {{.mesh = mesh, .layout = {.bColors = true}}}}},
                       .materials = {VertexColoured("PeriscopeIron")}});
}

} // namespace

void AddPeriscope(DWPackage& package)
{
    package.Add(Housing()).Add(MirrorSky());

    package.Add(DWGameObj{.name = "PeriscopeHousing",
                          .local = BUMatrix::Translation(kFoot),
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Periscope", .uiRenderCamMask = kHousingMask}));

    DWParamBlock args{.uiCRC = DWNameCRC("Periscope")};
    // The window, just in front of the head.
    const BUVector3 vHead = kFoot + BUVector3(0.0f, kHeadHeight, -0.25f);
    for (const BUVector3& v : {vHead, kPlanMiddle})
        args.body.F32(v.x).F32(v.y).F32(v.z);
    args.body.F32(kPlanDepth).F32(kPlanHeight);
    package.Add(DWLogicCode("Periscope"));
    package.Add(DWGameObj{.name = "PeriscopeView", .logics = {{"Periscope", args}}}.Resource(
        DWCamera{.fNear = 0.2f, .fFar = 30.0f}));
    // It goes where the view goes, as a dome.
    package.Add(DWGameObj{.name = "PeriscopeSky", .parent = "PeriscopeView"}.Resource(
        DW3dObj{.geometry = "PeriscopeSky", .uiRenderCamMask = kSkyMask}));
}
