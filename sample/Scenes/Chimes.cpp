/*
 * Synthesises five bell notes, wraps them in a sound bank with a single play event, and builds the
 * beam, three identical bells, an echo zone and the logic object that is told the event and the
 * zone. The parts find each other by hashed names, so a name has to be spelt alike wherever it
 * recurs: the zone's reverb is the bank's second bus, and the logic's arguments name the event and
 * the zone. The bells and posts are modelled about the beam's middle, so moving that one point
 * moves them together.
 */
#include "Scenes/Chimes.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kBank = "ChimeSounds";
constexpr u32 kRate = 48000;
constexpr float kTwoPi = 6.2831853f;

/// The beam's middle, left of the fountain and behind the circling ball.
constexpr BUVector3 kBeam = {-6.2f, 2.7f, -1.5f};
constexpr float kBellSpacing = 0.8f;
constexpr float kCordLength = 0.4f;
constexpr u32 kBellCount = 3;

/// The notes that a bell can ring: a pentatonic scale from C5, in hertz.
constexpr struct {
    // Its hash is both the switch value that picks the note and the media ID that the note's node
    // plays, so a rename changes both.
    const char* pszName;
    float fHertz;
} kNotes[] = {{"BellC", 523.25f},
              {"BellD", 587.33f},
              {"BellE", 659.25f},
              {"BellG", 783.99f},
              {"BellA", 880.00f}};

/// A struck bell: its hum, its strike note and a bright partial, the higher ones dying sooner. Its
/// peak stays near 0.2, so that a few of them and the screen's chord leave room below full scale.
DWSoundClip Bell(float fHertz)
{
    DWSoundClip clip;
    // Two seconds, 96000 frames. By then the slowest part, the hum, has decayed to 0.08 * exp(-3),
    // about 0.004, so the clip needs no fade at its end.
    constexpr u32 uiFrames = 2 * kRate;
    clip.samples.reserve(uiFrames);
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fTime = static_cast<float>(f) / kRate;
        // Reaches full level after 2.5 ms, which is 120 frames.
        const float fAttack = std::min(1.0f, fTime * 400.0f); // no click at the strike
        // The three levels add up to 0.21, which bounds the peak whatever the phases. For C5 the
        // partials lie at about 262, 523 and 1444 Hz.
        clip.samples.push_back(
            fAttack *
            (0.08f * std::exp(-1.5f * fTime) * std::sin(kTwoPi * 0.5f * fHertz * fTime) +
             0.1f * std::exp(-2.2f * fTime) * std::sin(kTwoPi * fHertz * fTime) +
             0.03f * std::exp(-5.0f * fTime) * std::sin(kTwoPi * 2.76f * fHertz * fTime)));
    }
    return clip;
}

void AddChimeSounds(DWPackage& package)
{
    // Node IDs within the bank: the switch is 1 and the notes follow from 2 to 6, in the order of
    // kNotes.
    enum : u32 { kNode_Bell = 1, kNode_FirstNote };
    DWSoundBank bank{.uiID = DWNameCRC(kBank)};
    bank.buses = {{.uiID = DWNameCRC("Chimes"), .fVolumeDB = -9.0f},
                  {.uiID = DWNameCRC("ChimeHall"),
                   .uiEffect = AKPLUGINID_ROOMVERB,
                   .fDecaySeconds = 0.8f,
                   .fDamping = 0.5f}};
    // The level drops in a straight line in decibels, so halfway, at 16.5, it is down by 12. The
    // far end, 30, is repeated in the attenuation and in the event's maximum distance; change the
    // three together.
    bank.curves = {{DWNameCRC("ChimeFalloff"),
                    {{3.0f, 0.0f, AkCurveInterpolation_Linear},
                     {30.0f, -24.0f, AkCurveInterpolation_Linear}}}};
    bank.attenuations = {{DWNameCRC("ChimeReach"), DWNameCRC("ChimeFalloff"), 0, 30.0f}};
    // One event; the note that it rings is the bell's "BellNote" switch.
    DWSoundNode bell{.uiID = kNode_Bell,
                     .eType = kSKNode_Switch,
                     .bPositional = true,
                     .uiBusID = DWNameCRC("Chimes"),
                     .uiAttenuationID = DWNameCRC("ChimeReach"),
                     .uiGroupID = DWNameCRC("BellNote"),
                     .uiDefaultChild = kNode_FirstNote};
    // Must be the first node, as the loop below reaches it as nodes[0].
    bank.nodes.push_back(bell);
    std::vector<DWBankEvent> events = {
        {.name = "PlayBell", .uiFlags = kRZAudioEvent_3D, .fMaxDistance = 30.0f, .bus = "Chimes"}};
    for (u32 i = 0; i < std::size(kNotes); ++i) {
        bank.nodes.push_back({.uiID = kNode_FirstNote + i,
                              .bPositional = true,
                              .uiBusID = DWNameCRC("Chimes"),
                              .uiAttenuationID = DWNameCRC("ChimeReach"),
                              .uiMediaID = DWNameCRC(kNotes[i].pszName)});
        // Goes through the bank because push_back stored a copy: children added to the local bell
        // would be lost. The index also stays good when the vector grows, where a reference would
        // not.
        bank.nodes[0].children.push_back({DWNameCRC(kNotes[i].pszName), kNode_FirstNote + i});
        events[0].samples.push_back(kNotes[i].pszName);
    }
    // The same event as the one above, here by hash and with its action: it plays the switch node,
    // not a note.
    bank.events = {
        DWSoundEvent{DWNameCRC("PlayBell"), {{.eType = kSKAction_Play, .uiTarget = kNode_Bell}}}};
    package.Add(DWSoundBankResource(kBank, events, DWWriteSoundBank(bank)));
    for (const auto& note : kNotes)
        package.Add(DWSoundMediaResource(note.pszName, DWWriteSoundPCM(Bell(note.fHertz)),
                                         {.bank = kBank}));
}

/// A bell that hangs from its top, where it swings about.
DWMesh BellMesh()
{
    DWMesh bell = DWMesh::Sphere(0.2f, 16);
    // Scaled before it is moved, while its centre is still at the origin; the other way round the
    // drop would stretch too, from 0.4 to 0.52.
    bell.Transform(BUMatrix::Scaling({1.0f, 1.3f, 1.0f}));
    bell.Move({0.0f, -kCordLength, 0.0f});
    // Runs from the pivot down to the bell's centre, so its lower end is hidden inside the bell,
    // whose top is at -0.14.
    DWMesh cord = DWMesh::Box({0.01f, 0.5f * kCordLength, 0.01f});
    cord.Move({0.0f, -0.5f * kCordLength, 0.0f});
    return bell.Append(cord);
}

/// The beam on its two posts, standing on the flagstones.
DWMesh FrameMesh()
{
    // One spacing more than the bells need on either side: 1.6 for three bells, whose outer ones
    // hang at 0.8.
    const float fHalf = 0.5f * kBellSpacing * (kBellCount + 1);
    DWMesh frame = DWMesh::Box({fHalf, 0.05f, 0.05f});
    for (const float fX : {-fHalf, fHalf}) {
        DWMesh post = DWMesh::Box({0.05f, 0.5f * kBeam.y, 0.05f});
        // The post's top is at the beam's middle and its foot kBeam.y below, which is the ground
        // once the frame is placed at kBeam.
        post.Move({fX, -0.5f * kBeam.y, 0.0f});
        frame.Append(post);
    }
    return frame;
}

} // namespace

void AddChimes(DWPackage& package)
{
    AddChimeSounds(package);
    const DWMaterial brass = DWMaterial::Lit("ChimeBrass", 0xD8A848FF);
    package.Add(DWGeometry("ChimeBell", BellMesh(), {brass.name, brass.Chunk()}));
    const DWMaterial wood = DWMaterial::Lit("ChimeWood", 0x6B4A2EFF);
    package.Add(DWGeometry("ChimeFrame", FrameMesh(), {wood.name, wood.Chunk()}));
    package.Add(DWGameObj{.name = "ChimeFrame", .local = BUMatrix::Translation(kBeam)}.Resource(
        DW3dObj{.geometry = "ChimeFrame"}));
    for (u32 i = 0; i < kBellCount; ++i) {
        // Gives -0.8, 0 and 0.8. The 1.0 is the middle index of three bells, so it has to change
        // along with kBellCount. The drop of 0.05 below puts each pivot at the beam's underside.
        const float fX = (static_cast<float>(i) - 1.0f) * kBellSpacing;
        package.Add(DWGameObj{.name = "ChimeBell" + std::to_string(i + 1),
                              .local = BUMatrix::Translation(kBeam + BUVector3(fX, -0.05f, 0.0f))}
                        .Resource(DW3dObj{.geometry = "ChimeBell"}));
    }
    // The bells' hall: the whole yard in front of the camera rings with them.
    package.Add(
        DWGameObj{.name = "ChimeEcho", .local = BUMatrix::Translation({-1.0f, 0.0f, -6.0f})}
            .Resource(DWZone{.points = {{-9.0f, -9.0f}, {9.0f, -9.0f}, {9.0f, 9.0f}, {-9.0f, 9.0f}},
                             .fHeight = 6.0f,
                             .reverb = "ChimeHall",
                             .uiReverbPriority = 2,
                             .fReverbFadeDistance = 1.0f}));
    DWParamBlock args{.uiCRC = DWNameCRC("Chimes")};
    // The two hashes carry no labels, so their order is what tells the event from the zone.
    args.body.U32(DWNameCRC("PlayBell")).U32(DWNameCRC("ChimeEcho"));
    package.Add(DWLogicCode("Chimes"));
    package.Add(DWGameObj{
        .name = "Chimes", .local = BUMatrix::Translation(kBeam), .logics = {{"Chimes", args}}}
                    .Resource());
}
