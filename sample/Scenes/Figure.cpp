#include "Scenes/Figure.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMotionTrail.h"
#include "DiscWriter/DWParticleType.h"
#include "Scenes/Ribbons.h"
#include "Scenes/Rig.h"
#include "Scenes/Stage.h"

#include <cmath>
#include <functional>

namespace {

constexpr float kUrnSpacing = 1.6f; ///< To either side of the figure.

constexpr DWVertexLayout kSkinned = {.bColors = true, .eSkinning = kDWSkinning_Weights};
constexpr DWVertexLayout kPainted = {.bColors = true};

/// The mover carries the walk's travel: nothing hangs on it, and the object follows it.
enum Bones_e : u8 {
    kRoot,
    kMover,
    kHips,
    kChest,
    kHead,
    kArmL,
    kForearmL,
    kArmR,
    kForearmR,
    kLegL,
    kLegR,
    kBoneCount
};

// Where the joints are at rest, in the figure's own space.
constexpr float kHipHeight = 0.95f;
constexpr float kChestRise = 0.35f;
constexpr float kShoulderHeight = 1.55f;
constexpr float kElbowDrop = 0.32f;
constexpr float kShoulderWidth = 0.3f;
constexpr float kShoulderRise = 0.25f;
constexpr float kHipWidth = 0.1f;

constexpr BoneRest kBones[kBoneCount] = {
    {"Root", "", {}},
    {"Mover", "Root", {}},
    {"Hips", "Root", {0, kHipHeight, 0}},
    {"Chest", "Hips", {0, kChestRise, 0}},
    {"Head", "Chest", {0, kShoulderHeight - kHipHeight - kChestRise, 0}},
    {"ArmL", "Chest", {-kShoulderWidth, kShoulderRise, 0}},
    {"ForearmL", "ArmL", {0, -kElbowDrop, 0}},
    {"ArmR", "Chest", {kShoulderWidth, kShoulderRise, 0}},
    {"ForearmR", "ArmR", {0, -kElbowDrop, 0}},
    {"LegL", "Hips", {-kHipWidth, 0, 0}},
    {"LegR", "Hips", {kHipWidth, 0, 0}},
};

DWResource Skeleton()
{
    DWHierarchyDesc desc = HierarchyOf(kBones);
    // The head turns to look: its up axis may tip by a cone of half the swings, and it may turn
    // about that axis by the twist.
    constexpr u32 kCone = 0x4;
    desc.constraintGroups = {
        {"Look", {{"Head", kCone, BUQuaternion::Identity(), {0.5f, 0.5f, 1.1f}}}}};
    return DWHierarchy("FigureBones", desc);
}

constexpr float kFrameTime = 1.0f / 30.0f;

/// A clip of `fDuration` seconds, sampled once a frame from `pose`, given the time in [0, 1].
std::vector<std::vector<CMTransforms>> Sample(float fDuration,
                                              const std::function<Pose(float)>& pose)
{
    const int iFrames = static_cast<int>(std::lround(fDuration / kFrameTime));
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; i <= iFrames; ++i)
        poses.push_back(pose(static_cast<float>(i) / static_cast<float>(iFrames)).bones);
    return poses;
}

float Wave(float fPhase)
{
    return std::sin(2.0f * kfPi * fPhase);
}

/// Legs and arms swing against each other; a positive swing takes the left foot forward.
Pose Stride(float fPhase, float fLegSwing, float fArmSwing, float fLean, float fBob)
{
    const float fSwing = Wave(fPhase);
    Pose pose(kBones);
    pose.Turn(kLegL, kvAxisX, -fLegSwing * fSwing).Turn(kLegR, kvAxisX, fLegSwing * fSwing);
    pose.Turn(kArmL, kvAxisX, -fArmSwing * fSwing).Turn(kArmR, kvAxisX, fArmSwing * fSwing);
    pose.Turn(kForearmL, kvAxisX, -0.3f).Turn(kForearmR, kvAxisX, -0.3f);
    pose.Turn(kChest, kvAxisX, fLean).Turn(kChest, kvAxisY, 0.1f * fSwing);
    // The hips are highest as the legs pass each other, twice a stride.
    pose.Lift(kHips, fBob * std::abs(std::cos(2.0f * kfPi * fPhase)));
    return pose;
}

constexpr float kIdleDuration = 2.0f;
constexpr float kWalkDuration = 1.0f;
constexpr float kRunDuration = 0.6f;
constexpr float kWaveDuration = 1.8f;

// The walk goes round a circle: each loop a little way along it, turning with it.
constexpr float kWalkTravel = 1.1f; ///< Metres a loop.
constexpr float kWalkTurn = 0.6f;   ///< Radians a loop.
constexpr u32 kFootfallLeft = 1;    ///< The type of the event of a step; the foot is its bone.
constexpr u32 kFootfallRight = 2;

DWAnimationDesc Clip(float fDuration, const std::function<Pose(float)>& pose)
{
    return {.hierarchy = "FigureBones",
            .fDuration = fDuration,
            .fFrameTime = kFrameTime,
            .bones = BoneNames(kBones),
            .keys = DWSampledKeyframes(Sample(fDuration, pose), kFrameTime)};
}

/// Breathes, looks about and lets its arms hang loose.
DWAnimationDesc Idle()
{
    return Clip(kIdleDuration, [](float fT) {
        const float fSway = Wave(fT);
        Pose pose(kBones);
        pose.Turn(kHead, kvAxisY, 0.45f * fSway).Turn(kChest, kvAxisX, 0.05f * Wave(2.0f * fT));
        pose.Turn(kArmL, kvAxisZ, -0.15f - 0.1f * fSway).Turn(kArmR, kvAxisZ, 0.15f - 0.1f * fSway);
        pose.Turn(kArmL, kvAxisX, 0.25f * fSway).Turn(kArmR, kvAxisX, -0.25f * fSway);
        return pose;
    });
}

/// The footfalls of a stride, when each foot is furthest forward.
std::vector<DWAnimEvent> Footfalls(float fDuration)
{
    return {{.fTime = 0.25f * fDuration, .uiType = kFootfallLeft},
            {.fTime = 0.75f * fDuration, .uiType = kFootfallRight}};
}

DWAnimationDesc Walk()
{
    DWAnimationDesc desc = Clip(kWalkDuration, [](float fT) {
        Pose pose = Stride(fT, 0.45f, 0.35f, 0.05f, 0.04f);
        // Along an arc whose tangent the mover faces: p = R (1 − cos θ, 0, sin θ).
        const float fRadius = kWalkTravel / kWalkTurn;
        const float fAngle = kWalkTurn * fT;
        pose.bones[kMover].trans = {fRadius * (1.0f - std::cos(fAngle)), 0.0f,
                                    fRadius * std::sin(fAngle)};
        pose.bones[kMover].rot = BUQuaternion::FromAxisAngle(kvAxisY, fAngle);
        return pose;
    });
    desc.uiFlags = kDWAnim_RootMotion | kDWAnim_RootMotionTurns;
    desc.uiMoveBone = kMover;
    desc.events = Footfalls(kWalkDuration);
    return desc;
}

DWAnimationDesc Run()
{
    DWAnimationDesc desc = Clip(kRunDuration, [](float fT) {
        Pose pose = Stride(fT, 0.8f, 0.75f, 0.2f, 0.08f);
        pose.Turn(kForearmL, kvAxisX, -0.9f).Turn(kForearmR, kvAxisX, -0.9f);
        return pose;
    });
    desc.events = Footfalls(kRunDuration);
    return desc;
}

/// Raises the right arm, waves the forearm twice and lowers it again.
DWAnimationDesc WaveHello()
{
    return Clip(kWaveDuration, [](float fT) {
        constexpr float kRaise = 2.5f;
        const float fUp = BUSaturate(std::min(fT, 1.0f - fT) / 0.18f);
        const float fRaise = fUp * fUp * (3.0f - 2.0f * fUp);
        Pose pose(kBones);
        pose.Turn(kArmR, kvAxisZ, kRaise * fRaise);
        pose.Turn(kForearmR, kvAxisZ, 0.45f * fRaise * Wave(2.0f * fT));
        pose.Turn(kHead, kvAxisZ, -0.15f * fRaise * Wave(2.0f * fT));
        return pose;
    });
}

void AddClips(DWPackage& package)
{
    const std::pair<const char*, DWAnimationDesc> clips[] = {{"FigureIdle", Idle()},
                                                             {"FigureWalk", Walk()},
                                                             {"FigureRun", Run()},
                                                             {"FigureWave", WaveHello()}};
    for (const auto& [pszName, desc] : clips) {
        package.Add(DWAnimation(pszName, desc));
        package.Add(DWAnimationCue(std::string(pszName) + "Cue", {{pszName}}));
    }
    // The blend value is the ball's share of its top speed: still, walking, running.
    constexpr u32 kBlendByValue = 0x2;
    // Over the gait, the mouth's shapes, the head's look and the body's lean, which code computes.
    constexpr u32 kLayers = 0x1;
    package.Add(DWAnimTree(
        "FigureMoves",
        {"Body",
         "",
         kLayers,
         1.0f,
         {{"Gait",
           "",
           kBlendByValue,
           0.0f,
           {{"Idle", "FigureIdleCue"}, {"Walk", "FigureWalkCue"}, {"Run", "FigureRunCue"}}},
          {"Mouth"},
          {"Look"},
          {"Lean"}}}));
}

/// Puffs of dust where a foot comes down: grey-brown, growing and fading as they settle.
void AddDust(DWPackage& package)
{
    package.Add(
        DWParticleType("Dust", {.texture = "Droplet",
                                .fMinLifetime = 1.2f,
                                .fMaxLifetime = 1.6f,
                                .fTimes = {0.15f, 0.6f, 1.0f},
                                .sizes = {{0.35f, 0.35f}, {0.7f, 0.7f}, {0.9f, 0.9f}, {1.0f, 1.0f}},
                                .colors = {{0.5f, 0.42f, 0.32f, 1.0f},
                                           {0.55f, 0.46f, 0.36f, 1.0f},
                                           {0.6f, 0.52f, 0.42f, 0.6f},
                                           {0.62f, 0.55f, 0.46f, 0.0f}}}));
    const EmissionParams puffs = {.uiMaxParticles = 256,
                                  .fFrequency = 0.0f,
                                  .fConeInside = 0.6f,
                                  .fConeOutside = 1.4f,
                                  .fHeadingMin = 0.0f,
                                  .fHeadingMax = 2.0f * kfPi,
                                  .fImpulseMin = 0.4f,
                                  .fImpulseMax = 0.9f,
                                  .volume = {0.08f, 0.0f, 0.08f},
                                  .fClipDistance = 60.0f,
                                  .fFadeDistance = 45.0f};
    package.Add(DWEmitter{.emissions = {{"Puffs", "Dust", puffs}},
                          .fields = {{.eKind = kEmitterField_FieldType_Drag, .fMagnitude = 2.0f}}}
                    .Resource(DWGameObj{.name = "FigureDust"}));
}

/// An arm hanging from the shoulder. Around the elbow its skin follows both bones, so that it
/// bends there without a crease.
DWMesh Arm(float fSide, u8 uiUpper, u8 uiLower)
{
    constexpr float kLength = 2.0f * kElbowDrop;
    DWMesh arm = DWMesh::Cylinder(0.06f, 0.5f * kLength, 8, 8)
                     .Move({fSide * kShoulderWidth, kShoulderHeight - 0.5f * kLength, 0});
    const float fElbow = kShoulderHeight - kElbowDrop;
    for (DWVertex& vertex : arm.vertices) {
        const float fLower = BUSaturate(0.5f + (fElbow - vertex.vPosition.y) / 0.16f);
        vertex.uiBones[0] = uiUpper;
        vertex.uiBones[1] = uiLower;
        vertex.fWeights[0] = 1.0f - fLower;
        vertex.fWeights[1] = fLower;
    }
    return std::move(arm.Paint(0xC89A78FF));
}

/// The shapes that the mouth takes for a voice line, besides shut. The line's keys name them.
enum Mouths_e : u8 { kMouth_Shut, kMouth_Open, kMouth_Wide, kMouth_Round, kMouthCount };

constexpr const char* kMouthNames[kMouthCount] = {"", "MouthOpen", "MouthWide", "MouthRound"};

/// A dark slot below the nose, in front of the head: shut it is a thin line; open, the jaw
/// drops; wide, the lips stretch; round, they purse and push forward.
DWMesh Mouth(Mouths_e eShape)
{
    constexpr float kMouthHeight = kShoulderHeight + 0.125f;
    constexpr float kFace = 0.12f; ///< How far in front of the head's centre the slot lies.
    BUVector3 vHalf = {0.035f, 0.005f, 0.015f};
    BUVector3 vCentre = {0, kMouthHeight, kFace};
    switch (eShape) {
    case kMouth_Shut: break;
    case kMouth_Open:
        vHalf.y = 0.022f;
        vCentre.y -= 0.015f;
        break;
    case kMouth_Wide: vHalf.x = 0.06f; break;
    case kMouth_Round:
        vHalf.x = 0.02f;
        vHalf.y = 0.013f;
        vCentre.z += 0.012f;
        break;
    case kMouthCount: break;
    }
    return std::move(DWMesh::Box(vHalf).Paint(0x4A1A1CFF).Move(vCentre).BindToBone(kHead));
}

DWMesh Body(Mouths_e eMouth = kMouth_Shut)
{
    constexpr u32 kCloth = 0x3E6FA8FF, kSkin = 0xD9AE8CFF, kTrousers = 0x4A4038FF;
    constexpr u32 kBoots = 0x2B2420FF;
    DWMesh body = DWMesh::Box({0.2f, 0.32f, 0.12f})
                      .Paint(kCloth)
                      .Move({0, kShoulderHeight - 0.3f, 0})
                      .BindToBone(kChest);
    body.Append(DWMesh::Sphere(0.14f, 12)
                    .Paint(kSkin)
                    .Move({0, kShoulderHeight + 0.2f, 0})
                    .BindToBone(kHead));
    // A nose, so that the way the head looks shows.
    body.Append(DWMesh::Box({0.03f, 0.03f, 0.05f})
                    .Paint(0xB07F60FF)
                    .Move({0, kShoulderHeight + 0.19f, 0.15f})
                    .BindToBone(kHead));
    body.Append(DWMesh::Box({0.19f, 0.08f, 0.11f})
                    .Paint(kTrousers)
                    .Move({0, kHipHeight, 0})
                    .BindToBone(kHips));
    for (const auto& [fSide, uiLeg] : {std::pair(-1.0f, kLegL), {1.0f, kLegR}}) {
        body.Append(DWMesh::Cylinder(0.08f, 0.5f * kHipHeight, 8)
                        .Paint(kTrousers)
                        .Move({fSide * kHipWidth, 0.5f * kHipHeight, 0})
                        .BindToBone(uiLeg));
        // A boot, so that a step shows where the foot is.
        body.Append(DWMesh::Box({0.07f, 0.05f, 0.14f})
                        .Paint(kBoots)
                        .Move({fSide * kHipWidth, 0.05f, 0.05f})
                        .BindToBone(uiLeg));
    }
    body.Append(Arm(-1.0f, kArmL, kForearmL));
    body.Append(Arm(1.0f, kArmR, kForearmR));
    body.Append(Mouth(eMouth));
    return body;
}

/// The body, whose mouth has a morph target for each shape but shut.
DWResource FigureGeometry()
{
    const DWMesh rest = Body();
    DWGeomPrim prim{.mesh = rest, .layout = kSkinned};
    std::vector<std::string> targets;
    for (u8 i = kMouth_Open; i < kMouthCount; ++i) {
        prim.morphs.push_back(DWMorphBetween(rest, Body(static_cast<Mouths_e>(i))));
        targets.emplace_back(kMouthNames[i]);
    }
    return DWGeometry("Figure", {.lods = {{.prims = {prim}}},
                                 .materials = {VertexColoured("FigureSkin")},
                                 .morphTargets = targets});
}

DWMesh Urn()
{
    constexpr u32 kTerracotta = 0xB4643CFF;
    DWMesh urn = DWMesh::Sphere(0.35f, 16).Move({0, 0.45f, 0});
    urn.Append(DWMesh::Cylinder(0.16f, 0.12f, 16).Move({0, 0.86f, 0}));
    urn.Append(DWMesh::Cylinder(0.2f, 0.06f, 16).Move({0, 0.06f, 0}));
    return std::move(urn.Paint(kTerracotta));
}

/// Upright whatever knocks it: only its animation turns it.
DWChunk FigureBody()
{
    constexpr float kRadius = 0.25f;
    constexpr float kHeight = kShoulderHeight + 0.35f;
    return DWBody{.prims = {{DWShape::Capsule(kRadius, 0.5f * kHeight - kRadius), 60.0f,
                             BUMatrix::Translation({0, 0.5f * kHeight, 0})}},
                  .uiFlags = kPhysicFlag_None}
        .Chunk();
}

/// A short, bright streak behind the right hand. It samples the hand four times a frame, so that
/// the wave's quick swing draws a curve rather than a few straight strokes.
void AddHandTrail(DWPackage& package)
{
    DWMotionTrailDesc streak = FadingTrail(0.4f, {{{0.4f, 1.0f, 1.0f, 1.0f},
                                                   {0.3f, 0.9f, 1.0f, 0.8f},
                                                   {0.2f, 0.7f, 1.0f, 0.4f},
                                                   {0.2f, 0.5f, 1.0f, 0.0f}}});
    streak.uiSamplingFrequency = 240;
    package.Add(DWMotionTrail("FigureHandStreak", streak));
}

DWChunk HandTrail()
{
    return DWMotionTrailChunk({.name = "FigureHand",
                               .look = "FigureHandStreak",
                               .points = {{.bone = "ForearmR", .vOffset = {0, -kElbowDrop, 0}}},
                               .fWidth = 0.12f});
}

} // namespace

void AddFigure(DWPackage& package)
{
    package.Add(Skeleton());
    AddClips(package);
    AddDust(package);
    AddHandTrail(package);
    package.Add(FigureGeometry());
    package.Add(DWGeometry("Urn", Urn(), VertexColoured("UrnClay"), kPainted));
    package.Add(DWLogicCode("Walker"));
    package.Add(DWGameObj{.name = "Figure",
                          .local = BUMatrix::Translation(kFigurePlace),
                          .logics = {{"Walker"}},
                          .chunks = {FigureBody(), HandTrail()},
                          .references = {{kCMResourceType_AnimTree, "FigureMoves"},
                                         {kCMResourceType_AnimCue, "FigureWaveCue"}}}
                    .Resource(DW3dObj{.geometry = "Figure", .hierarchy = "FigureBones"}));
    for (const float fSide : {-1.0f, 1.0f}) {
        const BUVector3 vPlace = kFigurePlace + BUVector3(fSide * kUrnSpacing, 0, 0.4f);
        package.Add(DWGameObj{.name = fSide < 0 ? "UrnLeft" : "UrnRight",
                              .local = BUMatrix::Translation(vPlace)}
                        .Resource(DW3dObj{.geometry = "Urn"}));
    }
}

std::vector<std::vector<CMTransforms>> FigureScenePoses(float fDuration, float fFrameTime)
{
    // Smoothly from 0 to 1 between two times in seconds.
    const auto Ease = [](float fTime, float fFrom, float fTo) {
        const float fT = BUSaturate((fTime - fFrom) / (fTo - fFrom));
        return fT * fT * (3.0f - 2.0f * fT);
    };
    // Radians about y: the gate lies that way, and the camera comes to rest this way.
    constexpr float kTowardsGate = 0.23f, kTowardsCamera = 0.47f;
    constexpr float kRaise = 2.5f;
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; static_cast<float>(i) * fFrameTime <= fDuration + 1e-4f; ++i) {
        const float fTime = static_cast<float>(i) * fFrameTime;
        const float fTurn = kTowardsGate * Ease(fTime, 0.3f, 1.5f) +
                            (kTowardsCamera - kTowardsGate) * Ease(fTime, 4.5f, 6.0f);
        const float fUp = Ease(fTime, 5.5f, 6.2f) - Ease(fTime, 8.8f, 9.5f);
        Pose pose(kBones);
        pose.Turn(kHips, kvAxisY, fTurn);
        pose.Turn(kHead, kvAxisX, -0.12f * Ease(fTime, 0.3f, 1.5f));
        pose.Turn(kArmR, kvAxisZ, kRaise * fUp);
        pose.Turn(kForearmR, kvAxisZ, 0.45f * fUp * Wave(fTime / 0.9f));
        pose.Turn(kArmL, kvAxisZ, -0.15f).Turn(kChest, kvAxisX, 0.04f * Wave(fTime / 2.0f));
        poses.push_back(pose.bones);
    }
    return poses;
}
