/*
 * Makes a skinned scarecrow entirely in code: a rig of seven bones, a mesh of rigid pieces bound
 * to them, three clips sampled from functions of time, and a cue for each clip. Bones_e and kBones
 * are shared by mesh and clips, so their order must agree. AddScarecrow joins the parts by name:
 * the clips and the object both name "ScarecrowBones", and the object refers to the three cues for
 * its "Scarecrow" logic.
 */
#include "Scenes/Scarecrow.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "Scenes/Rig.h"
#include "Scenes/Stage.h"

#include <cmath>
#include <functional>

namespace {

constexpr BUVector3 kPlace = {-5.6f, 0.0f, -0.8f}; ///< In the grass, clear of the ball's circle.
constexpr DWVertexLayout kSkinned = {.bColors = true, .eSkinning = kDWSkinning_Weights};

// Each value is the index of that bone in kBones and in a Pose. Add a bone at the same place in
// both: if it were only here, the table would end in an entry with null names, which BoneNames
// cannot turn into strings.
enum Bones_e : u8 { kRoot, kPost, kChest, kHead, kHat, kArmL, kArmR, kBoneCount };

// Each offset is from the parent bone, so heights add up: the chest rests at 1.35, the head at
// 1.65 and the hat at 1.85.
constexpr float kChestHeight = 1.35f;
constexpr float kNeck = 0.3f;
constexpr float kHatRise = 0.2f;
constexpr float kShoulder = 0.12f;
constexpr float kArmLength = 0.62f;

constexpr BoneRest kBones[kBoneCount] = {
    {"Root", "", {}},
    {"Post", "Root", {}},
    {"Chest", "Post", {0, kChestHeight, 0}},
    {"Head", "Chest", {0, kNeck, 0}},
    {"Hat", "Head", {0, kHatRise, 0}},
    {"ArmL", "Chest", {-kShoulder, 0, 0}},
    {"ArmR", "Chest", {kShoulder, 0, 0}},
};

constexpr float kFrameTime = 1.0f / 30.0f;

// Takes its phase in whole turns, not radians: 0.25 gives 1, 0.5 gives 0, and phases a whole
// number apart give the same value.
float Wave(float fPhase)
{
    return std::sin(2.0f * kfPi * fPhase);
}

// Samples the pose function from 0 to 1 with both ends included: 3 seconds make 90 frames and 91
// poses. The function sees the fraction of the clip, not seconds. The duration must round to at
// least one frame, since the frame count divides.
DWAnimationDesc Clip(float fDuration, const std::function<Pose(float)>& pose)
{
    const int iFrames = static_cast<int>(std::lround(fDuration / kFrameTime));
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; i <= iFrames; ++i)
        poses.push_back(pose(static_cast<float>(i) / static_cast<float>(iFrames)).bones);
    return {.hierarchy = "ScarecrowBones",
            .fDuration = fDuration,
            .fFrameTime = kFrameTime,
            .bones = BoneNames(kBones),
            .keys = DWSampledKeyframes(poses, kFrameTime)};
}

/// Leans with the wind and back, the arms hanging a little and the head rolling after the post.
DWAnimationDesc Sway()
{
    // Each wave makes a whole number of turns over the clip, so the last pose equals the first and
    // the clip can loop without a jump. The added phases only shift the parts in time: the head
    // trails the post by 0.1 of the clip, or 0.3 seconds.
    return Clip(3.0f, [](float fT) {
        Pose pose(kBones);
        pose.Turn(kPost, kvAxisZ, 0.05f * Wave(fT)).Turn(kPost, kvAxisX, 0.02f * Wave(2.0f * fT));
        pose.Turn(kHead, kvAxisZ, -0.12f * Wave(fT - 0.1f));
        pose.Turn(kArmL, kvAxisZ, -0.12f + 0.06f * Wave(fT + 0.2f));
        pose.Turn(kArmR, kvAxisZ, 0.12f + 0.06f * Wave(fT + 0.3f));
        return pose;
    });
}

/// The event at the top of each beat of the arms.
constexpr u32 kArmsUp = 1;

/// Beats both arms up and down and shakes the head.
DWAnimationDesc Flap()
{
    constexpr float kDuration = 0.8f;
    DWAnimationDesc desc = Clip(kDuration, [](float fT) {
        const float fBeat = 0.55f * Wave(fT);
        Pose pose(kBones);
        // The arms point opposite ways, so opposite angles move them as mirror images, together
        // rather than in turn.
        pose.Turn(kArmL, kvAxisZ, -fBeat).Turn(kArmR, kvAxisZ, fBeat);
        pose.Turn(kHead, kvAxisY, 0.35f * Wave(2.0f * fT));
        pose.Turn(kPost, kvAxisZ, 0.03f * Wave(fT));
        return pose;
    });
    // At a quarter of the clip, 0.2 seconds in, the wave is 1 and the arms are at their full 0.55
    // radians. The event must move if the beat's phase does.
    desc.events = {{.fTime = 0.25f * kDuration, .uiType = kArmsUp}};
    return desc;
}

/// Nods, on top of whatever else plays: twice down and up.
DWAnimationDesc Nod()
{
    DWAnimationDesc desc = Clip(2.0f, [](float fT) {
        // Squared below, so the head dips one way only: to 0.25 radians at 0.5 and 1.5 seconds,
        // and back to nothing at 0, 1 and 2. Starting and ending at zero, it can be laid over
        // another clip without a jolt.
        const float fDip = std::sin(2.0f * kfPi * fT);
        // Turn returns a reference to the temporary pose, so the move takes its bones into the
        // returned Pose before the temporary is gone.
        return std::move(Pose(kBones, true).Turn(kHead, kvAxisX, 0.25f * fDip * fDip));
    });
    // Goes with the `true` given to Pose above: with rest positions in the keys, adding the clip
    // would shift the bones a second time.
    desc.uiFlags = kDWAnim_Additive;
    return desc;
}

void AddClips(DWPackage& package)
{
    // A cue is named after its clip with "Cue" on the end; AddScarecrow refers to those names, so
    // rename both together.
    const std::pair<const char*, DWAnimationDesc> clips[] = {
        {"ScarecrowSway", Sway()}, {"ScarecrowFlap", Flap()}, {"ScarecrowNod", Nod()}};
    for (const auto& [pszName, desc] : clips) {
        package.Add(DWAnimation(pszName, desc));
        package.Add(DWAnimationCue(std::string(pszName) + "Cue", {{pszName}}));
    }
}

/// Straw, sacking and wood: rigid pieces, one on each bone.
DWMesh Body()
{
    constexpr u32 kWood = 0x6B4A2EFF, kSacking = 0xC8B078FF, kCoat = 0x5E6B3AFF;
    constexpr u32 kStraw = 0xE0C25AFF, kHatBrown = 0x4A3424FF;
    // Pieces are placed in the model's space at rest, not from their bone, so they repeat the sums
    // of kBones. The post is 1.45 tall and stands on the ground, reaching 0.1 past the chest bone.
    DWMesh body = DWMesh::Cylinder(0.04f, 0.5f * (kChestHeight + 0.1f), 8)
                      .Paint(kWood)
                      .Move({0, 0.5f * (kChestHeight + 0.1f), 0})
                      .BindToBone(kPost);
    body.Append(DWMesh::Box({0.2f, 0.26f, 0.1f})
                    .Paint(kCoat)
                    .Move({0, kChestHeight - 0.12f, 0})
                    .BindToBone(kChest));
    body.Append(DWMesh::Sphere(0.15f, 12)
                    .Paint(kSacking)
                    .Move({0, kChestHeight + kNeck, 0})
                    .BindToBone(kHead));
    // A carrot nose, so that the way the head looks shows.
    body.Append(DWMesh::Box({0.025f, 0.025f, 0.07f})
                    .Paint(0xE07020FF)
                    .Move({0, kChestHeight + kNeck, 0.18f})
                    .BindToBone(kHead));
    // Comes to 1.77, a little under the top of the head at 1.8, so the brim sits on the head
    // without a gap.
    const float fHatBase = kChestHeight + kNeck + kHatRise - 0.08f;
    body.Append(DWMesh::Cylinder(0.26f, 0.015f, 16)
                    .Paint(kHatBrown)
                    .Move({0, fHatBase, 0})
                    .BindToBone(kHat));
    body.Append(DWMesh::Cylinder(0.13f, 0.09f, 16)
                    .Paint(kHatBrown)
                    .Move({0, fHatBase + 0.09f, 0})
                    .BindToBone(kHat));
    // Each arm runs from the shoulder at 0.12 out to 0.74, so it turns about its inner end. The
    // tuft starts at 0.73, just inside the sleeve.
    for (const auto& [fSide, uiArm] : {std::pair(-1.0f, kArmL), {1.0f, kArmR}}) {
        body.Append(DWMesh::Box({0.5f * kArmLength, 0.06f, 0.06f})
                        .Paint(kCoat)
                        .Move({fSide * (kShoulder + 0.5f * kArmLength), kChestHeight, 0})
                        .BindToBone(uiArm));
        // A tuft of straw for a hand.
        body.Append(DWMesh::Box({0.06f, 0.05f, 0.05f})
                        .Paint(kStraw)
                        .Move({fSide * (kShoulder + kArmLength + 0.05f), kChestHeight, 0})
                        .BindToBone(uiArm));
    }
    return body;
}

} // namespace

void AddScarecrow(DWPackage& package)
{
    DWHierarchyDesc bones = HierarchyOf(kBones);
    // It looks about: the head's forward axis within a cone, the chest's within a narrow one.
    constexpr u32 kCone = 0x4;
    bones.constraintGroups = {{"Look",
                               {{"Head", kCone, BUQuaternion::Identity(), {0.6f, 0.6f, 1.1f}},
                                {"Chest", kCone, BUQuaternion::Identity(), {0.2f, 0.2f, 0.4f}}}}};
    package.Add(DWHierarchy("ScarecrowBones", bones));
    AddClips(package);
    package.Add(
        DWGeometry("Scarecrow", {.lods = {{.prims = {{.mesh = Body(), .layout = kSkinned}}}},
                                 .materials = {VertexColoured("ScarecrowCloth")}}));
    package.Add(DWLogicCode("Scarecrow"));
    // It faces the camera, a little towards the ball's circle.
    package.Add(
        DWGameObj{.name = "Scarecrow",
                  .local = BUMatrix::Rotation(kvAxisY, kfPi - 0.4f) * BUMatrix::Translation(kPlace),
                  .logics = {{"Scarecrow"}},
                  .references = {{kCMResourceType_AnimCue, "ScarecrowSwayCue"},
                                 {kCMResourceType_AnimCue, "ScarecrowFlapCue"},
                                 {kCMResourceType_AnimCue, "ScarecrowNodCue"}}}
            .Resource(DW3dObj{.geometry = "Scarecrow", .hierarchy = "ScarecrowBones"}));
}
