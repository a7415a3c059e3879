#include "Scenes/Courtyard.h"

#include "DiscWriter/DWCollisionMap.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/GameObj/GOLight.h"
#include "Scenes/Almanac.h"
#include "Scenes/Art.h"
#include "Scenes/ChalkMark.h"
#include "Scenes/Contraptions.h"
#include "Scenes/Figure.h"
#include "Scenes/Fountain.h"
#include "Scenes/Garden.h"
#include "Scenes/GardenScene.h"
#include "Scenes/Grass.h"
#include "Scenes/Hud.h"
#include "Scenes/Lantern.h"
#include "Scenes/Playthings.h"
#include "Scenes/Pool.h"
#include "Scenes/Ribbons.h"
#include "Scenes/SampleDisc.h"
#include "Scenes/Sounds.h"
#include "Scenes/Stage.h"

namespace {

constexpr float kHalfYard = 16.0f;
constexpr float kWallHeight = 5.0f;
constexpr float kColonnade = 13.0f; ///< From the middle of the yard.
constexpr float kColumnHeight = 4.0f;
constexpr float kHalfGate = 2.0f;

/// Towards the afternoon sun.
constexpr BUVector3 kToSun = {-0.496f, 0.744f, -0.447f};

constexpr DWVertexLayout kPainted = {.bColors = true};

/// Paints the light onto the vertices of what never moves.
DWSceneryMesh Sunlit(DWMesh mesh, const std::string& material)
{
    for (DWVertex& vertex : mesh.vertices) {
        const BUVector3 vSky = kSkylight * (1.0f + 0.2f * vertex.vNormal.y);
        const BUVector3 vSun = kSunlight * BUMax(Dot(vertex.vNormal, kToSun), 0.0f);
        vertex.uiColor = OpaqueRGBA(vSky + vSun);
    }
    return {std::move(mesh), material, kPainted};
}

DWChunk Painted(const std::string& texture)
{
    return LightPaintedMaterial(texture + "Painted", texture);
}

/// A box whose texture repeats every four units, whatever its size.
DWMesh Block(const BUVector3& vCentre, const BUVector3& vHalfSize)
{
    DWMesh mesh = DWMesh::Box(vHalfSize).Move(vCentre);
    for (DWVertex& vertex : mesh.vertices) {
        const BUVector3 v = vertex.vPosition * 0.25f;
        const BUVector3 vFacing = Abs(vertex.vNormal);
        vertex.uv[0] = {vFacing.x > 0.5f ? v.z : v.x, vFacing.y > 0.5f ? v.z : -v.y};
    }
    return mesh;
}

DWSceneryMesh Sky()
{
    DWMesh sky = DWMesh::Sphere(200.0f, 32).TurnInsideOut();
    for (DWVertex& vertex : sky.vertices) {
        const float fHeight = BUSaturate(vertex.vPosition.y / 90.0f);
        vertex.uiColor =
            OpaqueRGBA(Lerp(BUVector3(0.84f, 0.9f, 0.96f), BUVector3(0.3f, 0.54f, 0.9f), fHeight));
    }
    return {sky, "Sky", kPainted};
}

/// One side of the yard: a wall with a gate, and the beam of the colonnade before it.
void AddSide(DWScenery& scenery, const BUMatrix& turn)
{
    constexpr float kHalfWing = 0.5f * (kHalfYard - kHalfGate);
    constexpr float kHalfHeight = 0.5f * kWallHeight;

    DWMesh wall = Block({0, kWallHeight - 0.6f, kHalfYard}, {kHalfGate, 0.6f, 0.4f});
    for (const float fSide : {-1.0f, 1.0f})
        wall.Append(Block({fSide * (kHalfGate + kHalfWing), kHalfHeight, kHalfYard},
                          {kHalfWing, kHalfHeight, 0.4f}));
    scenery.meshes.push_back(Sunlit(wall.Transform(turn), "Bricks"));

    DWMesh beams = Block({0.55f, kWallHeight + 0.15f, kHalfYard}, {kHalfYard, 0.15f, 0.55f});
    beams.Append(Block({0.45f, kColumnHeight + 0.25f, kColonnade}, {kColonnade, 0.25f, 0.45f}));
    scenery.meshes.push_back(Sunlit(beams.Transform(turn), "Marble"));
}

DWSceneryObject Column()
{
    DWMesh column = DWMesh::Cylinder(0.3f, 0.5f * kColumnHeight).Move({0, 0.5f * kColumnHeight, 0});
    for (const float fHeight : {0.12f, kColumnHeight - 0.12f})
        column.Append(Block({0, fHeight, 0}, {0.44f, 0.12f, 0.44f}));
    return {{{{Sunlit(column, "Marble")}}}};
}

/// A clipped tree in a brick planter, with fewer facets from afar.
DWSceneryObject Tree()
{
    const auto Level = [](u32 uiSegments, float fDistance) {
        DWMesh crown = DWMesh::Sphere(1.1f, uiSegments).Move({0, 2.4f, 0});
        crown.Append(DWMesh::Sphere(0.65f, uiSegments).Move({0, 3.7f, 0})).ScaleUVs({3, 2});
        DWMesh base = Block({0, 0.3f, 0}, {0.8f, 0.3f, 0.8f});
        base.Append(DWMesh::Cylinder(0.12f, 0.6f, uiSegments / 2).Move({0, 1.1f, 0}));
        return DWSceneryLOD{{Sunlit(crown, "Leaves"), Sunlit(base, "Bricks")}, fDistance};
    };
    return {{Level(20, 20.0f), Level(12, kfDWAnyDistance)}};
}

DWSceneryMesh Monument()
{
    DWMesh mesh = DWMesh::Sphere(0.7f, 24).Move({0, 2.9f, 0});
    mesh.Append(Block({0, 1.4f, 0}, {0.45f, 0.85f, 0.45f}));
    for (const float fStep : {0.0f, 1.0f, 2.0f})
        mesh.Append(
            DWMesh::Cylinder(2.6f - 0.6f * fStep, 0.1f, 32).Move({0, 0.1f + 0.2f * fStep, 0}));
    return Sunlit(mesh, "Marble");
}

/// A board on two posts, left of the ball's lane before the crates, high enough for the ball to
/// pass under its edge, and the rectangle in front of it that its text is printed on.
constexpr BUVector3 kSignCentre = {-5.2f, 2.0f, 0.5f};
constexpr BUVector3 kSignHalfSize = {1.4f, 0.7f, 0.06f};
constexpr float kSignMargin = 0.15f;

DWMesh SignBoard()
{
    DWMesh board = Block(kSignCentre, kSignHalfSize);
    for (const float fSide : {-1.0f, 1.0f})
        board.Append(Block({kSignCentre.x + fSide * (kSignHalfSize.x - 0.4f), 0.65f, kSignCentre.z},
                           {0.06f, 0.65f, 0.06f}));
    return board;
}

/// Just in front of the board, facing the camera's side of the yard (-z). Its first texture
/// coordinates are lowest at the top left, where the text begins.
DWSceneryMesh SignText()
{
    const BUVector3 vHalfRight = kvAxisX * (kSignHalfSize.x - kSignMargin);
    const BUVector3 vHalfUp = kvAxisY * (kSignHalfSize.y - kSignMargin);
    const BUVector3 vFront = kSignCentre - kvAxisZ * (kSignHalfSize.z + 0.01f);
    return {.mesh = DWMesh::Quad(vFront, vHalfRight, vHalfUp),
            .material = "SignText",
            .bTransparent = true};
}

DWChunk SignTextMaterial()
{
    DWMaterial text = DWMaterial::Plain("SignText", 0xFFFFFFFF);
    text.uiFlags |= kMaterialFlag_Text3D;
    text.text = "CourtyardSign";
    text.textStyle = "SignText";
    text.textRect = {
        .vSize = {2 * (kSignHalfSize.x - kSignMargin), 2 * (kSignHalfSize.y - kSignMargin)},
        .vRight = kvAxisX,
        .vDown = -kvAxisY};
    return text.Chunk();
}

DWScenery Scenery()
{
    enum Objects_e { kColumn, kTree };
    DWScenery scenery{.objects = {Column(), Tree()}};

    scenery.materials.push_back({"Sky", Painted({})});
    for (const std::string name : {"Flagstones", "Bricks", "Marble", "Leaves"})
        scenery.materials.push_back({name, Painted(name)});
    scenery.materials.push_back({"SignText", SignTextMaterial()});

    scenery.meshes = {
        Sky(),
        Monument(),
        Sunlit(DWMesh::Plane(kHalfYard, kHalfYard, 4, 4).ScaleUVs({8, 8}), "Flagstones"),
        Sunlit(DWMesh::Plane(140, 140, 4, 4).ScaleUVs({60, 60}).Move({0, -0.1f, 0}), "Leaves"),
        Sunlit(SignBoard(), "Marble"),
        SignText(),
    };

    // Instances are only moved, never turned, as the sun is painted on them.
    for (int iSide = 0; iSide < 4; ++iSide) {
        const BUMatrix turn = BUMatrix::Rotation(kvAxisY, 0.5f * kfPi * iSide);
        const auto Place = [&](Objects_e eObject, const BUVector3& vPlace) {
            scenery.instances.push_back(
                {eObject, BUMatrix::Translation(turn.TransformPoint(vPlace))});
        };
        AddSide(scenery, turn);
        Place(kTree, {6.5f, 0, 6.5f});
        for (int i = 0; i < 7; ++i)
            Place(kColumn, {kColonnade * (2.0f * i / 7.0f - 1.0f), 0, kColonnade});
    }
    return scenery;
}

/// What the ball can touch and the camera must see past: the yard's floor and walls, the monument,
/// the lantern, the columns and trees, and beyond the far gate, which alone is
/// open, the garden's lawn and its fence.
DWChunk Collision(const DWScenery& scenery)
{
    std::vector<DWTriangle> triangles;
    const auto AddMesh = [&triangles](DWMesh mesh, const BUMatrix& place) {
        mesh.Transform(place);
        for (size_t i = 0; i < mesh.GetTriangleCount(); ++i)
            triangles.push_back({mesh.GetCorner(i, 0), mesh.GetCorner(i, 1), mesh.GetCorner(i, 2)});
    };
    const auto AddWall = [&](float fAcross, float fAlong, float fHalfAcross, float fHalfAlong) {
        AddMesh(DWMesh::Box({fHalfAcross, kWallHeight, fHalfAlong}),
                BUMatrix::Translation({fAcross, kWallHeight, fAlong}));
    };

    const float fGardenMiddle = 0.5f * (kHalfYard + kGardenFar);
    AddMesh(DWMesh::Plane(kHalfYard, 0.5f * (kHalfYard + kGardenFar)),
            BUMatrix::Translation({0, 0, kFarSide * 0.5f * (kGardenFar - kHalfYard)}));
    for (const float fSide : {-1.0f, 1.0f}) {
        AddWall(fSide * kHalfYard, 0, 0.4f, kHalfYard);
        AddWall(fSide * 0.5f * (kHalfYard + kHalfGate), kFarSide * kHalfYard,
                0.5f * (kHalfYard - kHalfGate), 0.4f);
        AddWall(fSide * kGardenHalfWidth, kFarSide * fGardenMiddle, 0.4f,
                0.5f * (kGardenFar - kHalfYard));
    }
    AddWall(0, -kFarSide * kHalfYard, kHalfYard, 0.4f);
    AddWall(0, kFarSide * kGardenFar, kGardenHalfWidth, 0.4f);

    AddMesh(Monument().mesh, BUMatrix::Identity());
    AddMesh(LanternSolid(), BUMatrix::Identity());
    AddMesh(SignBoard(), BUMatrix::Identity());
    for (const DWSceneryInstance& instance : scenery.instances)
        AddMesh(scenery.objects[instance.uiObject].lods.back().meshes.back().mesh,
                instance.transform);
    return DWCollisionMap().AddTriangles(triangles).Chunk();
}

/// What stays on the yard's keepers: the save slot, and the gate that streams the garden.
void AddKeepers(DWPackage& package)
{
    package.Add(DWLogicCode("SaveSlot"));
    package.Add(DWGameObj{.name = "SaveSlot", .logics = {{"SaveSlot"}}}.Resource());

    // The ball must be clear of the gateway, either way, before the garden comes or goes.
    constexpr float kMargin = 1.2f;
    DWParamBlock args{.uiCRC = DWNameCRC("GardenGate")};
    args.body.U32(kSamplePackage_Garden).F32(kFarSide * kHalfYard).F32(kMargin);
    package.Add(DWLogicCode("GardenGate"));
    package.Add(DWGameObj{.name = "GardenGate", .logics = {{"GardenGate", args}}}.Resource());
}

/// The same light again, for the things that move.
void AddLights(DWPackage& package)
{
    const BUVector3 vRight = Normalized(Cross(kToSun, kvAxisY));
    const BUMatrix facing(vRight, Cross(vRight, kToSun), -kToSun, kvZero);
    package.Add(DWGameObj{.name = "Sun", .local = facing}.Resource(DWLight{
        .uiFlags = kLightFlag_Directional | kLightFlag_Cast3dObjShadow, .vColor = kSunlight}));
    package.Add(DWGameObj{.name = "Skylight"}.Resource(
        DWLight{.uiFlags = kLightFlag_Ambient, .vColor = kSkylight}));
}

} // namespace

void AddCourtyardTextures(DWPackage& package)
{
    package.Add(PaintFlagstones("Flagstones")).Add(PaintBricks("Bricks"));
    package.Add(PaintMarble("Marble")).Add(PaintLeaves("Leaves"));
}

void AddCourtyard(DWPackage& package)
{
    const DWScenery scenery = Scenery();
    package.Add(DWEnvironment("Courtyard",
                              {scenery.Chunk(), Collision(scenery), CourtyardSoundOcclusion()}));
    AddCourtyardSounds(package);
    AddLights(package);
    AddPlaythings(package);
    AddContraptions(package);
    AddFountain(package, {0.0f, 3.6f, 0.0f});
    AddFigure(package);
    // Right of the fountain, clear of its steps and of the door.s swing.
    AddPool(package, {5.1f, 0.0f, 1.4f});
    AddChalkMark(package);
    AddGrass(package);
    AddLantern(package);
    // From the flag's pole to a column of the colonnade, out of the camera's way.
    AddRibbons(package, RopeEnds{{-7.5f, 3.4f, 3.0f}, {-12.7f, 3.8f, 1.86f}});
    AddKeepers(package);
    AddAlmanac(package);
    AddCourtyardSoundObjects(package);
    AddHud(package);
    AddCaption(package, "Courtyard");
    // The voice line and the garden's cutscene are subtitled in the sample's three languages, in
    // the order of the streams file's.
    package.Languages({kLanguage_EnglishUS, kLanguage_FrenchFrance, kLanguage_German});
    AddGardenScene(package);
}
