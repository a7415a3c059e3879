#include "Scenes/Chameleon.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"

namespace {

constexpr BUVector3 kPlace = {-3.0f, 0.0f, -5.0f}; ///< The foot of its plinth.
constexpr float kPlinthHeight = 0.5f;
constexpr float kBodyRadius = 0.4f;
constexpr u32 kAlternative = 0x400; ///< A material's extended flag: the logic shows it or not.

/// A stage of constant colour; 0.5 is the colour's full strength.
DWMaterialStage Coloured(const BUVector4& vColor)
{
    return {.uiFlags = kStageFlag_ConstantColor, .vColor = vColor};
}

DWMaterialKey Key(float fTime, const BUVector4& vColor)
{
    return {.fTime = fTime, .vValue = vColor};
}

/// Green at rest; it blushes through yellow to red and back in four and a half seconds, or
/// blanches to a pale grey and back in just over one.
DWMaterial Skin()
{
    const BUVector4 vGreen{0.12f, 0.36f, 0.12f, 1.0f};
    DWMaterial skin{.name = "ChameleonSkin", .stages = {Coloured(vGreen)}};
    skin.animations = {
        {"Blush",
         {{kCMMaterialAnimationType_Color,
           {Key(0.0f, vGreen), Key(1.5f, {0.45f, 0.4f, 0.05f, 1.0f}),
            Key(3.0f, {0.45f, 0.08f, 0.05f, 1.0f}), Key(4.5f, vGreen)}}}},
        {"Pale",
         {{kCMMaterialAnimationType_Color,
           {Key(0.0f, vGreen), Key(0.6f, {0.45f, 0.45f, 0.42f, 1.0f}), Key(1.2f, vGreen)}}}}};
    return skin;
}

/// Its body, spots and eyes in one geometry: the skin, the spots, the open eyes and the lids.
DWResource Body()
{
    DWMesh spots;
    const BUVector3 vSpots[] = {{-0.2f, 0.25f, -0.22f},
                                {0.22f, 0.2f, -0.24f},
                                {-0.3f, -0.05f, -0.25f},
                                {0.05f, 0.34f, -0.18f},
                                {0.3f, -0.1f, -0.24f}};
    for (const BUVector3& vSpot : vSpots)
        spots.Append(DWMesh::Sphere(0.07f, 8).Move(Normalized(vSpot) * (kBodyRadius - 0.02f)));
    DWMesh eyes;
    for (const float fSide : {-1.0f, 1.0f})
        eyes.Append(DWMesh::Sphere(0.075f, 10).Move({fSide * 0.16f, 0.12f, -0.34f}));

    DWMaterial spotted{.name = "ChameleonSpots",
                       .stages = {Coloured({0.28f, 0.1f, 0.3f, 1.0f})},
                       .uiEXFlags = kAlternative};
    const DWGeomLOD lod{.prims = {{.mesh = DWMesh::Sphere(kBodyRadius, 24), .materials = {0}},
                                  {.mesh = spots, .materials = {1}},
                                  {.mesh = eyes, .materials = {2}}}};
    const DWMaterial skin = Skin();
    return DWGeometry(
        "ChameleonBody",
        {.lods = {lod},
         .materials = {{skin.name, skin.Chunk()},
                       {spotted.name, spotted.Chunk()},
                       {"ChameleonEye", DWMaterial::Plain("ChameleonEye", 0x101418FF).Chunk()},
                       {"ChameleonLid", DWMaterial::Lit("ChameleonLid", 0x3C8A3CFF).Chunk()}}});
}

/// A striped tail that curls out to the left, its stripes running along it once in 1.6 s.
DWResource Tail()
{
    DWMaterial tail{.name = "ChameleonTail", .stages = {{.texture = "Stripes"}}};
    tail.animations = {{"Ripple",
                        {{kCMMaterialAnimationType_UV,
                          {{.fTime = 0, .uiHoldFlags = kMaterialKey_HasTranslation},
                           {.fTime = 1.6f,
                            .vTranslation = {0, 1},
                            .uiHoldFlags = kMaterialKey_HasTranslation}}}}}};
    const DWMesh mesh = DWMesh::Cylinder(0.09f, 0.28f, 12)
                            .Transform(BUMatrix::Rotation(kvAxisZ, 1.2f))
                            .Move({-0.55f, -0.12f, 0.05f});
    return DWGeometry("ChameleonTail", mesh, {tail.name, tail.Chunk()});
}

} // namespace

void AddChameleon(DWPackage& package)
{
    package.Add(Body()).Add(Tail());
    package.Add(DWLogicCode("Chameleon"));
    package.Add(DWGameObj{.name = "ChameleonPlinth",
                          .local = BUMatrix::Translation(kPlace + kvAxisY * (0.5f * kPlinthHeight))}
                    .Resource(DW3dObj{.geometry = "Plinth"}));
    package.Add(
        DWGameObj{.name = "Chameleon",
                  .local = BUMatrix::Translation(kPlace + kvAxisY * (kPlinthHeight + kBodyRadius)),
                  .logics = {{"Chameleon"}}}
            .Resource(DW3dObj{.geometry = "ChameleonBody", .auxGeometries = {"ChameleonTail"}}));
}
