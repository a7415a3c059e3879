/*
 * Builds the metronome as one skinned mesh over a small hierarchy, with a trail and a separate
 * bell. Each part is modelled where it stands at rest and bound to one bone, so moving that bone
 * carries the part and whatever hangs below it. Logic, trail and geometry find each other by name,
 * so the names must agree.
 */
#include "Scenes/Metronome.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMotionTrail.h"
#include "DiscWriter/DWPictureResources.h"
#include "Scenes/Ribbons.h"
#include "Scenes/Stage.h"

namespace {

constexpr BUVector3 kPlace = {2.6f, 0.0f, -6.2f}; ///< Its foot, on the floor.

// Up from the metronome's foot, in metres.
constexpr float kPivot = 0.12f;
constexpr float kRodLength = 0.85f;
// Measured from the pivot, so at rest the weight's middle is 0.12 + 0.45 = 0.57 above the foot.
constexpr float kWeightRest = 0.45f; ///< Up the rod.

// The bones, in the hierarchy's order.
enum Bones_e : u8 { kBase, kKey, kRod, kWeight, kTip, kPlumb, kFlag };

// Each offset is from the parent bone: the tip rests at 0.12 + 0.85 = 0.97, the plumb at 0.87 and
// the flag at 1.01. The list must keep the order of Bones_e, because the mesh is bound by those
// numbers.
DWResource Bones()
{
    return DWHierarchy("MetronomeBones", {.bones = {{"Base"},
                                                    {"Key", "Base", {0.21f, 0.06f, 0.0f}},
                                                    {"Rod", "Base", {0.0f, kPivot, 0.0f}},
                                                    {"Weight", "Rod", {0.0f, kWeightRest, 0.0f}},
                                                    {"Tip", "Rod", {0.0f, kRodLength, 0.0f}},
                                                    {"Plumb", "Tip", {0.0f, -0.1f, 0.0f}},
                                                    {"Flag", "Tip", {0.0f, 0.04f, 0.0f}}}});
}

/// Each part in its bone's rest place, painted and bound to the bone.
DWMesh Part(DWMesh mesh, const BUVector3& vAt, u32 uiColor, Bones_e eBone)
{
    return std::move(mesh.Move(vAt).Paint(uiColor).BindToBone(eBone));
}

// Places here are measured from the foot, not from a parent bone, so they repeat the sums of the
// hierarchy's offsets. A bone moved there but not here would turn its part about the wrong point.
DWResource Body()
{
    constexpr u32 kWood = 0x5A3520FF, kBrass = 0xD8B040FF, kIron = 0x303438FF;
    const float fTip = kPivot + kRodLength;
    DWMesh mesh = Part(DWMesh::Box({0.2f, 0.06f, 0.14f}), {0, 0.06f, 0}, kWood, kBase);
    mesh.Append(Part(DWMesh::Box({0.02f, 0.05f, 0.012f}), {0.23f, 0.06f, 0}, kBrass, kKey));
    // Half the rod's length is both the box's half height and its rise above the pivot, so it
    // spans 0.12 to 0.97, from pivot to tip.
    mesh.Append(Part(DWMesh::Box({0.015f, 0.5f * kRodLength, 0.015f}),
                     {0, kPivot + 0.5f * kRodLength, 0}, kBrass, kRod));
    mesh.Append(
        Part(DWMesh::Box({0.07f, 0.05f, 0.035f}), {0, kPivot + kWeightRest, 0}, kIron, kWeight));
    mesh.Append(Part(DWMesh::Sphere(0.03f, 8), {0, fTip, 0}, kBrass, kTip));
    mesh.Append(Part(DWMesh::Sphere(0.025f, 8), {0, fTip - 0.1f, 0}, kIron, kPlumb));
    // Set 0.06 to the side, its own half width, so its inner edge lies on the bone and its outer
    // edge at 0.12, where the bell's offset also points.
    mesh.Append(
        Part(DWMesh::Box({0.06f, 0.025f, 0.004f}), {0.06f, fTip + 0.04f, 0}, 0xC02828FF, kFlag));
    // The parts differ in colour and bone only, and the layout carries both per vertex, so one
    // primitive and one material serve them all.
    DWGeomPrim prim{.mesh = mesh, .layout = {.bColors = true, .eSkinning = kDWSkinning_Weights}};
    return DWGeometry(
        "Metronome", {.lods = {{.prims = {prim}}}, .materials = {VertexColoured("MetronomeWood")}});
}

} // namespace

void AddMetronome(DWPackage& package)
{
    package.Add(Bones()).Add(Body());
    // Gold at the tip, fading to clear in a second.
    package.Add(DWMotionTrail("MetronomeSweep", FadingTrail(1.0f, {{{1.0f, 0.9f, 0.5f, 0.9f},
                                                                    {1.0f, 0.75f, 0.3f, 0.6f},
                                                                    {0.9f, 0.5f, 0.2f, 0.3f},
                                                                    {0.8f, 0.4f, 0.1f, 0.0f}}})));
    // A little bell that the logic hangs from the flag, a hand's width out along it.
    package.Add(
        DWGeometry("MetronomeBell", DWMesh::Sphere(0.035f, 10),
                   {"MetronomeBell", DWMaterial::Lit("MetronomeBell", 0xF0C850FF).Chunk()}));
    package.Add(
        DWGameObj{.name = "MetronomeBell", .local = BUMatrix::Translation({0.12f, 0, 0})}.Resource(
            DW3dObj{.geometry = "MetronomeBell"}));
    package.Add(DWLogicCode("Metronome"));
    // The trail follows the bone named "Tip", so renaming that bone means changing it here too.
    const DWMotionTrailRecord sweep{.name = "MetronomeTip",
                                    .look = "MetronomeSweep",
                                    .points = {{.bone = "Tip"}},
                                    .fWidth = 0.08f};
    package.Add(DWGameObj{.name = "Metronome",
                          .local = BUMatrix::Translation(kPlace),
                          .logics = {{"Metronome"}},
                          .chunks = {DWMotionTrailChunk(sweep), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Metronome", .hierarchy = "MetronomeBones"}));
}
