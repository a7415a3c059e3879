/*
 * Adds the actors, then builds a cutscene that drives them from streamed data. Gate and camera
 * poses are functions of time, sampled once a frame and, like the figure's, cut into key buffers
 * of two seconds; the soundtrack is synthesised, encoded and cut into as many blocks. The last
 * step weaves keys and sound into one list of chunks ordered by start time. Bone names and their
 * order tie hierarchies, clips and poses together, so they have to change together.
 */
#include "Scenes/GardenScene.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWCutScene.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWStreams.h"
#include "Scenes/Figure.h"
#include "Scenes/Garden.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr float kFrameTime = 1.0f / 30.0f;
/// The height of the picture that the scene's camera takes in, in radians: 50 degrees.
constexpr float kGardenSceneLens = 50.0f * kfPi / 180.0f;
constexpr float kChunkLength = 2.0f; ///< Seconds of keys in each chunk.
// Five chunks. The cast drops a remainder, so the duration has to stay a whole multiple of the
// chunk length, or the scene's tail gets no keys.
constexpr u32 kChunks = static_cast<u32>(kGardenSceneDuration / kChunkLength);
constexpr u32 kRate = 48000;
constexpr float kTwoPi = 6.2831853f;

static_assert(kFarSide > 0.0f, "the gate's leaves open towards +z");

/// Smoothly from 0 to 1 between two times in seconds.
float Ease(float fTime, float fFrom, float fTo)
{
    // Flat at both ends, so movements start and stop without a jerk: a quarter of the way through
    // gives 0.156, halfway 0.5. The times have to differ, as their difference is the divisor.
    const float fT = BUSaturate((fTime - fFrom) / (fTo - fFrom));
    return fT * fT * (3.0f - 2.0f * fT);
}

/// One pose a frame over the whole scene.
std::vector<std::vector<CMTransforms>>
Sample(const std::function<std::vector<CMTransforms>(float)>& pose)
{
    std::vector<std::vector<CMTransforms>> poses;
    // Rounded because the float quotient may land just under 300. The loop includes both ends,
    // which makes 301 poses, the last at exactly the scene's end.
    const int iFrames = static_cast<int>(std::lround(kGardenSceneDuration / kFrameTime));
    for (int i = 0; i <= iFrames; ++i)
        poses.push_back(pose(static_cast<float>(i) * kFrameTime));
    return poses;
}

// The gate: a frame on the wall's outer face, and a leaf on each post, which stands open along
// the garden's path at rest.

constexpr float kHingeX = 1.95f;
constexpr float kLeafWidth = 1.9f, kLeafHeight = 1.5f;
constexpr float kSwing = 1.15f; ///< Radians towards shut, at the most.

// These values index the pose and bind the mesh, so their order has to be that of the bones in
// GateBones and of the names in the gate's clip.
enum GateBones_e : u8 { kGateFrame, kLeafL, kLeafR, kGateBoneCount };

DWResource GateBones()
{
    // Each leaf's bone sits on its hinge line, so that turning the bone swings the leaf about its
    // post and not about the gate's middle.
    return DWHierarchy("GateBones", {.bones = {{"Frame"},
                                               {"LeafL", "Frame", {-kHingeX, 0, 0}},
                                               {"LeafR", "Frame", {kHingeX, 0, 0}}}});
}

DWMesh GateLeaves()
{
    constexpr u32 kWood = 0x6B4A2EFF, kIron = 0x2E2E33FF;
    DWMesh gate;
    // The vertices are placed in the gate's own space, not the bone's: a leaf starts at its hinge
    // and reaches 1.9 out along +z, from 0.15 to 1.65 above the ground.
    for (const auto& [fSide, uiBone] : {std::pair(-1.0f, kLeafL), {1.0f, kLeafR}}) {
        const float fX = fSide * kHingeX;
        gate.Append(DWMesh::Box({0.04f, 0.5f * kLeafHeight, 0.5f * kLeafWidth})
                        .Paint(kWood)
                        .Move({fX, 0.15f + 0.5f * kLeafHeight, 0.5f * kLeafWidth})
                        .BindToBone(uiBone));
        // An iron band near the leaf's top, at height 1.35. It is 0.01 thicker than the wood on
        // either side, so that the two surfaces don't flicker through each other.
        gate.Append(DWMesh::Box({0.05f, 0.04f, 0.5f * kLeafWidth})
                        .Paint(kIron)
                        .Move({fX, 0.15f + 0.8f * kLeafHeight, 0.5f * kLeafWidth})
                        .BindToBone(uiBone));
    }
    return gate;
}

/// The leaves swing shut behind the ball, and open again before the scene ends.
std::vector<CMTransforms> GateAt(float fTime)
{
    // The second ease takes back what the first gave: 0 until 2.5 s, the full 1.15 from 4.5 to 6.5
    // s, and 0 again from 8.5 s. The closing has to end before the opening begins for the leaves
    // to reach the full swing.
    const float fShut = kSwing * (Ease(fTime, 2.5f, 4.5f) - Ease(fTime, 6.5f, 8.5f));
    std::vector<CMTransforms> pose(kGateBoneCount, CMTransforms::Identity());
    // The pose repeats the hinge offsets of the hierarchy; left at identity, both leaves would sit
    // at the gate's middle. The angles are opposite so that the leaves mirror each other.
    pose[kLeafL].trans = {-kHingeX, 0, 0};
    pose[kLeafL].rot = BUQuaternion::FromAxisAngle(kvAxisY, fShut);
    pose[kLeafR].trans = {kHingeX, 0, 0};
    pose[kLeafR].rot = BUQuaternion::FromAxisAngle(kvAxisY, -fShut);
    return pose;
}

// The camera rides the eye of a rig that has nothing to draw.

struct Shot {
    BUVector3 vEye;
    BUVector3 vAim;
};

// The gate stands at z = 16.4, so the first two eyes are inside the yard and look out through it;
// the third looks back towards -z.
constexpr Shot kThroughTheGate = {{0.3f, 2.0f, 11.8f}, {0.0f, 1.0f, 22.0f}};
constexpr Shot kAtTheGate = {{0.9f, 2.6f, 13.9f}, {0.0f, 0.8f, 19.0f}};
constexpr Shot kAtTheFigure = {{-2.3f, 2.0f, 0.9f}, {-4.6f, 1.3f, -3.5f}};

// Builds a frame whose z axis points at the target and whose x axis stays level, so the picture
// never tilts. A shot straight up or down would make the first cross product zero and leave no
// direction to normalise.
CMTransforms EyeAt(const Shot& shot)
{
    const BUVector3 vAt = Normalized(shot.vAim - shot.vEye);
    const BUVector3 vRight = Normalized(Cross(kvAxisY, vAt));
    const BUMatrix3 axes(vRight, Cross(vAt, vRight), vAt);
    return {shot.vEye, axes.ToQuat(), BUVector3(1.0f)};
}

std::vector<CMTransforms> CameraAt(float fTime)
{
    // The second move starts at 4.2 s, after the first has ended at 4 s, so the camera rests
    // briefly at the gate. From 7.4 s it stays on the figure.
    const float fIn = Ease(fTime, 0.0f, 4.0f), fBack = Ease(fTime, 4.2f, 7.4f);
    const Shot first = {Lerp(kThroughTheGate.vEye, kAtTheGate.vEye, fIn),
                        Lerp(kThroughTheGate.vAim, kAtTheGate.vAim, fIn)};
    // Blending from the result of the first move, not from a fixed shot, keeps the path unbroken
    // even if the two times are made to overlap.
    const Shot shot = {Lerp(first.vEye, kAtTheFigure.vEye, fBack),
                       Lerp(first.vAim, kAtTheFigure.vAim, fBack)};
    // One entry for each bone of SceneRigBones, in order: the base stays put and the eye carries
    // the shot.
    return {CMTransforms::Identity(), EyeAt(shot)};
}

// The cutscene finds its actors by the names "Gate" and "SceneRig" given here. The camera is no
// actor itself: it hangs from the rig's bone "Eye" and follows its keys.
void AddActors(DWPackage& package)
{
    package.Add(GateBones());
    package.Add(DWGeometry("GateLeaves", GateLeaves(), VertexColoured("GateWood"),
                           {.bColors = true, .eSkinning = kDWSkinning_Weights}));
    package.Add(
        DWGameObj{.name = "Gate", .local = BUMatrix::Translation({0, 0, kGardenNear})}.Resource(
            DW3dObj{.geometry = "GateLeaves", .hierarchy = "GateBones"}));

    package.Add(DWHierarchy("SceneRigBones", {.bones = {{"Base"}, {"Eye", "Base"}}}));
    package.Add(DWGameObj{.name = "SceneRig"}.Resource(DW3dObj{.hierarchy = "SceneRigBones"}));
    package.Add(
        DWGameObj{.name = "SceneCamera", .parent = "SceneRig", .parentBone = "Eye"}.Resource(
            DWCamera{.fNear = 0.3f, .fFar = 400.0f}));
}

// The soundtrack: a slow tune on a plucked string, and a voice that speaks over its start.

float Pluck(float fAge, float fPitch)
{
    // A note that hasn't begun is silent; without this the decay would grow for negative ages.
    if (fAge < 0.0f)
        return 0.0f;
    // The fundamental and a quieter octave above it die away together, to about 8% after one
    // second.
    return std::exp(-2.5f * fAge) *
           (std::sin(kTwoPi * fPitch * fAge) + 0.3f * std::sin(2.0f * kTwoPi * fPitch * fAge));
}

constexpr float kNoteSpacing = 0.6f;
constexpr float kTune[] = {392.0f, 440.0f, 523.25f, 587.33f, 523.25f, 440.0f, 392.0f, 329.63f};

// Works out tune and voice sample by sample and adds them. The result depends on constants alone,
// so repeated calls give the same samples.
DWSoundClip Soundtrack()
{
    DWSoundClip clip{.uiSampleRate = kRate};
    const u32 uiFrames = static_cast<u32>(kGardenSceneDuration * kRate);
    constexpr float kSyllable = 0.24f, kPitch = 150.0f;
    // The voice's phase and filter state live outside the loop because each sample continues from
    // the last; resetting them would be heard as a buzz or clicks.
    float fPhase = 0.0f, fLow = 0.0f;
    clip.samples.reserve(uiFrames);
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fTime = static_cast<float>(f) / kRate;
        float fTune = 0.0f;
        const int iNote = static_cast<int>(fTime / kNoteSpacing);
        // The current note and the three before it sound together. A note is dropped at an age of
        // 2.4 s, when its decay has reached about 0.0025, so the cut isn't heard. The index wraps,
        // which starts the eight notes again after 4.8 s.
        for (int i = std::max(0, iNote - 3); i <= iNote; ++i)
            fTune += Pluck(fTime - kNoteSpacing * i, kTune[i % std::size(kTune)]);
        // The tune dies away over the last half second.
        fTune *= 0.08f * (1.0f - Ease(fTime, kGardenSceneDuration - 0.5f, kGardenSceneDuration));

        float fVoice = 0.0f;
        if (fTime >= kGardenSceneLineStart && fTime < kGardenSceneLineEnd) {
            const float fSpoken = fTime - kGardenSceneLineStart;
            const float fSyllable = std::fmod(fSpoken, kSyllable) / kSyllable;
            // A sawtooth's phase, which gains 0.003125 a sample and so comes round every 320
            // samples, or 150 times a second.
            fPhase = std::fmod(fPhase + kPitch / kRate, 1.0f);
            const float fOpen =
                0.1f + 0.12f * (1.0f + std::sin(kTwoPi * 0.5f * fSpoken / kSyllable));
            // A one-pole low-pass filter over the sawtooth. Its factor swings between 0.1 and 0.34
            // over two syllables, which brightens and dulls the voice like a mouth opening and
            // closing; it has to stay below 1 to smooth.
            fLow += fOpen * (2.0f * fPhase - 1.0f - fLow);
            // Each syllable swells from silence and back. The line's 3.6 s hold 15 syllables, so
            // it also ends on silence and not in the middle of one.
            fVoice = 0.3f * std::sin(0.5f * kTwoPi * fSyllable) * fLow;
        }
        clip.samples.push_back(fTune + fVoice);
    }
    // The marker names the line, whose subtitles the sound kit finds by that name.
    clip.markers.push_back({0, "GardenScene[welcome]"});
    return clip;
}

DWBytes Subtitles()
{
    // The first subtitle gives way to the second at 2.4 s, halfway through the line.
    constexpr float kBreak = 0.5f * (kGardenSceneLineStart + kGardenSceneLineEnd);
    DWVoiceExtras extras;
    extras.subtitles = {
        {{u"Welcome to the garden.", kGardenSceneLineStart, kBreak},
         {u"Mind the flower beds!", kBreak, kGardenSceneLineEnd}},
        {{u"Bienvenue au jardin.", kGardenSceneLineStart, kBreak},
         {u"Attention aux massifs !", kBreak, kGardenSceneLineEnd}},
        {{u"Willkommen im Garten.", kGardenSceneLineStart, kBreak},
         {u"Vorsicht mit den Blumenbeeten!", kBreak, kGardenSceneLineEnd}},
    };
    return DWVoiceExtraBytes(extras, static_cast<u32>(extras.subtitles.size())).bytes;
}

/// The encoded soundtrack in one block for each chunk of keys. Each block comes a chunk early, so
/// that the sound is in memory before it is due.
u32 SoundBlockSize(const std::vector<u8>& stream)
{
    // Rounded up, so that five blocks hold the whole stream: 100,001 bytes give blocks of 20,001.
    return static_cast<u32>((stream.size() + kChunks - 1) / kChunks);
}

std::vector<DWCutSceneChunk> SoundChunks(const std::vector<u8>& stream)
{
    std::vector<DWCutSceneChunk> chunks;
    const size_t uiBlock = SoundBlockSize(stream);
    for (u32 i = 0; i < kChunks; ++i) {
        // Both ends are clamped because rounding up can run past the stream. Six bytes make blocks
        // of two, and the last two blocks are then empty.
        const size_t uiFrom = std::min(stream.size(), i * uiBlock);
        const size_t uiTo = std::min(stream.size(), uiFrom + uiBlock);
        // The blocks begin at 0, 0, 2, 4 and 6 s. Block 0 is singled out because i - 1 is unsigned
        // and would wrap.
        const float fBegin = kChunkLength * static_cast<float>(i == 0 ? 0 : i - 1);
        DWCutSceneChunk& chunk =
            chunks.emplace_back(DWCutSceneChunk{fBegin, fBegin + kChunkLength});
        // The stream has to be announced, with its total size and subtitles, ahead of its first
        // samples.
        if (i == 0)
            chunk.sound.push_back(
                DWCutSceneStreamStart({.name = "GardenScene",
                                       .uiTotalSize = static_cast<u32>(stream.size()),
                                       .subtitles = Subtitles()}));
        chunk.sound.push_back(
            DWCutSceneSamples(0, fBegin, std::span(stream).subspan(uiFrom, uiTo - uiFrom)));
    }
    return chunks;
}

} // namespace

std::vector<float> GardenSceneSamples()
{
    return Soundtrack().samples;
}

void AddGardenScene(DWPackage& package)
{
    AddActors(package);

    // The actors' clips carry no keys of their own: the scene's chunks do.
    const auto Clip = [&](const char* pszName, const char* pszHierarchy,
                          std::vector<std::string> bones) {
        package.Add(DWAnimation(pszName, {.hierarchy = pszHierarchy,
                                          .fDuration = kGardenSceneDuration,
                                          .fFrameTime = kFrameTime,
                                          .bones = std::move(bones)}));
    };
    Clip("GardenSceneFigure", "FigureBones",
         {"Root", "Mover", "Hips", "Chest", "Head", "ArmL", "ForearmL", "ArmR", "ForearmR", "LegL",
          "LegR"});
    // The names follow GateBones_e, the order in which GateAt fills its pose.
    Clip("GardenSceneGate", "GateBones", {"Frame", "LeafL", "LeafR"});
    Clip("GardenSceneCamera", "SceneRigBones", {"Base", "Eye"});

    // 60 frames, the same for the three actors, so that buffer i of each covers the same two
    // seconds.
    const size_t uiFramesPerChunk = static_cast<size_t>(std::lround(kChunkLength / kFrameTime));
    const std::vector<DWBytes> figure = DWKeyBuffers(
        DWSampledKeyFrames(FigureScenePoses(kGardenSceneDuration, kFrameTime), kFrameTime),
        uiFramesPerChunk);
    const std::vector<DWBytes> gate =
        DWKeyBuffers(DWSampledKeyFrames(Sample(GateAt), kFrameTime), uiFramesPerChunk);
    std::vector<DWKeyFrame> cameraKeys = DWSampledKeyFrames(Sample(CameraAt), kFrameTime);
    // The scene's own lens, a little longer than the game's; kept as horizontal, for the 4:3
    // picture: 2 atan(tan(v / 2) / 0.75).
    const float fLens = 2.0f * std::atan(std::tan(0.5f * kGardenSceneLens) / 0.75f);
    // 50 degrees of height come to about 63.7 across. The same value twice holds the lens still
    // for the whole scene, so the first key alone has to carry it.
    cameraKeys.front().camera =
        DWCameraKey{.fov = DWCameraValue{fLens, fLens, kGardenSceneDuration}};
    const std::vector<DWBytes> camera = DWKeyBuffers(cameraKeys, uiFramesPerChunk);

    const std::vector<u8> stream = DWWriteSoundVorbis(Soundtrack());
    const std::vector<DWCutSceneChunk> sound = SoundChunks(stream);
    std::vector<DWCutSceneChunk> chunks;
    // Each set of buffers is read at i, so each needs at least kChunks entries.
    for (u32 i = 0; i < kChunks; ++i) {
        const float fBegin = kChunkLength * static_cast<float>(i);
        chunks.push_back({fBegin, fBegin + kChunkLength, {figure[i], gate[i], camera[i]}});
        // Comparing floats exactly works here because both times are the same chunk length times a
        // small whole number. The keys at 0 are followed by two sound blocks, those at 2, 4 and 6
        // s by one, and those at 8 s by none.
        for (const DWCutSceneChunk& block : sound)
            if (block.fBeginTime == fBegin)
                chunks.push_back(block);
    }

    package.Add(DWCutScene(
        "GardenScene",
        {.fDuration = kGardenSceneDuration,
         .objects = {{"Figure", "GardenSceneFigure", {}, {}, 0.0f, kGardenSceneDuration},
                     {"Gate", "GardenSceneGate", {}, {}, 0.0f, kGardenSceneDuration},
                     {"SceneRig", "GardenSceneCamera", {}, {}, 0.0f, kGardenSceneDuration}},
         .chunks = chunks,
         .biggestSampleBlocks = {SoundBlockSize(stream)},
         .cues = {{"PlayGardenScene", 0.0f, true, 0}}}));
}
