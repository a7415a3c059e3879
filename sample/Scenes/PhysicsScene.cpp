#include "Scenes/PhysicsScene.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWProbeSet.h"
#include "Engine/Graphics/Clipping/GRClipOccluder.h"
#include "Scenes/Art.h"
#include "Scenes/Beacon.h"
#include "Scenes/Carousel.h"
#include "Scenes/Contraptions.h"
#include "Scenes/Hud.h"
#include "Scenes/Movers.h"
#include "Scenes/Pavilion.h"
#include "Scenes/Ribbons.h"
#include "Scenes/Stage.h"
#include "Scenes/Stopwatch.h"
#include "Scenes/Tortoise.h"
#include "Scenes/Toys.h"
#include "Scenes/WishingWell.h"

namespace {

void AddBody(DWPackage& package, const std::string& name, const std::string& geometry,
             const BUMatrix& place, const DWShape& shape, float fMass)
{
    package.Add(DWGameObj{.name = name,
                          .local = place,
                          .logics = {{"Faller"}},
                          .chunks = {DWBody{.prims = {{shape, fMass}}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = geometry}));
}

/// Crates dropped one above the other, each turned a little, that land in a leaning stack; and a
/// striped ball dropped beside them, which the ribbon follows.
void AddFallingBodies(DWPackage& package)
{
    constexpr BUVector3 kHalfSize(0.45f);
    AddModel(package, PaintPlanks("FallingCrate"), DWMesh::Box(kHalfSize));
    package.Add(DWLogicCode("Faller"));
    for (int i = 0; i < 5; ++i) {
        const BUMatrix3 turn = BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisY, 0.3f * i));
        const BUVector3 vPlace(3.0f + 0.12f * (i % 2), 1.0f + 1.6f * i, -1.0f - 0.1f * i);
        AddBody(package, "FallingCrate" + std::to_string(i + 1), "FallingCrate", {turn, vPlace},
                DWShape::Box(kHalfSize), 10.0f);
    }
    AddModel(package, PaintStripes("Ball"), DWMesh::Sphere(0.4f, 24));
    AddBody(package, "Ball", "Ball", BUMatrix::Translation({1.6f, 6.0f, -2.0f}),
            DWShape::Sphere(0.4f), 8.0f);
}

/// A weight that hangs from a point in the air on a cone joint and swings round it.
void AddPendulum(DWPackage& package)
{
    AddModel(package, PaintMarble("Weight"), DWMesh::Sphere(0.35f, 20));
    package.Add(DWLogicCode("Pendulum"));
    package.Add(DWGameObj{
        .name = "Pendulum",
        .local = BUMatrix::Translation({4.5f, 1.2f, 3.0f}),
        .logics = {{"Pendulum"}},
        .chunks = {DWBody{.prims = {{DWShape::Sphere(0.35f), 6.0f}}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Weight"}));
}

/// A marble post with an arm, from whose end a chain of beads on ball joints swings down from where
/// it was held out to the side.
void AddChain(DWPackage& package)
{
    constexpr BUVector3 kFoot = {-2.0f, 0.0f, -7.6f};
    constexpr float kPostHeight = 3.3f;
    constexpr float kArm = 1.3f;
    constexpr u32 kBeads = 6;
    constexpr float kBeadRadius = 0.16f;
    constexpr float kSpacing = 0.36f;

    DWMesh gallows = DWMesh::Box({0.1f, 0.5f * kPostHeight, 0.1f}).Move({0, 0.5f * kPostHeight, 0});
    gallows.Append(DWMesh::Box({0.5f * kArm + 0.1f, 0.08f, 0.08f})
                       .Move({0.5f * kArm, kPostHeight - 0.08f, 0}));
    AddModel(package, PaintMarble("Gallows"), gallows);
    package.Add(DWGameObj{
        .name = "Gallows", .local = BUMatrix::Translation(kFoot), .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Gallows"}));

    // Held out to the right as the camera sees it, so that it falls and swings across the view.
    const BUVector3 vHook = kFoot + BUVector3(kArm, kPostHeight - 0.16f, 0);
    const BUVector3 vDown = Normalized(BUVector3(0.6f, -0.5f, 0.35f));
    AddModel(package, PaintStripes("ChainBead"), DWMesh::Sphere(kBeadRadius, 16));
    for (u32 i = 0; i < kBeads; ++i) {
        const BUVector3 vBead = vHook + vDown * (kSpacing * (static_cast<float>(i) + 0.5f));
        package.Add(
            DWGameObj{.name = "ChainBead" + std::to_string(i + 1),
                      .local = BUMatrix::Translation(vBead),
                      .chunks = {DWBody{.prims = {{DWShape::Sphere(kBeadRadius), 1.5f}}}.Chunk(),
                                 CastsShadow()}}
                .Resource(DW3dObj{.geometry = "ChainBead"}));
    }
    DWParamBlock args{.uiCRC = DWNameCRC("Chain")};
    args.body.U32(kBeads).F32(vHook.x).F32(vHook.y).F32(vHook.z);
    package.Add(DWLogicCode("Chain"));
    package.Add(DWGameObj{.name = "Chain", .logics = {{"Chain", args}}}.Resource());
}

/// A cross of four planks on an axle that its logic turns, knee high on a marble post.
void AddTurnstile(DWPackage& package)
{
    constexpr BUVector3 kHub = {5.8f, 0.7f, -2.2f};
    AddModel(package, PaintMarble("TurnstilePost"),
             DWMesh::Cylinder(0.07f, 0.5f * kHub.y).Move({0, -0.5f * kHub.y, 0}));
    package.Add(DWGameObj{.name = "TurnstilePost", .local = BUMatrix::Translation(kHub)}.Resource(
        DW3dObj{.geometry = "TurnstilePost"}));

    constexpr BUVector3 kArm = {1.1f, 0.05f, 0.08f}; ///< Half sizes of each of the two planks.
    DWMesh cross = DWMesh::Box(kArm);
    cross.Append(DWMesh::Box({kArm.z, kArm.y, kArm.x}));
    cross.Append(DWMesh::Cylinder(0.12f, 0.12f, 16));
    AddModel(package, PaintPlanks("Turnstile"), cross);
    package.Add(DWLogicCode("Turnstile"));
    package.Add(
        DWGameObj{.name = "Turnstile",
                  .local = BUMatrix::Translation(kHub),
                  .logics = {{"Turnstile"}},
                  .chunks = {DWBody{.prims = {{DWShape::Box(kArm), 10.0f},
                                              {DWShape::Box({kArm.z, kArm.y, kArm.x}), 10.0f}}}
                                 .Chunk(),
                             CastsShadow()}}
            .Resource(DW3dObj{.geometry = "Turnstile"}));
}

/// A little inside the wall's middle, where it hides what lies wholly behind it from the cameras.
DWChunk WallOccluder(const BUVector3& vCentre, const BUVector3& vHalfSize)
{
    const float fX0 = vCentre.x - 0.9f * vHalfSize.x, fX1 = vCentre.x + 0.9f * vHalfSize.x;
    const float fY0 = vCentre.y - 0.9f * vHalfSize.y, fY1 = vCentre.y + 0.9f * vHalfSize.y;
    return DWOccluders({{"Wall",
                         {{fX0, fY0, vCentre.z},
                          {fX1, fY0, vCentre.z},
                          {fX1, fY1, vCentre.z},
                          {fX0, fY1, vCentre.z}},
                         GRClipOccluder::kPrimFlag_MainCams}});
}

/// Four probes of the stage's light about the middle of the floor: the sky's below, and the sky's
/// and the sun's at the top.
DWProbeSet LightProbes()
{
    const auto light = [](const BUVector3& vColor) {
        std::array<float, DWProbeSet::kBakedFloats> values{};
        for (u32 i = 0; i < values.size(); ++i)
            values[i] = vColor[i % 3];
        return values;
    };
    return {.vMin = {-12, 0, -12},
            .vMax = {12, 8, 12},
            .cells = {2, 1, 2},
            .probes = {{-10, 0.5f, -10}, {10, 0.5f, -10}, {0, 0.5f, 10}, {0, 6, 0}},
            .tetrahedra = {{0, 1, 2, 3}},
            .baked = {light(kSkylight), light(kSkylight), light(kSkylight),
                      light(kSkylight + kSunlight)}};
}

/// A ball behind the wall, which says whether it is drawn.
void AddLurker(DWPackage& package, const BUVector3& vPlace)
{
    AddModel(package, PaintMarble("Lurker"), DWMesh::Sphere(0.4f, 16));
    package.Add(DWLogicCode("Lurker"));
    package.Add(
        DWGameObj{.name = "Lurker", .local = BUMatrix::Translation(vPlace), .logics = {{"Lurker"}}}
            .Resource(DW3dObj{.geometry = "Lurker"}));
}

} // namespace

void AddPhysicsScene(DWPackage& package)
{
    const SmallerShadowTextures smallerShadows(2);
    // A wall far back, with an occluder within it, and a plinth whose edges are inked.
    constexpr BUVector3 kWall = {8.0f, 2.5f, 16.0f}, kWallHalfSize = {4.5f, 2.5f, 0.15f};
    AddStage(package, "PhysicsStage", "Flagstones", 30.0f,
             {WallOccluder(kWall, kWallHalfSize), DWProbeSets({LightProbes()})},
             {StageBlock({7.0f, 0.25f, 4.0f}, {0.8f, 0.25f, 0.8f}, true),
              StageBlock(kWall, kWallHalfSize, false)});
    AddLurker(package, {kWall.x, 0.5f, kWall.z + 1.5f});
    AddFallingBodies(package);
    AddPendulum(package);
    AddChain(package);
    AddTurnstile(package);
    AddContraptions(package);
    AddBeacon(package);
    AddTortoise(package);
    AddMovers(package);
    AddToys(package);
    AddCarousel(package);
    AddPavilionKeeper(package);
    AddWishingWell(package);
    AddStopwatch(package);
    AddCaption(package, "Physics");
    // A guy line from the flag's pole to a peg in the floor beside it.
    AddRibbons(package, RopeEnds{{-7.5f, 3.4f, 3.0f}, {-9.8f, 0.05f, 1.0f}});
    AddSceneCamera(package, {.vEye = {6.5f, 5.0f, -13.0f},
                             .vAt = {-1.5f, 1.5f, 1.5f},
                             .uiLooks = kSceneLook_Haze | kSceneLook_EdgeLines});
}
