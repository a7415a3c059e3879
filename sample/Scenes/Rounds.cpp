#include "Scenes/Rounds.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/GameObj/GOLight.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

#include <cmath>

namespace {

constexpr float kLegSeconds = 2.0f;
constexpr float kRestSeconds = 0.5f;
constexpr u32 kPaceSamples = 9;

/// The mat's middle on the floor, on the ball's path short of the pool, and half its side.
constexpr BUVector3 kMatMiddle = {-2.75f, 0.0f, -5.65f};
constexpr float kMatHalfSide = 0.6f;

/// The middle of the round, which the posts look away from.
BUVector3 RoundMiddle()
{
    BUVector3 vSum{};
    for (const BUVector3& vPost : kPatrolPosts)
        vSum += vPost;
    return vSum * (1.0f / static_cast<float>(kPatrolPosts.size()));
}

/// The posts in the graph's own space, each turned to look out from the middle; paths both ways.
DWGraph Round()
{
    const BUVector3 vMiddle = RoundMiddle();
    const u32 uiPaths[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 3}};
    DWGraph round;
    for (u32 i = 0; i < kPatrolPosts.size(); ++i) {
        const BUVector3 vOut = kPatrolPosts[i] - vMiddle;
        round.nodes.push_back({.name = "Post" + std::to_string(i + 1),
                               .local = BUMatrix::Rotation(kvAxisY, std::atan2(vOut.x, vOut.z)) *
                                        BUMatrix::Translation(vOut),
                               .uiCustomValue = i + 1});
    }
    for (const auto& path : uiPaths) {
        round.nodes[path[0]].links.push_back({.uiTo = path[1]});
        round.nodes[path[1]].links.push_back({.uiTo = path[0]});
    }
    return round;
}

/// The fraction of a leg gone against the seconds spent: y = 1 − (1 − t/T)², quick from the post
/// and slowing to a stop at the next. The last node holds the rest at a post.
DWResource Pace()
{
    std::vector<BUVector2> samples;
    for (u32 i = 0; i < kPaceSamples; ++i) {
        const float fU = static_cast<float>(i) / static_cast<float>(kPaceSamples - 1);
        samples.emplace_back(fU * kLegSeconds, 1.0f - (1.0f - fU) * (1.0f - fU));
    }
    DWParamBlock rest{.uiCRC = DWNameCRC("Rest")};
    rest.body.F32(kRestSeconds);
    return DWCurve("PatrolPace", samples, {{.uiSampleIndex = 0}, {kPaceSamples - 1, rest}});
}

/// A round body with a head, and a nose to show where he looks; his feet at the origin.
DWMesh Watchman()
{
    return DWMesh::Cylinder(0.17f, 0.3f)
        .Move({0.0f, 0.3f, 0.0f})
        .Append(DWMesh::Sphere(0.15f, 12).Move({0.0f, 0.77f, 0.0f}))
        .Append(DWMesh::Sphere(0.05f, 8).Move({0.0f, 0.77f, 0.15f}));
}

} // namespace

void AddPatrol(DWPackage& package)
{
    package.Add(
        DWGameObj{.name = "PatrolRound", .local = BUMatrix::Translation(RoundMiddle())}.Resource(
            Round()));
    package.Add(Pace());

    DWParamBlock args{.uiCRC = DWNameCRC("Patrol")};
    args.body.U32(DWNameCRC("PatrolRound")).U32(DWNameCRC("PatrolPace")).U32(DWNameCRC("Post1"));
    AddModel(package, PaintStripes("Watchman", {0.65f, 0.12f, 0.1f}), Watchman());
    package.Add(DWLogicCode("Patroller"));
    package.Add(DWGameObj{.name = "Watchman",
                          .local = BUMatrix::Translation(kPatrolPosts[0]),
                          .logics = {{"Patroller", args}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Watchman"}));
}

void AddBallMat(DWPackage& package, const char* pszBall, const char* pszTold)
{
    AddModel(package, PaintStripes("BallMat", {0.75f, 0.6f, 0.15f}),
             DWMesh::Box({kMatHalfSide, 0.01f, kMatHalfSide}).Move({0.0f, 0.01f, 0.0f}));
    package.Add(
        DWGameObj{.name = "BallMatRug", .local = BUMatrix::Translation(kMatMiddle)}.Resource(
            DW3dObj{.geometry = "BallMat"}));

    package.Add(DWGameObj{.name = "BallMatLamp",
                          .local = BUMatrix::Translation(kMatMiddle + BUVector3(0.0f, 1.2f, 0.0f))}
                    .Resource(DWLight{.uiFlags = kLightFlag_Point,
                                      .vColor = {1.0f, 0.8f, 0.45f},
                                      .fIntensity = 1.6f,
                                      .fAttStart = 0.3f,
                                      .fAttEnd = 2.5f}));

    DWParamBlock args{.uiCRC = DWNameCRC("Watch")};
    args.body.U32(DWNameCRC(pszBall)).U32(DWNameCRC("BallMatLamp")).U32(DWNameCRC(pszTold));
    args.body.F32(1.5f);
    package.Add(DWLogicCode("Mat"));
    constexpr float h = kMatHalfSide;
    package.Add(DWGameObj{
        .name = "BallMat", .local = BUMatrix::Translation(kMatMiddle), .logics = {{"Mat", args}}}
                    .Resource(
                        DWZone{.points = {{-h, -h}, {h, -h}, {h, h}, {-h, h}}, .fHeight = 1.5f}));
}
