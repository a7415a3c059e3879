/*
 * Builds the singing birdhouse from three sides: a synthesised song with the sound bank that plays
 * it, a closed box of faces for sound occlusion, and the visible house with its separate hatch. An
 * object without a model carries the logic that gets the names of these pieces. The parts find
 * each other by name or by the name's CRC, so a renamed piece must be renamed wherever it is used.
 * Occlusion and models both take their place from kMiddle and kHalf.
 */
#include "Scenes/Birdhouse.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundOcclusion.h"
#include "DiscWriter/DWSoundResources.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Names the bank resource, gives the bank its ID through the CRC, and tells the media which bank
// it belongs to.
constexpr const char* kBank = "BirdhouseSounds";
constexpr u32 kRate = 48000;

constexpr BUVector3 kMiddle = {3.7f, 1.5f, -2.6f}; ///< The house's middle, on top of its pole.
constexpr float kHalf = 0.25f;                     ///< Half its width, depth and height.
// The models' colours come from Paint, vertex by vertex, so both geometries need this layout.
constexpr DWVertexLayout kPainted = {.bColors = true};

/// Two seconds of song: three rising chirps and a trill, then a rest before it begins again.
DWSoundClip Song()
{
    DWSoundClip clip;
    constexpr u32 uiFrames = 2 * kRate;
    struct Chirp {
        // Start and length are in seconds, the two pitches in hertz. A chirp must end within the
        // clip's two seconds, as the samples are written without a bounds check; the last one here
        // ends at 0.99.
        float fStart, fLength, fFrom, fTo;
    };
    static constexpr Chirp kChirps[] = {
        {0.00f, 0.12f, 2600.0f, 3600.0f}, {0.20f, 0.12f, 2800.0f, 3900.0f},
        {0.40f, 0.16f, 3000.0f, 4300.0f}, {0.70f, 0.05f, 3400.0f, 3100.0f},
        {0.78f, 0.05f, 3400.0f, 3100.0f}, {0.86f, 0.05f, 3400.0f, 3100.0f},
        {0.94f, 0.05f, 3400.0f, 3100.0f}};
    clip.samples.assign(uiFrames, 0.0f);
    for (const Chirp& chirp : kChirps) {
        double dPhase = 0.0;
        const u32 uiFirst = static_cast<u32>(chirp.fStart * kRate);
        const u32 uiCount = static_cast<u32>(chirp.fLength * kRate);
        for (u32 i = 0; i < uiCount; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(uiCount);
            // The phase is summed step by step because the pitch changes within a chirp: the first
            // one passes 3100 Hz halfway from 2600 to 3600. Multiplying the current pitch by the
            // time elapsed would sweep too far.
            dPhase +=
                2.0 * std::numbers::pi * (chirp.fFrom + (chirp.fTo - chirp.fFrom) * u) / kRate;
            // A rounded swell, so that no chirp clicks at either end.
            const float fEnvelope = std::sin(std::numbers::pi_v<float> * u);
            // Samples are added, so overlapping chirps would sum; these do not overlap, and the
            // peak stays at 0.2.
            clip.samples[uiFirst + i] += 0.2f * fEnvelope * static_cast<float>(std::sin(dPhase));
        }
    }
    return clip;
}

void AddBirdSounds(DWPackage& package)
{
    // The bank is a chain of IDs: the event plays the node, the node names its media and its
    // attenuation, and the attenuation names the curve.
    enum : u32 { kNode_Song = 1 };
    DWSoundBank bank{.uiID = DWNameCRC(kBank)};
    // Level falls in a straight line from 0 at 2 metres to -24 at 40, so it is -12 at 21. The 40
    // returns in the attenuation and in the event's fMaxDistance; change them together.
    bank.curves = {{DWNameCRC("BirdFalloff"),
                    {{2.0f, 0.0f, AkCurveInterpolation_Linear},
                     {40.0f, -24.0f, AkCurveInterpolation_Linear}}}};
    bank.attenuations = {{DWNameCRC("BirdReach"), DWNameCRC("BirdFalloff"), 0, 40.0f}};
    bank.nodes = {{.uiID = kNode_Song,
                   .bPositional = true,
                   .uiAttenuationID = DWNameCRC("BirdReach"),
                   .uiLoopCount = 0,
                   .uiMediaID = DWNameCRC("BirdSong")}};
    bank.events = {DWSoundEvent{DWNameCRC("PlayBirdSong"),
                                {{.eType = kSKAction_Play, .uiTarget = kNode_Song}}}};
    package.Add(DWSoundBankResource(kBank,
                                    {{.name = "PlayBirdSong",
                                      .uiFlags = kRZAudioEvent_3D,
                                      .fMaxDistance = 40.0f,
                                      .samples = {"BirdSong"}}},
                                    DWWriteSoundBank(bank)));
    package.Add(DWSoundMediaResource("BirdSong", DWWriteSoundPCM(Song()), {.bank = kBank}));
}

/// The house's faces as sound meets them: the walls, roof and floor of one material, the hatch
/// (the face towards -z) of another.
DWChunk BirdhouseOcclusion()
{
    DWSoundOcclusion occlusion;
    // Faces refer to these by position: 0 is the wall, 1 the hatch.
    occlusion.materials = {{"BirdhouseWall", 0.0f}, {"BirdhouseHatch", 0.0f}};
    // Takes -1 or 1 for each axis and gives a point in the world, not one relative to the house:
    // Corner(1, 1, -1) is (3.95, 1.75, -2.85).
    const auto Corner = [](float x, float y, float z) {
        return kMiddle + BUVector3(x * kHalf, y * kHalf, z * kHalf);
    };
    // Splits a face along the diagonal from a to c, so the corners must be given in order round
    // its edge. The six calls below all go the same way round as seen from outside.
    const auto Face = [&](const BUVector3& a, const BUVector3& b, const BUVector3& c,
                          const BUVector3& d, u32 uiMaterial) {
        occlusion.triangles.push_back({{a, b, c}, uiMaterial});
        occlusion.triangles.push_back({{a, c, d}, uiMaterial});
    };
    Face(Corner(-1, -1, -1), Corner(1, -1, -1), Corner(1, 1, -1), Corner(-1, 1, -1), 1);
    Face(Corner(1, -1, 1), Corner(-1, -1, 1), Corner(-1, 1, 1), Corner(1, 1, 1), 0);
    Face(Corner(-1, -1, 1), Corner(-1, -1, -1), Corner(-1, 1, -1), Corner(-1, 1, 1), 0);
    Face(Corner(1, -1, -1), Corner(1, -1, 1), Corner(1, 1, 1), Corner(1, 1, -1), 0);
    Face(Corner(-1, 1, -1), Corner(1, 1, -1), Corner(1, 1, 1), Corner(-1, 1, 1), 0);
    Face(Corner(-1, -1, 1), Corner(1, -1, 1), Corner(1, -1, -1), Corner(-1, -1, -1), 0);
    return DWSoundOcclusionChunk(occlusion);
}

/// The house without its front, under a pitched roof, on a pole down to the flagstones.
DWMesh HouseMesh()
{
    constexpr float kWall = 0.02f;
    // Boxes take half sizes, so a wall is 0.04 thick; moving it by kHalf - kWall puts its outer
    // side exactly at kHalf, level with the occlusion faces.
    DWMesh house = DWMesh::Box({kHalf, kHalf, kWall}).Move({0, 0, kHalf - kWall});
    for (const float fSide : {-1.0f, 1.0f})
        house.Append(DWMesh::Box({kWall, kHalf, kHalf}).Move({fSide * (kHalf - kWall), 0, 0}));
    house.Append(DWMesh::Box({kHalf, kWall, kHalf}).Move({0, -kHalf + kWall, 0}));
    // Painted before the roof and the pole are added, since those bring colours of their own.
    house.Paint(0x7FA36BFF);
    for (const float fSide : {-1.0f, 1.0f}) {
        DWMesh roof = DWMesh::Box({0.2f, kWall, kHalf + 0.06f});
        // Each slab is tilted about its own middle first and moved afterwards. Its half width
        // covers 0.2 * cos(0.7), about 0.153, a little more than the shift of 0.14, so the two
        // meet over the middle.
        roof.Transform(BUMatrix::Rotation(kvAxisZ, -fSide * 0.7f));
        house.Append(roof.Move({fSide * 0.14f, kHalf + 0.12f, 0}).Paint(0x8A5A3CFF));
    }
    // The pole is 1.5 - 0.25 = 1.25 long and centred 0.875 below the house's middle, so it runs
    // from the floor's underside down to height 0.
    house.Append(DWMesh::Cylinder(0.04f, 0.5f * (kMiddle.y - kHalf), 8)
                     .Move({0, -kHalf - 0.5f * (kMiddle.y - kHalf), 0})
                     .Paint(0x6B4A2EFF));
    return house;
}

} // namespace

void AddBirdhouse(DWPackage& package)
{
    AddBirdSounds(package);
    package.Add(DWEnvironment("Birdhouse", {BirdhouseOcclusion()}));

    package.Add(DWGeometry("Birdhouse", HouseMesh(), VertexColoured("BirdhouseWood"), kPainted));
    package.Add(DWGameObj{.name = "Birdhouse", .local = BUMatrix::Translation(kMiddle)}.Resource(
        DW3dObj{.geometry = "Birdhouse"}));

    // The hatch hangs from its left edge, where the object stands, and swings out from there.
    DWMesh hatch = DWMesh::Box({kHalf, kHalf, 0.015f}).Move({kHalf, 0, 0}).Paint(0xC8553DFF);
    // The cylinder stands upright when made; a quarter turn about x lays it flat against the
    // hatch, and the move comes last so that the turn does not carry it away. It juts out towards
    // -z, the outer side.
    hatch.Append(DWMesh::Cylinder(0.06f, 0.02f, 12)
                     .Transform(BUMatrix::Rotation(kvAxisX, 0.5f * std::numbers::pi_v<float>))
                     .Paint(0x201810FF)
                     .Move({kHalf, 0.05f, -0.02f}));
    package.Add(DWGeometry("BirdhouseHatch", hatch, VertexColoured("BirdhousePaint"), kPainted));
    package.Add(DWGameObj{.name = "BirdhouseHatch",
                          .local = BUMatrix::Translation(kMiddle + BUVector3(-kHalf, 0.0f, -kHalf))}
                    .Resource(DW3dObj{.geometry = "BirdhouseHatch"}));

    DWParamBlock args{.uiCRC = DWNameCRC("Birdhouse")};
    // The values carry no labels, so their order is part of the agreement with the logic.
    // "BirdhouseHatch" is the name of both an occlusion material and an object, and its CRC goes
    // in twice.
    args.body.U32(DWNameCRC("Birdhouse"))
        .U32(DWNameCRC("BirdhouseHatch"))
        .U32(DWNameCRC("BirdhouseHatch"))
        .U32(DWNameCRC("PlayBirdSong"));
    package.Add(DWLogicCode("Birdhouse"));
    package.Add(DWGameObj{.name = "BirdhouseSinger",
                          .local = BUMatrix::Translation(kMiddle),
                          .logics = {{"Birdhouse", args}}}
                    .Resource());
}
