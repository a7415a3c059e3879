/*
 * Samples a camera path into keys for a two-bone hierarchy and adds what plays it: animation, cue,
 * tree, logic and object. EyeAt gives the pose of one frame, and AddCrane gathers these and puts
 * the change of view on the first key alone. The parts refer to one another by name, so
 * "CraneBones", "CraneSweep", "CraneSweepCue" and "CraneMoves" have to match wherever they occur.
 */
#include "Scenes/Crane.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWRoundedMath.h"

#include <cmath>

namespace {

constexpr float kFrameTime = 1.0f / 30.0f;
constexpr float kDuration = 1.2f; ///< Seconds of the sweep.

constexpr BUVector3 kStartEye = {8.0f, 7.5f, 7.0f}; ///< Over the far corner.
constexpr BUVector3 kStartAim = {0.0f, 1.0f, 0.0f}; ///< The fountain.

// The field of view, vertical, as the camera shows it: wide at first, then the camera's own.
constexpr float kWideView = 80.0f * kfPi / 180.0f;
constexpr float kOwnView = kfPi / 3.0f;

/// The horizontal angle whose vertical one is `fVertical`, for the 3:4 picture of the channel.
float Horizontal(float fVertical)
{
    // The tangents scale with the picture's sides, not the angles: 60 degrees of height give 2 *
    // atan(0.577 / 0.75), about 75 across, and 80 give about 96.
    return 2.0f * DWAtan(DWTan(0.5f * fVertical) / 0.75f);
}

float Ease(float fT)
{
    return fT * fT * (3.0f - 2.0f * fT);
}

/// The eye goes round the fountain at a radius and height that it eases between its ends.
CMTransforms EyeAt(float fT, const BUVector3& vEndEye, const BUVector3& vEndAim)
{
    const float fS = Ease(fT);
    // Angles count from +z about the fountain at x = z = 0. Their difference is not wrapped: from
    // the start near 49 degrees, an end at 170 turns the eye by 121, but one at -170 by 219 the
    // other way.
    const float fStartAngle = std::atan2(kStartEye.x, kStartEye.z);
    const float fEndAngle = std::atan2(vEndEye.x, vEndEye.z);
    const float fStartRadius = std::hypot(kStartEye.x, kStartEye.z);
    const float fEndRadius = std::hypot(vEndEye.x, vEndEye.z);
    const float fAngle = fStartAngle + (fEndAngle - fStartAngle) * fS;
    const float fRadius = fStartRadius + (fEndRadius - fStartRadius) * fS;
    const BUVector3 vEye(fRadius * std::sin(fAngle), Lerp(kStartEye.y, vEndEye.y, fS),
                         fRadius * std::cos(fAngle));
    const BUVector3 vAt = Normalized(Lerp(kStartAim, vEndAim, fS) - vEye);
    // The eye must not look straight up or down, or this cross product is zero and the axes
    // collapse.
    const BUVector3 vRight = Normalized(Cross(kvAxisY, vAt));
    const BUMatrix3 axes(vRight, Cross(vAt, vRight), vAt);
    return {vEye, axes.ToQuat(), BUVector3(1.0f)};
}

} // namespace

void AddCrane(DWPackage& package, const BUVector3& vEye, const BUVector3& vAim)
{
    package.Add(DWHierarchy("CraneBones", {.bones = {{"Base"}, {"Eye", "Base"}}}));

    // Rounded, since the quotient may fall just short of 36 in floats. The loop runs to 36
    // inclusive, so 37 poses cover both ends.
    const int iFrames = static_cast<int>(std::lround(kDuration / kFrameTime));
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; i <= iFrames; ++i) {
        const float fT = static_cast<float>(i) / static_cast<float>(iFrames);
        poses.push_back({CMTransforms::Identity(), EyeAt(fT, vEye, vAim)});
    }
    std::vector<DWKeyFrame> keys = DWSampledKeyFrames(poses, kFrameTime);
    keys.front().camera =
        DWCameraKey{.fov = DWCameraValue{Horizontal(kWideView), Horizontal(kOwnView), kDuration}};

    package.Add(DWAnimation("CraneSweep", {.hierarchy = "CraneBones",
                                           .fDuration = kDuration,
                                           .fFrameTime = kFrameTime,
                                           .bones = {"Base", "Eye"},
                                           .keys = DWKeyframes(keys)}));
    package.Add(DWAnimationCue("CraneSweepCue", {{"CraneSweep"}}));
    package.Add(DWAnimTree("CraneMoves", {"Crane", "", 0x1, 1.0f, {{"Arm", "CraneSweepCue"}}}));
    package.Add(DWLogicCode("Crane"));
    package.Add(DWGameObj{.name = "Crane",
                          .logics = {{"Crane"}},
                          .references = {{kCMResourceType_AnimTree, "CraneMoves"}}}
                    .Resource(DW3dObj{.hierarchy = "CraneBones"}));
}
