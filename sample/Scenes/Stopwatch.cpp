/*
 * Builds a watch from three painted meshes, each added to the package as a geometry and as an
 * object that draws it by name. The post stands in world space, while the face gets a matrix that
 * turns it to the camera's position. The hand is a child of the face, so it inherits that turn,
 * and it carries the logic and its parameters.
 */
#include "Scenes/Stopwatch.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWParamBlock.h"
#include "Scenes/Stage.h"

namespace {

constexpr BUVector3 kFoot = {-2.2f, 0.0f, 5.6f};
// Used here just to turn the face; changing it moves no camera, so it has to agree with the view
// that the scene sets.
constexpr BUVector3 kEye = {6.5f, 5.0f, -13.0f}; ///< The scene camera's.
constexpr float kFaceHeight = 1.25f;             ///< Of the face's middle above the floor.
// Of the cream disc; the case is 0.04 wider. The post's height comes from it too: 1.25 - 0.36 =
// 0.89, which ends inside the case, whose lowest point is at 0.85.
constexpr float kFaceRadius = 0.36f;

// The materials take their colour from the vertices, so the layout has to carry what Paint sets.
constexpr DWVertexLayout kPainted = {.bColors = true};
constexpr u32 kCream = 0xEEE6CFFF, kBrass = 0x9A7432FF, kInk = 0x1C1A18FF;

/// The watch's own space: y towards the camera, level, and x to the right as the camera sees it.
BUMatrix Facing(const BUVector3& vMiddle)
{
    // Dropping the height difference keeps the watch upright. The eye must not be straight above
    // the middle, or there is no direction left to normalise.
    const BUVector3 vToEye = Normalized(BUVector3(kEye.x - vMiddle.x, 0.0f, kEye.z - vMiddle.z));
    const BUVector3 vRight = Normalized(Cross(kvAxisY, -vToEye));
    // The third axis comes out as world up: with the eye towards -z, right is +x and the cross
    // product is +y. So the mesh's +z is the top of the dial.
    return {vRight, vToEye, Cross(vRight, vToEye), vMiddle};
}

/// A cream face in a brass case, with twelve marks, its axis along y.
DWMesh Face()
{
    DWMesh face = DWMesh::Cylinder(kFaceRadius + 0.04f, 0.03f, 32).Paint(kBrass);
    // Spans 0.025 to 0.035 along y, so it stands 0.005 proud of the brass and the two surfaces
    // don't coincide.
    face.Append(DWMesh::Cylinder(kFaceRadius, 0.005f, 32).Move({0, 0.03f, 0}).Paint(kCream));
    // The winder on top.
    face.Append(DWMesh::Cylinder(0.045f, 0.03f, 12)
                    .Transform(BUMatrix::Rotation(kvAxisX, 0.5f * kfPi))
                    .Move({0, 0, kFaceRadius + 0.07f})
                    .Paint(kBrass));
    for (u32 i = 0; i < 12; ++i) {
        const float fAngle = 2.0f * kfPi * static_cast<float>(i) / 12.0f;
        // Half lengths: every third mark runs from 0.23 to 0.33 from the centre, the others from
        // 0.28, so the outer ends line up.
        const float fLong = i % 3 == 0 ? 0.05f : 0.025f;
        // The move comes before the rotation, so that each mark swings round the dial's centre and
        // stays radial.
        face.Append(DWMesh::Box({0.008f, 0.004f, fLong})
                        .Move({0, 0.036f, kFaceRadius - 0.03f - fLong})
                        .Transform(BUMatrix::Rotation(kvAxisY, fAngle))
                        .Paint(kInk));
    }
    return face;
}

} // namespace

void AddStopwatch(DWPackage& package)
{
    package.Add(DWGeometry("StopwatchPost",
                           DWMesh::Cylinder(0.035f, 0.5f * (kFaceHeight - kFaceRadius), 12)
                               .Move({0, 0.5f * (kFaceHeight - kFaceRadius), 0})
                               .Append(DWMesh::Cylinder(0.2f, 0.03f, 20).Move({0, 0.03f, 0}))
                               .Paint(kBrass),
                           VertexColoured("StopwatchBrass"), kPainted));
    package.Add(DWGameObj{.name = "StopwatchPost", .local = BUMatrix::Translation(kFoot)}.Resource(
        DW3dObj{.geometry = "StopwatchPost"}));

    const BUMatrix face = Facing(kFoot + BUVector3(0, kFaceHeight, 0));
    package.Add(DWGeometry("StopwatchFace", Face(), VertexColoured("StopwatchFace"), kPainted));
    package.Add(
        DWGameObj{.name = "StopwatchFace", .local = face, .chunks = {CastsShadow()}}.Resource(
            DW3dObj{.geometry = "StopwatchFace"}));

    // The hand turns about the object's origin, in its x-z plane, pointing along +z at first.
    package.Add(DWGeometry("StopwatchHand",
                           DWMesh::Box({0.012f, 0.006f, 0.15f})
                               .Move({0, 0, 0.12f})
                               .Append(DWMesh::Cylinder(0.025f, 0.008f, 12))
                               .Paint(kInk),
                           VertexColoured("StopwatchHand"), kPainted));
    // The hand's offset is in the face's space: 0.045 towards the camera puts its underside at
    // 0.039, above the cream's 0.035.
    DWParamBlock args{.uiCRC = DWNameCRC("Stopwatch")};
    args.body.F32(10.0f);
    package.Add(DWLogicCode("Stopwatch"));
    package.Add(DWGameObj{.name = "Stopwatch",
                          .local = BUMatrix::Translation({0, 0.045f, 0}),
                          .parent = "StopwatchFace",
                          .logics = {{"Stopwatch", args}}}
                    .Resource(DW3dObj{.geometry = "StopwatchHand"}));
}
