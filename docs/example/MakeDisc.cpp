#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "Platform/Host/HostExit.h"

namespace {

constexpr u32 kOrange = 0xE08020FF; ///< 0xRRGGBBAA
constexpr u32 kStone = 0xA0A0A8FF;
constexpr u32 kBlue = 0x3060C0FF;
constexpr float kFloorHeight = -0.5f; ///< Under the box, which stands at the origin.
constexpr float kFloorHalfSize = 3.0f;

/// The floor: a grey slab, and the triangles that bodies land on. Like all the scenery of an
/// environment it is drawn with the light it was painted with; the lamp lights objects.
void AddFloor(DWPackage& main)
{
    const DWMesh floor =
        DWMesh::Plane(kFloorHalfSize, kFloorHalfSize, 8, 8).Move({0.0f, kFloorHeight, 0.0f});
    DWScenery scenery;
    scenery.materials = {{"Stone", DWMaterial::Plain("Stone", kStone).Chunk()}};
    scenery.meshes = {{floor, "Stone"}};

    std::vector<DWTriangle> triangles;
    for (size_t i = 0; i < floor.GetTriangleCount(); ++i)
        triangles.push_back({floor.GetCorner(i, 0), floor.GetCorner(i, 1), floor.GetCorner(i, 2)});
    main.Add(DWEnvironment("Floor",
                           {scenery.Chunk(), DWCollisionMap().AddTriangles(triangles).Chunk()}));
}

/// A point light over the floor, whose logic changes its colour on a timer.
void AddLamp(DWPackage& main)
{
    main.Add(DWLogicCode("Lamp"));
    main.Add(DWGameObj{
        .name = "Lamp", .local = BUMatrix::Translation({0.6f, 1.2f, 1.8f}), .logics = {{"Lamp"}}}
                 .Resource(
                     DWLight{.vColor = {1.0f, 0.85f, 0.6f}, .fIntensity = 3.0f, .fAttEnd = 8.0f}));
}

/// A lit crate that hangs in the air until the player drops it with button A, and has a body that
/// tells its logic when it meets the floor.
void AddCrate(DWPackage& main)
{
    constexpr BUVector3 kHalfSize(0.3f);
    const DWMaterial paint = DWMaterial::Lit("Blue", kBlue);
    main.Add(DWGeometry("Crate", DWMesh::Box(kHalfSize), {paint.name, paint.Chunk()}));
    main.Add(DWLogicCode("Dropper"));
    // Its one primitive tells the object of each contact with the floor.
    const DWBodyPrim box = {.shape = DWShape::Box(kHalfSize),
                            .fMass = 2.0f,
                            .uiFlags = kPrimFlag_Active | kPrimFlag_NotifyEnv};
    main.Add(DWGameObj{.name = "Crate",
                       .local = BUMatrix::Translation({1.2f, 1.4f, 0.3f}),
                       .logics = {{"Dropper"}},
                       .chunks = {DWBody{.prims = {box}}.Chunk()}}
                 .Resource(DW3dObj{.geometry = "Crate"}));
}

/// The example's disc: one package, the main one, with a box that spins and a camera to see it by,
/// then a floor, a lamp and a crate to drop. The logic module is copied beside it by the build.
DWDisc MakeExampleDisc()
{
    DWDisc disc;
    DWPackage& main = disc.Main();

    const DWMaterial paint = DWMaterial::Plain("Orange", kOrange);
    main.Add(DWGeometry("Box", DWMesh::Box({0.5f, 0.5f, 0.5f}), {paint.name, paint.Chunk()}));

    // A logic class is named in the package before an object uses it.
    main.Add(DWLogicCode("Spinner"));
    DWParamBlock speed{.uiCRC = DWNameCRC("Spinner")};
    speed.body.F32(0.5f); // Turns a second.
    main.Add(DWGameObj{.name = "Box", .logics = {{"Spinner", speed}}}.Resource(
        DW3dObj{.geometry = "Box"}));

    main.Add(DWGameObj{.name = "Camera"}.Resource(DWCamera{}));

    AddFloor(main);
    AddLamp(main);
    AddCrate(main);
    return disc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        HostWarn("usage: %s DIRECTORY", argv[0]);
        return kHostExit_Usage;
    }
    try {
        MakeExampleDisc().WriteTo(argv[1]);
    } catch (const std::exception& error) {
        HostReportFailure("%s", error.what());
    }
    return HostGetExitStatus();
}
