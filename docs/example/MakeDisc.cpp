#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWFontRaster.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHud.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "Platform/Host/HostExit.h"

#include <cmath>

namespace {

constexpr u32 kOrange = 0xE08020FF; ///< 0xRRGGBBAA
constexpr u32 kStone = 0xA0A0A8FF;
constexpr u32 kBlue = 0x3060C0FF;
constexpr u32 kRed = 0xD02020FF;
constexpr u32 kYellowText = 0xFFFFD040; ///< The HUD's colours are 0xAARRGGBB.
constexpr float kFloorHeight = -0.5f;   ///< Under the box, which stands at the origin.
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

/// A red ball on the floor, left of the box and nearer the camera, that the stick rolls.
void AddBall(DWPackage& main)
{
    constexpr float kRadius = 0.25f;
    const DWMaterial paint = DWMaterial::Plain("Red", kRed);
    main.Add(DWGeometry("Ball", DWMesh::Sphere(kRadius), {paint.name, paint.Chunk()}));
    main.Add(DWLogicCode("Roller"));
    const DWBodyPrim sphere = {.shape = DWShape::Sphere(kRadius), .fMass = 1.0f};
    main.Add(DWGameObj{.name = "Ball",
                       .local = BUMatrix::Translation({-1.4f, kFloorHeight + kRadius, 0.8f}),
                       .logics = {{"Roller"}},
                       .chunks = {DWBody{.prims = {sphere}}.Chunk()}}
                 .Resource(DW3dObj{.geometry = "Ball"}));
}

/// The HUD's counter of turns, in the top right corner: a font drawn from one of the system's font
/// files, whose pages are textures that come before it, a text style in that font, and a window
/// whose text is yellow, its own colour rather than the style's.
void AddCounter(DWPackage& main)
{
    const DWRasterFont font =
        DWRasteriseFont("ExampleFont", {.file = kDWSansFont, .uiPixelHeight = 24});
    for (const DWResource& texture : font.textures)
        main.Add(texture);
    main.Add(font.font);
    main.Add(DWTextStyle("ExampleText", {.font = "ExampleFont"}));
    main.Add(DWHudWindow("Counter", {{.uiFlags = kCMHUDWndFlag_Visible,
                                      .position = {0.7f, 0.04f, 0.27f, 0.1f},
                                      .text = DWHudText{.uiFlags = kCMHUDTextWndFlag_OwnColor,
                                                        .style = "ExampleText",
                                                        .uiDefaultColor = kYellowText}}}));
}

/// A bell's note at 880 Hz that dies away within a second, as mono samples at 48 kHz.
DWSoundClip Chime()
{
    constexpr u32 kRate = 48000;
    DWSoundClip clip{.uiSampleRate = kRate};
    for (u32 i = 0; i < kRate; ++i) {
        const float fTime = static_cast<float>(i) / kRate;
        clip.samples.push_back(0.3f * std::exp(-4.0f * fTime) *
                               std::sin(2.0f * 3.14159265f * 880.0f * fTime));
    }
    return clip;
}

/// The chime that rings at each turn. The sound kit's bank holds a bus, the sound that plays the
/// chime's samples and the event that plays that sound; the bank resource adds the engine's list
/// of its events (here one, not placed in the world, and so with no flags), and the samples come
/// in a media resource of the bank.
void AddChime(DWPackage& main)
{
    constexpr u32 kChimeSound = 1; ///< The bank's number for its one sound.
    DWSoundBank bank{.uiID = DWNameCRC("ExampleSounds")};
    bank.buses = {{.uiID = DWNameCRC("Example")}};
    bank.nodes = {
        {.uiID = kChimeSound, .uiBusID = DWNameCRC("Example"), .uiMediaID = DWNameCRC("Chime")}};
    bank.events = {
        DWSoundEvent{DWNameCRC("PlayChime"), {{.eType = kSKAction_Play, .uiTarget = kChimeSound}}}};
    const std::vector<DWBankEvent> events = {
        {.name = "PlayChime", .bus = "Example", .samples = {"Chime"}}};
    main.Add(DWSoundBankResource("ExampleSounds", events, DWWriteSoundBank(bank)));
    main.Add(DWSoundMediaResource("Chime", DWWriteSoundPCM(Chime()), {.bank = "ExampleSounds"}));
}

/// The example's disc: one package, the main one, with a box that spins and a camera to see it by,
/// then a floor, a lamp, a crate to drop, a ball to roll, a counter and a chime. The logic module
/// is copied beside it by the build.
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
    AddBall(main);
    AddCounter(main);
    AddChime(main);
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
