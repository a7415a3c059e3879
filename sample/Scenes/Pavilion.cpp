/*
 * Splits the pavilion between two packages. AddPavilion gives the disc a package with the lamp and
 * the route, rests and glow as data resources, while AddPavilionKeeper puts the posts in the
 * caller's scene and passes the lamp package's ID to the Pavilion logic. Both draw on kPosts, so a
 * post moved there moves in the route and in the mesh alike.
 */
#include "Scenes/Pavilion.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Scenes/Art.h"
#include "Scenes/SampleDisc.h"
#include "Scenes/Stage.h"

#include <array>

namespace {

constexpr BUVector3 kMiddle = {1.2f, 0.0f, -8.2f};
constexpr float kHalfSide = 0.9f;
constexpr float kLampRadius = 0.14f;

struct Post {
    const char* pszName;
    float fX, fZ; ///< From the middle, in metres.
    float fRest;  ///< Seconds the lamp waits there.
};
// The order is that of the route. The lamp's starting place in AddPavilion repeats North's
// position by hand, so change the two together.
constexpr std::array<Post, 4> kPosts = {{{"North", 0.0f, kHalfSide, 0.5f},
                                         {"East", kHalfSide, 0.0f, 0.25f},
                                         {"South", 0.0f, -kHalfSide, 0.5f},
                                         {"West", -kHalfSide, 0.0f, 0.25f}}};

// A ring of four nodes. Each spot is x then z in the scene's space, with the middle already added:
// North is 1.2, -7.3.
DWResource Route()
{
    std::vector<DWGraphNode> nodes;
    for (u32 i = 0; i < kPosts.size(); ++i) {
        DWParamBlock spot{.uiCRC = DWNameCRC("Spot")};
        spot.body.F32(kMiddle.x + kPosts[i].fX).F32(kMiddle.z + kPosts[i].fZ);
        // Each link says how fast the lamp goes along it, in metres a second.
        DWParamBlock pace{.uiCRC = DWNameCRC("Pace")};
        // Links out of North and South get 2 m/s, those out of East and West 1 m/s. A straight
        // side is about 1.27 m, so it takes about 0.64 s or 1.27 s.
        pace.body.F32(i % 2 == 0 ? 2.0f : 1.0f);
        // The remainder closes the ring: West, number 3, links to (3 + 1) % 4 = 0, North.
        nodes.push_back(
            {.name = kPosts[i].pszName,
             .data = spot,
             .links = {{.uiToNode = (i + 1) % static_cast<u32>(kPosts.size()), .data = pace}}});
    }
    return DWParamGraph("PavilionRoute", nodes);
}

// The children bear the same names as the route's nodes, which is what pairs a rest with its post.
DWResource Rests()
{
    DWTreeNode root{.name = "Rests"};
    for (const Post& post : kPosts) {
        DWParamBlock rest{.uiCRC = DWNameCRC("Rest")};
        rest.body.F32(post.fRest);
        root.children.push_back({.name = post.pszName, .data = rest});
    }
    return DWParamTree("PavilionRests", root);
}

/// Twice in each four seconds of its own the lamp swells for a moment.
DWResource Glow()
{
    DWParamBlock cycle{.uiCRC = DWNameCRC("Cycle")};
    cycle.body.F32(4.0f);
    const auto swell = [](float fFrom, float fTo, float fScale) {
        DWParamBlock glow{.uiCRC = DWNameCRC("Glow")};
        glow.body.F32(fScale);
        return DWSequenceNode{.fStartTime = fFrom, .fEndTime = fTo, .data = glow};
    };
    // The cycle's length is the data of the whole track, and both swells lie within its 4 seconds:
    // to 1.6 from 0.5 s to 1 s, to 1.3 from 2.5 s to 3 s.
    return DWSequence(
        "PavilionGlow",
        {{.data = cycle, .nodes = {swell(0.5f, 1.0f, 1.6f), swell(2.5f, 3.0f, 1.3f)}}});
}

} // namespace

void AddPavilion(DWDisc& disc)
{
    DWPackage& package = disc.AddPackage({.uiID = kPavilionPackageID,
                                          .name = "Pavilion",
                                          .dependencies = {kSamplePackage_Common},
                                          .bCompress = true});
    package.Add(Route());
    package.Add(Rests());
    package.Add(Glow());
    AddModel(package, PaintStripes("PavilionLamp", {0.95f, 0.75f, 0.2f}),
             DWMesh::Sphere(kLampRadius, 16));
    package.Add(DWLogicCode("PavilionLamp"));
    package.Add(DWGameObj{.name = "PavilionLamp",
                          .local = BUMatrix::Translation(kMiddle + BUVector3(0, 0.6f, kHalfSide)),
                          .logics = {{"PavilionLamp"}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "PavilionLamp"}));
}

void AddPavilionKeeper(DWPackage& package)
{
    // The posts stay in the scene; only the lamp comes and goes with its package.
    DWMesh posts = DWMesh::Box({kHalfSide, 0.02f, kHalfSide}).Move({0, 0.02f, 0});
    // Offsets are from the middle, where the object itself stands. Each post reaches 0.4 m, and
    // the lamp, centred at 0.6 m with a radius of 0.14 m, starts 0.06 m above it.
    for (const Post& post : kPosts)
        posts.Append(DWMesh::Cylinder(0.04f, 0.2f, 8).Move({post.fX, 0.2f, post.fZ}));
    AddModel(package, PaintMarble("PavilionPosts"), posts);
    DWParamBlock args{.uiCRC = DWNameCRC("Pavilion")};
    args.body.U32(kPavilionPackageID);
    package.Add(DWLogicCode("Pavilion"));
    package.Add(DWGameObj{.name = "Pavilion",
                          .local = BUMatrix::Translation(kMiddle),
                          .logics = {{"Pavilion", args}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "PavilionPosts"}));
}
