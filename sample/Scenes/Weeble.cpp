/*
 * Builds a toy from a sphere and a box, once as a single drawn mesh and once as two collision
 * shapes with their own masses, then adds a game object that carries the body and refers to its
 * model and logic by name.
 */
#include "Scenes/Weeble.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWParamBlock.h"
#include "Scenes/Art.h"
#include "Scenes/Stage.h"

#include <array>

void AddWeeble(DWPackage& package)
{
    constexpr float kBelly = 0.4f;
    constexpr BUVector3 kHat = {0.14f, 0.16f, 0.14f}; ///< Half sizes.
    // 0.4 + 0.16 - 0.04 = 0.52, so the hat spans 0.36 to 0.68 and overlaps the belly's top at 0.4.
    constexpr float kHatY = kBelly + kHat.y - 0.04f;  ///< Sunk a little into the belly.
    // The origin is the belly's centre, so a height of one radius puts its lowest point at y = 0.
    constexpr BUVector3 kPlace = {1.8f, kBelly, -8.8f};

    DWMesh toy = DWMesh::Sphere(kBelly, 24);
    toy.Append(DWMesh::Box(kHat).Move({0, kHatY, 0}));
    AddModel(package, PaintStripes("Weeble"), toy);

    // The hat is a hull of the box's corners, so that it tips on its edges as a box would.
    std::array<BUVector3, 8> corners;
    // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives (+x, -y, +z).
    for (u32 i = 0; i < corners.size(); ++i)
        corners[i] = {(i & 1) ? kHat.x : -kHat.x, (i & 2) ? kHat.y : -kHat.y,
                      (i & 4) ? kHat.z : -kHat.z};
    // The hat's pose must match the mesh's offset, or the drawn hat and the colliding one part.
    const DWBody body{.prims = {{.shape = DWShape::Sphere(kBelly), .fMass = 6.0f, .name = "Belly"},
                                {.shape = DWShape::Hull(corners),
                                 .fMass = 1.5f,
                                 .pose = BUMatrix::Translation({0, kHatY, 0}),
                                 .name = "Hat"}}};

    DWParamBlock args{.uiCRC = DWNameCRC("Weeble")};
    args.body.F32(kBelly);
    package.Add(DWLogicCode("Weeble"));
    package.Add(DWGameObj{.name = "Weeble",
                          .local = BUMatrix::Translation(kPlace),
                          .logics = {{"Weeble", args}},
                          .chunks = {body.Chunk(), CastsShadow()}}
                    .Resource(DW3dObj{.geometry = "Weeble"}));
}
