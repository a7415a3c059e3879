#include "Scenes/Playthings.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Art.h"
#include "Scenes/Crane.h"
#include "Scenes/Stage.h"

namespace {

constexpr float kLane = -3.5f; ///< The ball starts in line with the crates.

/// Drawn from their silhouettes, away from the sun, softened once.
const DW3dObjShadow kShadow = {.uiFlags = k3dObjShadowFlag_Casts | k3dObjShadowFlag_Rendered |
                                          k3dObjShadowFlag_OrientLight |
                                          GO3dObjShadowFlags_e(1u << k3dObjShadowBlurShift),
                               .fOpacity = 0.85f};

void AddBall(DWPackage& package)
{
    constexpr float kRadius = 0.5f;
    AddModel(package, PaintStripes("Ball"), DWMesh::Sphere(kRadius, 24));
    // The other console's ball is magenta, so that nobody takes it for their own.
    AddModel(package, PaintStripes("OtherBall", {0.75f, 0.08f, 0.6f}), DWMesh::Sphere(kRadius, 24));
    package.Add(DWLogicCode("Ball"));
    package.Add(DWGameObj{
        .name = "Ball",
        .local = BUMatrix::Translation({kLane, kRadius, -6.0f}),
        .logics = {{"Ball"}},
        .chunks = {DWBody{.prims = {{DWShape::Sphere(kRadius), 12.0f}}}.Chunk(), kShadow.Chunk()}}
                    .Resource(DW3dObj{.geometry = "Ball"}));
    // The ball of a second console, playing the yard with this one: asleep until it comes.
    package.Add(DWGameObj{
        .name = "OtherBall",
        .local = BUMatrix::Translation({kLane + 1.3f, kRadius, -6.0f}),
        .bActive = false,
        .chunks = {DWBody{.prims = {{DWShape::Sphere(kRadius), 12.0f}}}.Chunk(), kShadow.Chunk()}}
                    .Resource(DW3dObj{.geometry = "OtherBall"}));
}

void AddCrates(DWPackage& package)
{
    constexpr int kRows = 3;
    constexpr float kSize = 0.9f;
    constexpr BUVector3 kHalfSize(0.5f * kSize);
    AddModel(package, PaintPlanks("Crate"), DWMesh::Box(kHalfSize));
    package.Add(DWLogicCode("Crate"));

    for (int iRow = 0, iNumber = 0; iRow < kRows; ++iRow) {
        for (int i = 0; i < kRows - iRow; ++i) {
            const float fAcross = (i - 0.5f * (kRows - iRow - 1)) * 1.05f * kSize;
            const BUVector3 vPlace(kLane + fAcross, (iRow + 0.5f) * kSize, 2.5f);
            package.Add(DWGameObj{
                .name = "Crate" + std::to_string(++iNumber),
                .local = BUMatrix::Translation(vPlace),
                .logics = {{"Crate"}},
                .chunks = {DWBody{.prims = {{DWShape::Box(kHalfSize)}}}.Chunk(), kShadow.Chunk()}}
                            .Resource(DW3dObj{.geometry = "Crate"}));
        }
    }
}

} // namespace

void AddPlaythings(DWPackage& package)
{
    AddBall(package);
    AddCrates(package);
    // Plays the yard with a second console when the command line asks for it.
    package.Add(DWLogicCode("Match"));
    package.Add(DWGameObj{.name = "Match", .logics = {{"Match"}}}.Resource());
    // The sweep ends where the camera would follow the ball from: behind it and above.
    const BUVector3 vBall(kLane, 0.5f, -6.0f);
    AddCrane(package, vBall + BUVector3(0.0f, 2.6f, -6.0f), vBall + BUVector3(0.0f, 1.2f, 0.0f));
    package.Add(DWLogicCode("FollowCamera"));
    package.Add(DWGameObj{
        .name = "Camera", .parent = "Crane", .parentBone = "Eye", .logics = {{"FollowCamera"}}}
                    .Resource(DWCamera{.fNear = 0.5f, .fFar = 400.0f}));
}
