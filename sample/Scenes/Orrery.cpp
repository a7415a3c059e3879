/*
 * Builds the orrery from a stand with two bones and a tree of separate balls. The sun hangs on the
 * Crown bone, the ember and the azure ball on the sun, and the moon on the azure ball, so each
 * offset is measured from the parent and a turn of the crown carries them all. The comet is
 * outside that tree, placed in the scene itself with its tail as its child. Positions set here are
 * the starting pose.
 */
#include "Scenes/Orrery.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Scenes/OneShots.h"
#include "Scenes/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr BUVector3 kPlace = {3.1f, 0.0f, -4.6f}; ///< Its foot, on the ground.
constexpr float kPillar = 0.6f;                   ///< Metres from the foot to the crown.
constexpr float kSunHeight = 0.22f;               ///< Above the crown.

// These are the places of the bones in the list that Bones() builds, Foot 0 and Crown 1, so the
// two must keep the same order.
enum Bones_e : u8 { kFoot, kCrown };

// The crown is a child of the foot, 0.6 m above it; with the sun's own offset of 0.22 m, the sun's
// centre starts 0.82 m above the ground.
DWResource Bones()
{
    return DWHierarchy("OrreryBones",
                       {.bones = {{"Foot"}, {"Crown", "Foot", {0.0f, kPillar, 0.0f}}}});
}

// One mesh holds the parts of both bones. Its vertices are placed in the stand's own space, not
// from their bone, so the crown's parts add kPillar to their height and have to agree with the
// crown's offset in Bones().
DWResource Stand()
{
    constexpr u32 kWood = 0x4A2C1CFF, kBrass = 0xC8A040FF;
    DWMesh mesh = std::move(
        DWMesh::Cylinder(0.3f, 0.04f, 20).Move({0.0f, 0.04f, 0.0f}).Paint(kWood).BindToBone(kFoot));
    mesh.Append(std::move(DWMesh::Cylinder(0.035f, 0.5f * kPillar, 10)
                              .Move({0.0f, 0.5f * kPillar, 0.0f})
                              .Paint(kBrass)
                              .BindToBone(kFoot)));
    // The crown's arm turns with the sun above it.
    mesh.Append(std::move(DWMesh::Box({0.3f, 0.018f, 0.018f})
                              .Move({0.0f, kPillar, 0.0f})
                              .Paint(kBrass)
                              .BindToBone(kCrown)));
    // Cylinders take half their height: 0.11 m either side of a centre at 0.71 m, so this rod runs
    // from the crown at 0.6 m to the sun's centre at 0.82 m.
    mesh.Append(std::move(DWMesh::Cylinder(0.018f, 0.5f * kSunHeight, 8)
                              .Move({0.0f, kPillar + 0.5f * kSunHeight, 0.0f})
                              .Paint(kBrass)
                              .BindToBone(kCrown)));
    // The paint and the bone of each part are kept per vertex, so the layout has to ask for both
    // colours and weights.
    DWGeomPrim prim{.mesh = mesh, .layout = {.bColors = true, .eSkinning = kDWSkinning_Weights}};
    return DWGeometry("OrreryStand",
                      {.lods = {{.prims = {prim}}}, .materials = {VertexColoured("OrreryBrass")}});
}

// Adds the shape and its material under one name; the object that shows the ball is added apart
// and finds the geometry by that name.
void AddBall(DWPackage& package, const std::string& name, float fRadius, u32 uiColor)
{
    package.Add(DWGeometry(name, DWMesh::Sphere(fRadius, 16),
                           {name, DWMaterial::Lit(name, uiColor).Chunk()}));
}

/// The click of a ratchet: a bright ring of 25 ms that dies at once, and a duller knock under it.
DWSoundClip Tick()
{
    // 0.025 s at 48000 a second gives 1200 samples.
    constexpr u32 kRate = 48000;
    constexpr float kLength = 0.025f;
    DWSoundClip clip;
    for (u32 f = 0; f < static_cast<u32>(kLength * kRate); ++f) {
        const float fTime = static_cast<float>(f) / kRate;
        const float fTwoPiT = 2.0f * std::numbers::pi_v<float> * fTime;
        // Rises from 0 to 1 over the first 0.25 ms, which is 12 samples, so the clip starts from
        // silence and not with a jump.
        const float fAttack = std::min(1.0f, fTime * 4000.0f);
        // The two amplitudes add up to 0.5 at most, well inside full scale. By the last sample the
        // ring has decayed to about 0.0006 and the knock to about 0.005, so the cut at the end is
        // slight.
        clip.samples.push_back(fAttack *
                               (0.3f * std::exp(-250.0f * fTime) * std::sin(3200.0f * fTwoPiT) +
                                0.2f * std::exp(-150.0f * fTime) * std::sin(900.0f * fTwoPiT)));
    }
    return clip;
}

} // namespace

void AddOrrery(DWPackage& package)
{
    package.Add(Bones()).Add(Stand());
    // The radii go with the offsets of the objects below: the ember, 0.45 m from the sun's centre,
    // leaves a gap of 0.18 m between the surfaces, and the moon, 0.2 m from the azure ball's, only
    // 0.06 m.
    AddBall(package, "OrrerySun", 0.2f, 0xFFC030FF);
    AddBall(package, "OrreryEmber", 0.07f, 0xE05020FF);
    AddBall(package, "OrreryAzure", 0.1f, 0x3070E0FF);
    AddBall(package, "OrreryMoon", 0.04f, 0xD8D8D0FF);
    AddBall(package, "OrreryComet", 0.05f, 0xF0F8FFFF);
    // The tail is 0.5 m long and centred 0.3 m behind the comet, so it begins at 0.05 m, just at
    // the comet's surface.
    const DWMaterial tail = DWMaterial::Plain("OrreryCometTail", 0xA0D0FFFF);
    package.Add(DWGeometry("OrreryCometTail", DWMesh::Box({0.018f, 0.018f, 0.25f}),
                           {tail.name, tail.Chunk()}));

    package.Add(DWLogicCode("Orrery"));
    package.Add(DWGameObj{.name = "Orrery",
                          .local = BUMatrix::Translation(kPlace),
                          .logics = {{"Orrery"}},
                          .chunks = {CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "OrreryStand", .hierarchy = "OrreryBones"}));
    // A winding key in the front of the foot, its shaft along z into it, which ticks as it turns.
    AddOneShotSounds(package, "OrrerySounds", {{"OrreryTick", Tick()}}, 3.0f, 30.0f);
    // The shaft runs from z 0 to 0.12 in the key's space. With the key at z -0.36 it ends at
    // -0.24, 0.06 m inside the foot's radius of 0.3. The grip is centred on the origin, so a turn
    // about z spins the key about its shaft.
    DWMesh key = DWMesh::Box({0.01f, 0.01f, 0.06f}).Move({0.0f, 0.0f, 0.06f});
    key.Append(DWMesh::Box({0.05f, 0.035f, 0.01f}));
    const DWMaterial brass = DWMaterial::Lit("OrreryKey", 0xD8B040FF);
    package.Add(DWGeometry("OrreryKey", key, {brass.name, brass.Chunk()}));
    package.Add(DWLogicCode("OrreryKey"));
    package.Add(DWGameObj{.name = "OrreryKey",
                          .local = BUMatrix::Translation({0.0f, 0.06f, -0.36f}),
                          .parent = "Orrery",
                          .logics = {{"OrreryKey"}}}
                    .Resource(DW3dObj{.geometry = "OrreryKey"}));
    package.Add(DWGameObj{.name = "OrrerySun",
                          .local = BUMatrix::Translation({0.0f, kSunHeight, 0.0f}),
                          .parent = "Orrery",
                          .parentBone = "Crown"}
                    .Resource(DW3dObj{.geometry = "OrrerySun"}));
    package.Add(DWGameObj{.name = "OrreryEmber",
                          .local = BUMatrix::Translation({0.45f, 0.0f, 0.0f}),
                          .parent = "OrrerySun"}
                    .Resource(DW3dObj{.geometry = "OrreryEmber"}));
    package.Add(DWGameObj{.name = "OrreryAzure",
                          .local = BUMatrix::Translation({0.0f, 0.0f, 0.65f}),
                          .parent = "OrrerySun"}
                    .Resource(DW3dObj{.geometry = "OrreryAzure"}));
    package.Add(DWGameObj{.name = "OrreryMoon",
                          .local = BUMatrix::Translation({0.2f, 0.0f, 0.0f}),
                          .parent = "OrreryAzure"}
                    .Resource(DW3dObj{.geometry = "OrreryMoon"}));
    // The comet waits far off, where nobody sees it, and lights up only near the orrery.
    package.Add(DWGameObj{.name = "OrreryComet",
                          .local = BUMatrix::Translation(kPlace + BUVector3(8.0f, 1.4f, 0.0f)),
                          .fDistanceToDeactivate = 2.5f}
                    .Resource(DW3dObj{.geometry = "OrreryComet"}));
    package.Add(DWGameObj{.name = "OrreryCometTail",
                          .local = BUMatrix::Translation({0.0f, 0.0f, -0.3f}),
                          .parent = "OrreryComet",
                          .fDistanceToDeactivate = 2.5f}
                    .Resource(DW3dObj{.geometry = "OrreryCometTail"}));
}
