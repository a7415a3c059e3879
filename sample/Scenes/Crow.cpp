/*
 * Builds a skinned crow of three bones, its post and two cutscenes whose keys are computed here.
 * Flight samples a curve into one Pose per frame, and AddFlight turns those into an animation and
 * a cutscene that drives the object "Crow". The flights are laid out relative to the perch:
 * landing ends at the origin and taking off starts there, so that they join. AddCrow then gives
 * the object references to both scenes for its logic.
 */
#include "Scenes/Crow.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWCutScene.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "Scenes/Stage.h"

#include <cmath>
#include <functional>

namespace {

/// The top of the crow's post, beside the scarecrow, towards the camera.
constexpr BUVector3 kPerch = {-4.7f, 1.05f, -1.6f};
constexpr DWVertexLayout kSkinned = {.bColors = true, .eSkinning = kDWSkinning_Weights};
constexpr DWVertexLayout kPainted = {.bColors = true};
constexpr float kFrameTime = 1.0f / 30.0f;

// The order is shared: Pose returns its transforms in it, and the bone lists of "CrowBones" and of
// each animation repeat it. Changing one alone would move the wrong parts.
enum Bones_e : u8 { kBody, kWingL, kWingR, kBoneCount };

constexpr float kWingRoot = 0.06f; ///< From the body's middle.

// Where the flights begin and end, from the perch: high over the floor's far side, out of the
// picture. Both come and go over the scarecrow's right.
constexpr BUVector3 kFromSky = {4.0f, 11.0f, 8.0f};
constexpr BUVector3 kToSky = {-2.5f, 12.0f, 8.0f};
constexpr float kLanding = 3.0f; ///< Seconds.
constexpr float kTakingOff = 2.4f;

float Ease(float fT)
{
    return fT * fT * (3.0f - 2.0f * fT);
}

/// The crow faces along `vAhead`, level, its wings at `fBeat` radians up.
std::vector<CMTransforms> Pose(const BUVector3& vPlace, const BUVector3& vAhead, float fBeat)
{
    // The model's beak points along +z, so a yaw of 0 faces +z. The wings' transforms are relative
    // to the body and take opposite angles, so that both rise together.
    const float fYaw = std::atan2(vAhead.x, vAhead.z);
    return {
        {vPlace, BUQuaternion::FromAxisAngle(kvAxisY, fYaw), BUVector3(1.0f)},
        {{-kWingRoot, 0.0f, 0.0f}, BUQuaternion::FromAxisAngle(kvAxisZ, -fBeat), BUVector3(1.0f)},
        {{kWingRoot, 0.0f, 0.0f}, BUQuaternion::FromAxisAngle(kvAxisZ, fBeat), BUVector3(1.0f)}};
}

/// A flight along a curve from `vFrom` to `vTo` that swings out sideways, the wings beating
/// `fBeats` times a second and folding over the last `fFold` seconds; it ends facing the camera.
std::vector<std::vector<CMTransforms>> Flight(const BUVector3& vFrom, const BUVector3& vTo,
                                              float fDuration, float fBeats, float fFold)
{
    // Rounded to whole frames: 3 seconds make 90 steps and 91 poses. A duration under half a frame
    // would give no steps and a division by zero below.
    const int iFrames = static_cast<int>(std::lround(fDuration / kFrameTime));
    std::vector<std::vector<CMTransforms>> poses;
    // The sideways swing is a half sine, 0 at both ends and 1.2 in the middle, so the flight still
    // starts and ends exactly at the given points.
    const auto At = [&](float fT) {
        const float fS = Ease(fT);
        return Lerp(vFrom, vTo, fS) + BUVector3(1.2f * std::sin(kfPi * fS), 0.0f, 0.0f);
    };
    for (int i = 0; i <= iFrames; ++i) {
        const float fT = static_cast<float>(i) / static_cast<float>(iFrames);
        const float fTime = fT * fDuration;
        // 1 until the last `fFold` seconds, then falling to 0: with 0.6 of 3 seconds it is 0.5 at
        // 2.7. `fFold` must be above zero, as the last frame would otherwise divide 0 by 0.
        const float fOpen = BUSaturate((fDuration - fTime) / fFold);
        // Open wings swing between -0.6 and 0.9 radians, more above level than below it.
        const float fBeat = fOpen * (0.15f + 0.75f * std::sin(2.0f * kfPi * fBeats * fTime));
        // The direction is the difference of two points on the curve, a little before and after.
        // Clamping keeps both inside the flight, so the first and last frames look to one side
        // only.
        BUVector3 vAhead = At(BUMin(1.0f, fT + 0.02f)) - At(BUMax(0.0f, fT - 0.02f));
        vAhead.y = 0.0f;
        // Settling, it turns to face the camera.
        const BUVector3 vFacing = Lerp(vAhead, BUVector3(0.0f, 0.0f, -1.0f), 1.0f - fOpen);
        // Where the direction nearly vanishes there is no yaw to take from it, so +z stands in.
        poses.push_back(Pose(At(fT), vFacing.SqrLength() > 1e-8f ? vFacing : kvAxisZ, fBeat));
    }
    return poses;
}

void AddFlight(DWPackage& package, const char* pszName,
               const std::vector<std::vector<CMTransforms>>& poses, float fDuration)
{
    const std::string anim = std::string(pszName) + "Keys";
    package.Add(DWAnimation(anim, {.hierarchy = "CrowBones",
                                   .fDuration = fDuration,
                                   .fFrameTime = kFrameTime,
                                   .bones = {"Body", "WingL", "WingR"}}));
    // The animation above carries no keys; they travel in the cutscene's only chunk. Just the
    // first buffer is used, so the count passed here exceeds the number of poses to keep the whole
    // flight in it.
    const std::vector<DWBytes> keys =
        DWKeyBuffers(DWSampledKeyFrames(poses, kFrameTime), poses.size() + 1);
    package.Add(DWCutScene(pszName, {.fDuration = fDuration,
                                     .objects = {{"Crow", anim, {}, {}, 0.0f, fDuration}},
                                     .chunks = {{0.0f, fDuration, {keys.front()}}}}));
}

DWMesh Body()
{
    constexpr u32 kBlack = 0x1C1C24FF, kBeak = 0xD8A030FF;
    DWMesh crow = DWMesh::Box({0.07f, 0.07f, 0.16f}).Paint(kBlack).BindToBone(kBody);
    crow.Append(DWMesh::Sphere(0.06f, 10).Paint(kBlack).Move({0, 0.06f, 0.16f}).BindToBone(kBody));
    crow.Append(DWMesh::Box({0.015f, 0.015f, 0.05f})
                    .Paint(kBeak)
                    .Move({0, 0.05f, 0.25f})
                    .BindToBone(kBody));
    crow.Append(DWMesh::Box({0.05f, 0.01f, 0.04f})
                    .Paint(kBlack)
                    .Move({0, 0.02f, -0.19f})
                    .BindToBone(kBody));
    // Box sizes are halves, so each wing reaches from `kWingRoot` to 0.38 and its inner edge lies
    // on its bone. It therefore turns at the root, not about its middle.
    for (const auto& [fSide, uiWing] : {std::pair(-1.0f, kWingL), {1.0f, kWingR}})
        crow.Append(DWMesh::Box({0.16f, 0.01f, 0.08f})
                        .Paint(kBlack)
                        .Move({fSide * (kWingRoot + 0.16f), 0.03f, 0})
                        .BindToBone(uiWing));
    return crow;
}

} // namespace

void AddCrow(DWPackage& package)
{
    package.Add(DWHierarchy("CrowBones", {.bones = {{"Body", "", {}},
                                                    {"WingL", "Body", {-kWingRoot, 0, 0}},
                                                    {"WingR", "Body", {kWingRoot, 0, 0}}}}));
    package.Add(DWGeometry("Crow", {.lods = {{.prims = {{.mesh = Body(), .layout = kSkinned}}}},
                                    .materials = {VertexColoured("CrowFeathers")}}));
    AddFlight(package, "CrowLanding", Flight(kFromSky, kvZero, kLanding, 3.0f, 0.6f), kLanding);
    // The tiny fold keeps the wings beating up to the last frame, which alone is folded; by then
    // the crow is out of the picture.
    AddFlight(package, "CrowTakeOff", Flight(kvZero, kToSky, kTakingOff, 4.0f, 0.0001f),
              kTakingOff);

    // Raised by its own half-height, the post has its foot at y = 0.
    DWMesh post = DWMesh::Cylinder(0.05f, 0.5f * (kPerch.y - 0.07f), 8)
                      .Move({0, 0.5f * (kPerch.y - 0.07f), 0})
                      .Paint(0x6B4A2EFF);
    package.Add(DWGeometry("CrowPost", post, VertexColoured("CrowPostWood"), kPainted));
    package.Add(
        DWGameObj{.name = "CrowPost", .local = BUMatrix::Translation({kPerch.x, 0.0f, kPerch.z})}
            .Resource(DW3dObj{.geometry = "CrowPost"}));
    package.Add(DWLogicCode("Crow"));
    // It faces the camera on its post.
    package.Add(DWGameObj{.name = "Crow",
                          .local = BUMatrix::Rotation(kvAxisY, kfPi) *
                                   BUMatrix::Translation(kPerch + BUVector3(0, 0.07f, 0)),
                          .logics = {{"Crow"}},
                          .references = {{kCMResourceType_CutScene, "CrowLanding"},
                                         {kCMResourceType_CutScene, "CrowTakeOff"}}}
                    .Resource(DW3dObj{.geometry = "Crow", .hierarchy = "CrowBones"}));
}
