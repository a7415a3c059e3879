/*
 * Makes what the scenes share: sky, floor, collision, lights, camera, and helpers for blocks,
 * models and shadows. Light on the scenery is worked out here and stored in vertex colours, whose
 * materials then take no lighting; the light objects use the same sun and sky colours, so that
 * models match their surroundings. The one piece of shared state is the shadow size, which
 * SmallerShadowTextures changes for as long as it lives and CastsShadow reads.
 */
#include "Scenes/Stage.h"

#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOLight.h"

namespace {

// Points from the ground to the sun. The dot products below use it as it is, so it has to keep a
// length of about 1.
constexpr BUVector3 kToSun = {-0.45f, 0.76f, -0.47f};
constexpr DWVertexLayout kPainted = {.bColors = true};
constexpr u32 kGrainSize = 64;

// A sphere seen from within, hence turned inside out. Its radius of 200 stays inside the camera's
// far plane of 400.
DWSceneryMesh Sky()
{
    DWMesh sky = DWMesh::Sphere(200.0f, 32).TurnInsideOut();
    for (DWVertex& vertex : sky.vertices) {
        // Pale at the horizon and below it, full blue from a height of 90 up; at 45 the two are
        // mixed evenly.
        const float fHeight = BUSaturate(vertex.vPosition.y / 90.0f);
        vertex.uiColor = OpaqueRGBA(
            Lerp(BUVector3(0.86f, 0.9f, 0.95f), BUVector3(0.32f, 0.52f, 0.86f), fHeight));
    }
    return {sky, "StageSky", kPainted};
}

/// The floor fades towards its edges, so that it meets the sky softly.
DWSceneryMesh Floor(float fHalfSize)
{
    // The shade is stored per vertex, so the floor needs the 16 by 16 grid to show it. Scaling the
    // UVs by the size keeps the texture equally large on any floor.
    DWMesh mesh = DWMesh::Plane(fHalfSize, fHalfSize, 16, 16).ScaleUVs({fHalfSize, fHalfSize});
    const float fSun = BUMax(Dot(kvAxisY, kToSun), 0.0f);
    for (DWVertex& vertex : mesh.vertices) {
        // The larger of the two distances makes the fade follow the square outline: 0 in the
        // middle, 1 on each edge.
        const float fEdge = BUMax(BUAbs(vertex.vPosition.x), BUAbs(vertex.vPosition.z)) / fHalfSize;
        // Full brightness out to halfway, then down to 0.65 at the edge; three quarters of the way
        // out it is 0.825.
        const float fShade = 1.0f - 0.35f * BUSaturate(2.0f * fEdge - 1.0f);
        vertex.uiColor = OpaqueRGBA((kSkylight * 1.2f + kSunlight * fSun) * fShade);
    }
    return {mesh, "StageFloor", kPainted};
}

// The same extent as the visible floor, but without its grid, as a flat plane needs no more
// triangles.
DWChunk Collision(float fHalfSize)
{
    const DWMesh floor = DWMesh::Plane(fHalfSize, fHalfSize);
    std::vector<DWTriangle> triangles;
    for (size_t i = 0; i < floor.GetTriangleCount(); ++i)
        triangles.push_back({floor.GetCorner(i, 0), floor.GetCorner(i, 1), floor.GetCorner(i, 2)});
    return DWCollisionMap().AddTriangles(triangles).Chunk();
}

void AddLights(DWPackage& package)
{
    // Builds the light's axes with the third pointing away from the sun, the way its light
    // travels. The cross product needs a sun that isn't straight overhead, or it would be zero.
    const BUVector3 vRight = Normalized(Cross(kToSun, kvAxisY));
    const BUMatrix facing(vRight, Cross(vRight, kToSun), -kToSun, kvZero);
    package.Add(DWGameObj{.name = "Sun", .local = facing}.Resource(DWLight{
        .uiFlags = kLightFlag_Directional | kLightFlag_Cast3dObjShadow, .vColor = kSunlight}));
    package.Add(DWGameObj{.name = "Skylight"}.Resource(DWLight{
        .uiFlags = kLightFlag_Ambient, .uiObjEffectMask = kStageSkyLightBit, .vColor = kSkylight}));
}

/// Speckles of grey about the middle, for the film's grain.
DWResource PaintGrain()
{
    GXImage image{kGrainSize, kGrainSize, {}};
    u32 uiBits = 0x2545F491u;
    for (u32 i = 0; i < kGrainSize * kGrainSize; ++i) {
        // A xorshift step. From a seed other than zero it never reaches zero, where it would
        // stick, and the fixed seed paints the same grain each time.
        uiBits ^= uiBits << 13, uiBits ^= uiBits >> 17, uiBits ^= uiBits << 5;
        // The top eight bits, cut to 0 to 63, give greys from 96 to 159.
        const u8 uiGrey = static_cast<u8>(96 + (uiBits >> 24) % 64);
        image.pixels.push_back({uiGrey, uiGrey, uiGrey, 255});
    }
    return DWTexture("FilmGrain", image, {DWTextureFormat::RGB565, 1});
}

} // namespace

void AddStage(DWPackage& package, const std::string& name, const std::string& floor,
              float fHalfSize, std::vector<DWChunk> components, std::vector<DWSceneryMesh> extras)
{
    DWScenery scenery;
    // A hazy camera fades the far floor into the sky, which stays as it is.
    scenery.materials = {{"StageSky", LightPaintedMaterial("StageSky", {}, kMaterialFlag_NoFog)},
                         {"StageFloor", LightPaintedMaterial("StageFloor", floor)}};
    scenery.meshes = {Sky(), Floor(fHalfSize)};
    // Extra meshes have to use one of the two materials above, as StageBlock does with
    // "StageFloor".
    scenery.meshes.insert(scenery.meshes.end(), extras.begin(), extras.end());
    // Scenery and collision go ahead of the caller's own components.
    components.insert(components.begin(), {scenery.Chunk(), Collision(fHalfSize)});
    package.Add(DWEnvironment(name, std::move(components)));
    AddLights(package);
}

DWSceneryMesh StageBlock(const BUVector3& vCentre, const BUVector3& vHalfSize, bool bInked)
{
    DWMesh mesh = DWMesh::Box(vHalfSize).Move(vCentre);
    const float fSun = BUMax(Dot(kvAxisY, kToSun), 0.0f);
    for (DWVertex& vertex : mesh.vertices) {
        // Half the sun's light on level ground, about 0.38, is added to every face, so sides
        // turned away from the sun aren't left with skylight alone. The top gets 0.76 + 0.38 =
        // 1.14.
        const float fLit = BUMax(Dot(vertex.vNormal, kToSun), 0.0f) + 0.5f * fSun;
        vertex.uiColor = OpaqueRGBA(kSkylight + kSunlight * fLit);
    }

    // A strip runs through the first vertex at each of its corners.
    const auto corner = [&](float fX, float fY, float fZ) {
        const BUVector3 v =
            vCentre + BUVector3(fX * vHalfSize.x, fY * vHalfSize.y, fZ * vHalfSize.z);
        u16 i = 0;
        // The search ends only on a match, so the arguments have to be -1 or 1, which give a true
        // corner of the box.
        while (Distance(mesh.vertices[i].vPosition, v) > 1e-4f)
            ++i;
        return i;
    };
    DWSceneryMesh plinth = {mesh, "StageFloor", kPainted};
    if (!bInked)
        return plinth;
    // The first corner comes again at the end to close the rim. The uprights follow; the edges on
    // the ground get no line.
    plinth.edgeLines = {{corner(-1, 1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(-1, 1, 1),
                         corner(-1, 1, -1)}};
    for (const float fX : {-1.0f, 1.0f}) {
        for (const float fZ : {-1.0f, 1.0f})
            plinth.edgeLines.push_back({corner(fX, -1, fZ), corner(fX, 1, fZ)});
    }
    return plinth;
}

void AddSceneCamera(DWPackage& package, const SceneView& view)
{
    if (view.uiLooks & kSceneLook_FilmGrain)
        package.Add(PaintGrain());
    // The logic's arguments in order: eye, point looked at, then the look flags.
    DWParamBlock args{.uiCRC = DWNameCRC("View")};
    for (const BUVector3& v : {view.vEye, view.vAt})
        args.body.F32(v.x).F32(v.y).F32(v.z);
    args.body.U32(view.uiLooks);
    package.Add(DWLogicCode("SceneCamera"));
    package.Add(DWGameObj{.name = "Camera", .logics = {{"SceneCamera", args}}}.Resource(
        DWCamera{.fNear = 0.3f, .fFar = 400.0f}));
}

// The texture's name also becomes that of the material and the geometry, so objects refer to the
// model by it.
void AddModel(DWPackage& package, const DWResource& texture, const DWMesh& mesh)
{
    const DWMaterial material{.name = texture.name, .stages = {{.texture = texture.name}}};
    package.Add(texture).Add(DWGeometry(texture.name, mesh, {texture.name, material.Chunk()}));
}

DWChunk LightPaintedMaterial(const std::string& name, const std::string& texture,
                             CMMaterialFlags_e uiFlags)
{
    // Lighting is off because the vertex colours already hold it; lit again, the surface would be
    // too bright. The caller's flags are added to these.
    return DWMaterial{.name = name,
                      .stages = {{.texture = texture, .uiFlags = kStageFlag_VertexColor}},
                      .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting |
                                 kMaterialFlag_TakesDecals | uiFlags}
        .Chunk();
}

u32 OpaqueRGBA(const BUVector3& vColor)
{
    return BUVector4(vColor, 1.0f).ToRGBA();
}

DWGeomMaterial VertexColoured(const std::string& name)
{
    const DWMaterial material = {.name = name, .stages = {{.uiFlags = kStageFlag_VertexColor}}};
    return {name, material.Chunk()};
}

namespace {

// How many of the first shadow texture sizes CastsShadow rules out. It has to stay within the
// entries of pfTexLOD.
u32 suiShadowSizesDown = 0;

} // namespace

// Reads the current setting when called, so a chunk made earlier keeps the sizes it was given.
DWChunk CastsShadow()
{
    // Drawn from the silhouette, softened once.
    DW3dObjShadow shadow = {.uiFlags = k3dObjShadowFlag_Casts | k3dObjShadowFlag_Rendered |
                                       k3dObjShadowFlag_OrientLight |
                                       GO3dObjShadowFlags_e(1u << k3dObjShadowBlurShift)};
    // A size whose distance is 0 is left only to a caster at the camera itself.
    for (u32 i = 0; i < suiShadowSizesDown; ++i)
        shadow.pfTexLOD[i] = 0.0f;
    return shadow.Chunk();
}

// Remembers the setting it replaces, so that these can be nested; the destructor puts it back.
SmallerShadowTextures::SmallerShadowTextures(u32 uiSizesDown) : muiPrevious(suiShadowSizesDown)
{
    suiShadowSizesDown = uiSizesDown;
}

SmallerShadowTextures::~SmallerShadowTextures()
{
    suiShadowSizesDown = muiPrevious;
}
