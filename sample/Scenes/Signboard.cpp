/*
 * Builds a notice board with a lamp and a globe on top, and the data that goes with it. Scenery,
 * walkable ground, an occluder and a light grid go into one environment, "NoticeYard"; the globe
 * is an object of its own, lit by that grid. The board's parts are placed from kSignboardFoot
 * through shared constants, and meshes find their materials by name. The "Signboard" logic gets
 * the environment, ball, watchman and camera as name CRCs.
 */
#include "Scenes/Signboard.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWLightGrid.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWNavMesh.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Scenes/Stage.h"

#include <cmath>

namespace {

constexpr DWVertexLayout kPainted = {.bColors = true};
// Very nearly of length one, so its dot product with a normal is the cosine used for the light in
// Painted. Keep it so when the sun moves.
constexpr BUVector3 kToSun = {-0.45f, 0.76f, -0.47f};

constexpr BUVector3 kBoardHalf = {0.9f, 0.55f, 0.04f};
constexpr float kBoardHeight = 1.4f; ///< Of its middle.
constexpr BUVector3 kBoardMiddle = kSignboardFoot + BUVector3(0.0f, kBoardHeight, 0.0f);
// The outer surface of the pale face plate, which is 0.01 thick and lies on the board's side
// towards minus z.
constexpr float kFront = kSignboardFoot.z - kBoardHalf.z - 0.01f;

/// The walkable ground: a square of cells under the circling ball, and the mat on it.
constexpr BUVector3 kGroundMiddle = {-2.0f, 0.0f, -3.6f};
// Ten cells of 0.6 make a square 6 metres on a side.
constexpr u32 kGroundCells = 10;
constexpr float kGroundCell = 0.6f;
// The same middle and half side as the mat in Rounds.cpp. They are separate constants, so change
// them together, or the ground's mat group will no longer lie under the mat.
constexpr BUVector3 kMatMiddle = {-2.75f, 0.0f, -5.65f};
constexpr float kMatHalfSide = 0.6f;

/// A row of bollards between the camera and the watchman's round.
constexpr float kBollardZ = -10.3f;
constexpr float kBollardXs[] = {-4.2f, -3.0f, -1.8f};

/// A box of painted vertices, lit by the sun and the sky.
DWSceneryMesh Painted(const BUVector3& vCentre, const BUVector3& vHalf, const BUVector3& vColor,
                      const std::string& material)
{
    DWMesh mesh = DWMesh::Box(vHalf).Move(vCentre);
    // Half the sun's light on level ground goes to every face as a fill, 0.38 here. An upward face
    // gets 0.76 + 0.38 = 1.14 of the sunlight, and one turned away from the sun still gets 0.38.
    const float fSun = BUMax(Dot(kvAxisY, kToSun), 0.0f);
    for (DWVertex& vertex : mesh.vertices) {
        const float fLit = BUMax(Dot(vertex.vNormal, kToSun), 0.0f) + 0.5f * fSun;
        const BUVector3 vLight = kSkylight * 1.3f + kSunlight * fLit;
        vertex.uiColor =
            OpaqueRGBA({vColor.x * vLight.x, vColor.y * vLight.y, vColor.z * vLight.z});
    }
    return {mesh, material, kPainted};
}

/// A text rectangle on the board's face: its first coordinates are lowest at the top left.
DWSceneryMesh TextPanel(float fHeight, float fHalfHeight, const std::string& material)
{
    // A further 0.005 in front of the face plate, so that the text and the plate do not fight for
    // the same depth.
    const BUVector3 vMiddle(kBoardMiddle.x, fHeight, kFront - 0.005f);
    return {.mesh = DWMesh::Quad(vMiddle, kvAxisX * (kBoardHalf.x - 0.08f), kvAxisY * fHalfHeight),
            .material = material,
            .bTransparent = true};
}

DWChunk TextMaterial(const std::string& name, const std::string& text, float fHalfHeight)
{
    DWMaterial material = DWMaterial::Plain(name, 0xFFFFFFFF);
    material.uiFlags |= kMaterialFlag_Text3D;
    material.text = text;
    material.textStyle = "LabelText";
    // Must match the quad from TextPanel: the same 0.82 half width, and the same half height
    // passed to both, 0.2 for the clock and 0.14 for the line.
    material.textRect = {.vSize = {2 * (kBoardHalf.x - 0.08f), 2 * fHalfHeight},
                         .vRight = kvAxisX,
                         .vDown = -kvAxisY};
    return material.Chunk();
}

/// The lamp's glass, of one colour that its animations change: a slow pulse that loops, and a
/// quick flare.
DWChunk LampMaterial()
{
    DWMaterial lamp{
        .name = "NoticeLamp",
        .stages = {{.uiFlags = kStageFlag_ConstantColor, .vColor = {0.5f, 0.35f, 0.1f, 1.0f}}},
        .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting};
    const auto key = [](float fTime, const BUVector4& vColor) {
        return DWMaterialKey{.fTime = fTime, .vValue = vColor};
    };
    // The pulse ends on the colour it starts with, so its loop has no step. The flare ends on that
    // colour too, so the pulse can take over from it smoothly.
    lamp.animations = {
        {"Pulse",
         {{kCMMaterialAnimationType_Color,
           {key(0.0f, {0.45f, 0.3f, 0.08f, 1.0f}), key(0.5f, {0.5f, 0.45f, 0.2f, 1.0f}),
            key(1.0f, {0.45f, 0.3f, 0.08f, 1.0f})}}}},
        {"Flare",
         {{kCMMaterialAnimationType_Color,
           {key(0.0f, {0.5f, 0.5f, 0.4f, 1.0f}), key(0.6f, {0.45f, 0.3f, 0.08f, 1.0f})}}}}};
    return lamp.Chunk();
}

DWScenery Scenery()
{
    DWScenery scenery;
    // The names on the left are what the meshes below ask for, so a material renamed here must be
    // renamed there.
    scenery.materials = {
        {"NoticeWood", LightPaintedMaterial("NoticeWood", {})},
        {"NoticeClock", TextMaterial("NoticeClock", "Clock", 0.2f)},
        {"NoticeLine", TextMaterial("NoticeLine", "Clock", 0.14f)},
        {"NoticeLamp", LampMaterial()},
        {"NoticeLampDark", DWMaterial{.name = "NoticeLampDark",
                                      .stages = {{.uiFlags = kStageFlag_ConstantColor,
                                                  .vColor = {0.12f, 0.1f, 0.08f, 1.0f}}},
                                      .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting}
                               .Chunk()},
    };
    const BUVector3 vWood(0.62f, 0.44f, 0.28f);
    const BUVector3 vFace(0.93f, 0.9f, 0.8f);
    scenery.meshes = {
        Painted(kBoardMiddle, kBoardHalf, vWood, "NoticeWood"),
        Painted({kBoardMiddle.x, kBoardMiddle.y, kFront + 0.005f},
                {kBoardHalf.x - 0.05f, kBoardHalf.y - 0.05f, 0.005f}, vFace, "NoticeWood"),
        TextPanel(kBoardMiddle.y + 0.18f, 0.2f, "NoticeClock"),
        TextPanel(kBoardMiddle.y - 0.22f, 0.14f, "NoticeLine"),
        {DWMesh::Box({0.09f, 0.09f, 0.09f})
             .Move(kBoardMiddle + BUVector3(-kBoardHalf.x + 0.12f, kBoardHalf.y + 0.09f, 0.0f)),
         "NoticeLamp"},
        // Never drawn: the lamp's dark look, which the logic swaps in.
        {DWMesh::Box({0.01f, 0.01f, 0.01f}).Move(kSignboardFoot - kvAxisY), "NoticeLampDark"},
    };
    // The legs rise from the foot to the board's middle at 1.4. The board's lower edge is at 0.85,
    // so they overlap it by 0.55 and no gap shows.
    for (const float fSide : {-1.0f, 1.0f}) {
        scenery.meshes.push_back(Painted(
            kSignboardFoot + BUVector3(fSide * (kBoardHalf.x - 0.1f), 0.5f * kBoardHeight, 0.0f),
            {0.05f, 0.5f * kBoardHeight, 0.05f}, vWood * 0.8f, "NoticeWood"));
    }

    const BUVector3 vStone(0.75f, 0.72f, 0.68f);
    // One bollard, built about the origin and shared by the three instances. Its light is painted
    // into its vertices, which holds because the instances are only moved; a turned one would
    // carry its bright side round with it.
    scenery.objects = {{.lods = {{.meshes = {Painted({0.0f, 0.35f, 0.0f}, {0.14f, 0.35f, 0.14f},
                                                     vStone, "NoticeWood")}}}}};
    for (const float fX : kBollardXs)
        scenery.instances.push_back(
            {.uiObject = 0, .transform = BUMatrix::Translation({fX, 0.0f, kBollardZ})});
    return scenery;
}

/// The ground's cells about the ball's circle, those of the mat in a group of their own.
DWNavMeshMap Ground()
{
    DWNavMesh ground{.name = "NoticeGround"};
    // A copy, because the corners are moved to their place in the world before the mat test, which
    // compares world positions.
    for (DWTriangle triangle :
         DWGrid(kGroundCells, kGroundCell, [](float, float) { return 0.0f; })) {
        for (BUVector3& vCorner : triangle)
            vCorner += kGroundMiddle;
        const BUVector3 vCenter = DWCenter(triangle);
        // The triangle's centre decides, so one that straddles the mat's edge belongs wholly to
        // one group. Centres count as mat for x between -3.35 and -2.15 and z between -6.25 and
        // -5.05.
        const bool bMat = std::abs(vCenter.x - kMatMiddle.x) < kMatHalfSide &&
                          std::abs(vCenter.z - kMatMiddle.z) < kMatHalfSide;
        // Groups and triangles run in step, one entry each per triangle. The number is an index
        // into the groups returned below: 0 for "Flagstones", 1 for "Mat".
        ground.groups.push_back(bMat ? 1 : 0);
        ground.triangles.push_back(triangle);
    }
    // Each group tells how fast the lamp pulses while the ball rolls on it.
    const auto pace = [](float fSpeed) {
        DWParamBlock block{.uiCRC = DWNameCRC("Pace")};
        block.body.F32(fSpeed);
        return block;
    };
    return {.meshes = {ground}, .groups = {{"Flagstones", pace(0.5f)}, {"Mat", pace(3.0f)}}};
}

/// Warm light from the lamp's side over the globe on the board, and dimness elsewhere.
DWChunk GlobeLight(const BUVector3& vGlobe)
{
    // Ignores the position it is given, so the whole volume has the same six colours and the
    // globe's look does not depend on where in it the globe stands.
    const auto Light = [](const BUVector3&) {
        return DWLightCube{BUVector3(0.3f),
                           BUVector3(1.0f, 0.6f, 0.25f),
                           BUVector3(1.0f, 0.85f, 0.5f),
                           BUVector3(0.2f),
                           BUVector3(0.3f),
                           BUVector3(0.9f, 0.55f, 0.2f)};
    };
    // A cube of 1 metre with the globe at its centre; the globe's radius of 0.12 leaves plenty of
    // room on each side.
    return DWLightGrids({{.name = "NoticeGlow",
                          .vCorner = vGlobe - BUVector3(0.5f),
                          .vSize = BUVector3(1.0f),
                          .lightAt = Light}});
}

} // namespace

void AddSignboard(DWPackage& package, const char* pszBall, const char* pszWatchman)
{
    // Over the end of the board away from the lamp. Its middle is 0.14 above the top edge and its
    // radius 0.12, so it floats 0.02 clear of the board.
    const BUVector3 vGlobe =
        kBoardMiddle + BUVector3(kBoardHalf.x - 0.14f, kBoardHalf.y + 0.14f, 0);
    // Just behind the board, as large as it is.
    const float fBack = kSignboardFoot.z + kBoardHalf.z + 0.02f;
    const BUVector3 vLow(kBoardMiddle.x, kBoardMiddle.y - kBoardHalf.y, fBack);
    const BUVector3 vHigh(kBoardMiddle.x, kBoardMiddle.y + kBoardHalf.y, fBack);
    const BUVector3 vAcross(kBoardHalf.x, 0.0f, 0.0f);
    // The corners go round the rectangle in order; swapping two would cross its sides. It must not
    // outgrow the board, or it would hide things that can be seen past the edges.
    const DWChunk occluders = DWOccluders(
        {{"NoticeBack", {vLow - vAcross, vLow + vAcross, vHigh + vAcross, vHigh - vAcross}}});
    package.Add(DWEnvironment(
        "NoticeYard", {Scenery().Chunk(), Ground().Chunk(), occluders, GlobeLight(vGlobe)}));

    package.Add(DWGeometry(
        "NoticeGlobe", DWMesh::Sphere(0.12f, 16),
        {"NoticeGlobe", DWMaterial{.name = "NoticeGlobe",
                                   .stages = {{}},
                                   .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting |
                                              kMaterialFlag_LightGrid}
                            .Chunk()}));
    package.Add(DWGameObj{.name = "NoticeGlobe", .local = BUMatrix::Translation(vGlobe)}.Resource(
        DW3dObj{.geometry = "NoticeGlobe", .uiFlags = k3dObjFlag_LightGrid}));

    DWParamBlock args{.uiCRC = DWNameCRC("Notice")};
    // The order is part of the contract with the logic: environment, ball, watchman, then camera.
    // Only CRCs are stored, so a misspelt name is not noticed here. "Camera" is fixed, and matches
    // the object that AddPlaythings adds.
    args.body.U32(DWNameCRC("NoticeYard")).U32(DWNameCRC(pszBall)).U32(DWNameCRC(pszWatchman));
    args.body.U32(DWNameCRC("Camera"));
    package.Add(DWLogicCode("Signboard"));
    package.Add(DWGameObj{.name = "Signboard",
                          .local = BUMatrix::Translation(kSignboardFoot),
                          .logics = {{"Signboard", args}}}
                    .Resource());
}
