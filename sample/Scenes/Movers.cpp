#include "Scenes/Movers.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

#include <array>

namespace {

/// The ways and names that the logic knows.
enum Way_e : u32 { kWay_Rest, kWay_Lift, kWay_Follow, kWay_Ride };
/// The hull's outline: a pink that nothing else in the scene has.
constexpr u32 kInk = 0xFF30C0FF;

enum Name_e : u32 { kName_Capsule, kName_Hull, kName_Lift, kName_Follower, kName_Rider };

void AddMover(DWPackage& package, const std::string& name, const BUMatrix& place,
              const DWBodyPrim& prim, Way_e eWay, Name_e eName, const BUVector3& vPoint,
              const char* pszSpline = "")
{
    DWParamBlock args{.uiCRC = DWNameCRC("Mover")};
    args.body.U32(eWay).U32(eName).F32(vPoint.x).F32(vPoint.y).F32(vPoint.z);
    args.body.U32(DWNameCRC(pszSpline));
    package.Add(DWGameObj{.name = name,
                          .local = place,
                          .logics = {{"Mover", args}},
                          .chunks = {DWBody{.prims = {prim}}.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = name}));
}

} // namespace

void AddMovers(DWPackage& package)
{
    package.Add(DWLogicCode("Mover"));

    // A capsule dropped lying down, which comes to rest on its side.
    constexpr float kRadius = 0.3f, kHalfLength = 0.5f;
    DWMesh capsule = DWMesh::Cylinder(kRadius, kHalfLength, 16);
    capsule.Append(DWMesh::Sphere(kRadius, 16).Move({0, kHalfLength, 0}));
    capsule.Append(DWMesh::Sphere(kRadius, 16).Move({0, -kHalfLength, 0}));
    AddModel(package, PaintStripes("Capsule"), capsule);
    const BUMatrix3 lying = BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisZ, kfPi / 2));
    AddMover(package, "Capsule", {lying, {-2.0f, 0.7f, -9.6f}},
             {DWShape::Capsule(kRadius, kHalfLength), 4.0f}, kWay_Rest, kName_Capsule, kvZero);

    // A block whose body is the hull of its corners.
    constexpr BUVector3 kHalf(0.35f);
    std::array<BUVector3, 8> corners;
    for (u32 i = 0; i < corners.size(); ++i)
        corners[i] = {i & 1 ? kHalf.x : -kHalf.x, i & 2 ? kHalf.y : -kHalf.y,
                      i & 4 ? kHalf.z : -kHalf.z};
    // It is inked: a shell a little larger than the block, drawn from behind in one colour.
    const DWResource marble = PaintMarble("Hull");
    const DWMaterial inked{
        .name = marble.name, .stages = {{.texture = marble.name}}, .uiOutlineColor = kInk};
    const DWGeomLOD lod{
        .prims = {{.mesh = DWMesh::Box(kHalf)},
                  {.mesh = DWMesh::Box(kHalf + BUVector3(0.03f)), .eKind = kDWPrim_Extrude}}};
    package.Add(marble).Add(
        DWGeometry(marble.name, {.lods = {lod}, .materials = {{marble.name, inked.Chunk()}}}));
    AddMover(package, "Hull", BUMatrix::Translation({-5.9f, 2.2f, -7.2f}),
             {DWShape::Hull(corners), 6.0f}, kWay_Rest, kName_Hull, kvZero);

    // A plank that rises 1.5 and comes down again, and a box driven 1.5 to the side.
    constexpr BUVector3 kPlank(0.6f, 0.08f, 0.6f);
    AddModel(package, PaintPlanks("Lift"), DWMesh::Box(kPlank));
    constexpr BUVector3 kLiftFoot(-4.5f, 0.1f, -4.0f);
    AddMover(package, "Lift", BUMatrix::Translation(kLiftFoot), {DWShape::Box(kPlank), 0.0f},
             kWay_Lift, kName_Lift, kLiftFoot + BUVector3(0, 1.5f, 0));
    constexpr BUVector3 kBox(0.25f);
    AddModel(package, PaintPlanks("Follower"), DWMesh::Box(kBox));
    AddMover(package, "Follower", BUMatrix::Translation({-6.0f, 0.25f, -5.5f}),
             {DWShape::Box(kBox), 1.0f}, kWay_Follow, kName_Follower, {-6.0f, 0.25f, -4.0f});

    // A box that rides a straight rail up to its end, and stays there.
    constexpr BUVector3 kRailStart(-7.5f, 0.25f, -4.0f), kRailEnd(-7.5f, 1.0f, -5.5f);
    const BUVector3 vThird = (kRailEnd - kRailStart) * (1.0f / 3.0f);
    DWSpline rail;
    rail.nodes.push_back({.point = {.vPosition = kRailStart,
                                    .vPosIn = kRailStart - vThird,
                                    .vPosOut = kRailStart + vThird}});
    rail.nodes.push_back({.point = {.vPosition = kRailEnd,
                                    .vPosIn = kRailEnd - vThird,
                                    .vPosOut = kRailEnd + vThird}});
    package.Add(DWGameObj{.name = "MoverRail"}.Resource(rail));
    AddModel(package, PaintMarble("Rider"), DWMesh::Box(kBox));
    AddMover(package, "Rider", BUMatrix::Translation(kRailStart), {DWShape::Box(kBox), 1.0f},
             kWay_Ride, kName_Rider, kvZero, "MoverRail");
}
