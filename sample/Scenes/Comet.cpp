#include "Scenes/Comet.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMotionTrail.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Scenes/Ribbons.h"

#include <cmath>
#include <numbers>

namespace {

/// The middle of the loop, high over the floor behind the fountain.
constexpr BUVector3 kMiddle = {0.5f, 4.4f, 3.0f};
constexpr float kHalfWidth = 4.5f; ///< Across the view.
constexpr float kHalfDepth = 2.0f; ///< Towards and away from the camera.
constexpr float kRise = 0.8f;      ///< How far it climbs and dips as it goes.
constexpr u32 kNodes = 8;

/// A closed loop of Bezier nodes on a flattened ellipse, tilted so that it dips on one side and
/// climbs on the other; each handle lies a third of the way to its neighbour along the tangent.
DWSpline Loop()
{
    DWSpline loop{.bCircular = true};
    constexpr float kStep = 2.0f * std::numbers::pi_v<float> / kNodes;
    const float fHandle = 4.0f / 3.0f * std::tan(kStep / 4.0f); // Bezier arcs that keep round.
    for (u32 i = 0; i < kNodes; ++i) {
        const float fAngle = kStep * static_cast<float>(i);
        const float c = std::cos(fAngle), s = std::sin(fAngle);
        const BUVector3 vPlace(kHalfWidth * c, kRise * s, kHalfDepth * s);
        const BUVector3 vAlong(-kHalfWidth * s, kRise * c, kHalfDepth * c);
        loop.nodes.push_back({.point = {.vPosition = vPlace,
                                        .vPosIn = vPlace - vAlong * fHandle,
                                        .vPosOut = vPlace + vAlong * fHandle}});
    }
    return loop;
}

} // namespace

void AddComet(DWPackage& package)
{
    package.Add(
        DWGameObj{.name = "CometLoop", .local = BUMatrix::Translation(kMiddle)}.Resource(Loop()));

    DWMaterial glow = DWMaterial::Plain("CometGlow", 0xF0F6FFFF);
    glow.uiFlags |= kMaterialFlag_NoLighting;
    package.Add(DWGeometry("Comet", DWMesh::Sphere(0.16f, 12), {glow.name, glow.Chunk()}));
    // White and blue at the comet, fading to clear.
    package.Add(DWMotionTrail("CometTail", FadingTrail(1.4f, {{{1.0f, 1.0f, 1.0f, 0.95f},
                                                               {0.7f, 0.85f, 1.0f, 0.7f},
                                                               {0.45f, 0.6f, 1.0f, 0.35f},
                                                               {0.3f, 0.4f, 0.9f, 0.0f}}})));
    // A trail is sampled from bones: the comet has one, at its middle.
    package.Add(DWHierarchy("CometBones", {.bones = {{"Core", {}, {}}}}));

    DWParamBlock args{.uiCRC = DWNameCRC("Ride")};
    args.body.U32(DWNameCRC("CometLoop")).F32(3.0f);
    package.Add(DWLogicCode("SplineRider"));
    const DWMotionTrailRecord tail{
        .name = "CometTail", .look = "CometTail", .points = {{.bone = "Core"}}, .fWidth = 0.28f};
    package.Add(DWGameObj{.name = "Comet",
                          .local = BUMatrix::Translation(kMiddle + BUVector3(kHalfWidth, 0, 0)),
                          // A job in the first group, which waits for no other.
                          .logics = {{.sClass = "SplineRider",
                                      .args = args,
                                      .uiUpdateFlags = kLogicUpdate_AsJob,
                                      .uiJobGroup = 0}},
                          .chunks = {DWMotionTrailChunk(tail)}}
                    .Resource(DW3dObj{.geometry = "Comet", .hierarchy = "CometBones"}));
}
