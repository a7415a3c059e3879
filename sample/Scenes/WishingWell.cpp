#include "Scenes/WishingWell.h"

#include "BaseUtils/Math/BUMath.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWParamBlock.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

#include <cmath>

namespace {

constexpr float kShaftRadius = 0.5f;
constexpr float kRimHeight = 0.7f;
constexpr float kLidHalf = 0.56f;      ///< Half the side of the square lid.
constexpr float kLidHalfThick = 0.03f; ///< The drawn planks; what the ball meets is their top.
constexpr float kBallRadius = 0.16f;
constexpr float kDropHeight = 1.6f; ///< Of the ball's lowest point above the lid.

/// What the lid is made of for collisions: the world's type, which every body meets, and the
/// well's own, which is all that the ball meets.
constexpr u64 kType_World = 0x1;
constexpr u64 kType_Well = 0x100;

constexpr DWVertexLayout kPainted = {.bColors = true};

/// Ten stones in a ring, each turned to face the middle.
DWMesh Ring()
{
    constexpr u32 kStones = 10;
    const float fHalfWidth = (kShaftRadius + 0.12f) * std::tan(kfPi / kStones) + 0.02f;
    DWMesh ring;
    for (u32 i = 0; i < kStones; ++i) {
        const float fAngle = 2.0f * kfPi * static_cast<float>(i) / kStones;
        const BUMatrix place = BUMatrix::Rotation(kvAxisY, fAngle) *
                               BUMatrix::Translation({0.0f, 0.5f * kRimHeight, 0.0f});
        ring.Append(DWMesh::Box({fHalfWidth, 0.5f * kRimHeight, 0.1f})
                        .Move({0.0f, 0.0f, kShaftRadius + 0.1f})
                        .Transform(place));
    }
    return ring;
}

/// The lid's only collision surface: a square over the shaft, at the top of the planks.
DWChunk Lid()
{
    DWCollisionMap map;
    const u32 uiLid = map.AddMaterial({.name = "WishingWellLid",
                                       .uiCollisionType = kType_World | kType_Well,
                                       .fFriction = 0.6f,
                                       .fHardness = 0.5f});
    const float fY = kRimHeight + 2.0f * kLidHalfThick;
    const BUVector3 vMid = kWishingWellFoot + BUVector3(0.0f, fY, 0.0f);
    map.AddQuad({vMid + BUVector3(-kLidHalf, 0, -kLidHalf),
                 vMid + BUVector3(-kLidHalf, 0, kLidHalf), vMid + BUVector3(kLidHalf, 0, kLidHalf),
                 vMid + BUVector3(kLidHalf, 0, -kLidHalf)},
                uiLid, true);
    return map.Chunk();
}

} // namespace

void AddWishingWell(DWPackage& package)
{
    AddModel(package, PaintBricks("WishingWellRing"), Ring());
    package.Add(DWGameObj{.name = "WishingWellRing",
                          .local = BUMatrix::Translation(kWishingWellFoot),
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "WishingWellRing"}));

    // Dark water a little down the shaft.
    const DWMesh water =
        DWMesh::Cylinder(kShaftRadius, 0.01f, 20).Move({0, 0.02f, 0}).Paint(0x10233AFF);
    package.Add(
        DWGeometry("WishingWellWater", water, VertexColoured("WishingWellWater"), kPainted));
    package.Add(
        DWGameObj{.name = "WishingWellWater", .local = BUMatrix::Translation(kWishingWellFoot)}
            .Resource(DW3dObj{.geometry = "WishingWellWater"}));

    // The drawn lid lies on the rim; its logic swings it open about its edge towards -x.
    AddModel(package, PaintPlanks("WishingWellLid"),
             DWMesh::Box({kLidHalf, kLidHalfThick, kLidHalf}));
    package.Add(DWGameObj{.name = "WishingWellLid",
                          .local = BUMatrix::Translation(
                              kWishingWellFoot + BUVector3(0, kRimHeight + kLidHalfThick, 0))}
                    .Resource(DW3dObj{.geometry = "WishingWellLid"}));
    package.Add(DWEnvironment("WishingWell", {Lid()}));

    // The ball meets nothing but the well's type, so that once the lid lets it through it falls
    // on through the floor, down the shaft.
    AddModel(package, PaintStripes("WishingWellBall", {0.75f, 0.2f, 0.15f}),
             DWMesh::Sphere(kBallRadius, 20));
    const BUVector3 vTop =
        kWishingWellFoot +
        BUVector3(0, kRimHeight + 2.0f * kLidHalfThick + kDropHeight + kBallRadius, 0);
    DWParamBlock args{.uiCRC = DWNameCRC("WishingWell")};
    args.body.F32(vTop.x).F32(vTop.y).F32(vTop.z).F32(kLidHalf).F32(kRimHeight + kLidHalfThick);
    package.Add(DWLogicCode("WishingWell"));
    package.Add(DWGameObj{.name = "WishingWellBall",
                          .local = BUMatrix::Translation(vTop),
                          .logics = {{"WishingWell", args}},
                          .chunks = {DWBody{.prims = {{.shape = DWShape::Sphere(kBallRadius),
                                                       .fMass = 1.0f,
                                                       .uiType = kType_Well,
                                                       .uiCollide = kType_Well}}}
                                         .Chunk(),
                                     CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "WishingWellBall"}));
}
