// Light grids, probe sets and reflection planes.

#include "API/APILight.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWLightGrid.h"
#include "DiscWriter/DWProbeSet.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRReflectionMgr.h"
#include "Engine/Graphics/GRReflectionPlane.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/GX/GX.h"
#include "Support/MathMatchers.h"
#include "TestScenery.h"

namespace {

constexpr u32 kAllCameras = 0xF;
// Patches below count from the start of a chunk's data, so this is added to reach the place in the
// chunk's bytes.
constexpr u32 kHeader = DWChunk::kHeaderSize;

/// An environment with that component, and with a sphere of radius 1 that is not drawn by itself.
class BakedPlace : public TestPicture {
public:
    // Switches off the scenery's only material, so that the sphere appears in the picture just
    // where DrawSphere puts it. The frames that follow run with the material already off.
    explicit BakedPlace(const DWChunk& component) : TestPicture(MakeDisc(component))
    {
        EXPECT_TRUE(LoadPackage(kLevel));
        gpAPIEnvironment->MaterialSetEnable(kPlace, 0, false);
        RunFrames(2);
    }

    /// In white, lit by the grids alone, into the frame that was drawn last.
    void DrawSphere(const BUMatrix& world)
    {
        // The frame is finished by now, so the camera has to be set up again before anything is
        // drawn over it.
        RenderCamOf(Camera()).SetupCam();
        GRLightApplicationRunTimeParams lighting{.uiFlags = kLightApply_Unlit};
        gpLightsMgr->ApplySelectedLights(lighting);
        gpRSMgrPtr->SetWorldMatrix(world, true);

        GRMaterialRunTimeParams params{.pMatWorld = &world, .uiNbStages = 1};
        // The parameters keep a pointer to this array, so it has to stay in scope until the
        // material has ended. Fetch fills it in with the place in the texture, before Begin reads
        // it.
        float fTile[2];
        params.pfLGTranslation = fTile;
        params.pLightGridTex = gpLightGridsMgr->Fetch(world.Trans(), kAllCameras, fTile);
        // The scenery consists of one mesh with one material, so index 0 finds both.
        GRMaterial& material = *TestScenery::Octree().GetMaterial(0);
        const GROctreePrim& prim = TestScenery::Octree().mpPrims[0];
        material.Begin(params);
        SetupVertexBuffer({.iVertexFormat = prim.iVertexFormat, .pBuffer = prim.pVertexBuffer});
        gpRSMgrPtr->CallDisplayList(prim.displayList.data(), prim.displayList.size());
        material.End(params);
    }

private:
    // Puts the component under test beside the scenery in one environment, so both load and unload
    // together.
    static DWDisc MakeDisc(const DWChunk& component)
    {
        DWScenery scenery;
        AddMaterial(scenery, {.name = "Chalk",
                              .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting |
                                         kMaterialFlag_LightGrid});
        scenery.meshes = {{DWMesh::Sphere(1, 32), "Chalk"}};
        DWDisc disc;
        disc.AddPackage({kLevel, "Level"})
            .Add(DWEnvironment("Place", {scenery.Chunk(), component}));
        return disc;
    }
};

// Takes the same two steps for a good and a corrupt chunk: the header first, and the contents only
// if that could be read. False means that either step refused.
template <class T>
bool LoadInto(T& target, const DWBytes& bytes)
{
    BUMemStream stream(bytes);
    LDChunk chunk;
    return chunk.Read(stream) && target.Load(chunk, stream);
}

/// One cell, one node, one tetrahedron and two probes without baked data.
DWChunk ProbeSet(u32 uiRoot = 0, u16 uiProbes = 2)
{
    DWBytes out;
    out.Zeros(44).U16(1).U16(uiProbes).U16(1).U16(1).U16(1).U16(1).U16(0).U16(0).U16(1).Zeros(130);
    out.U32(uiRoot).Zeros(12).U16(0).U16(1).U16(0).U16(1).Zeros(36);
    out.Zeros(12).F32(1).F32(2).F32(3).Zeros(4);
    return DWChunk(kCMChunkType_ProbeSet_Data, out);
}

} // namespace

TEST(LightGrid, BlendsBetweenCellCentresInEveryEncoding)
{
    const TestEngine engine;
    // Linear in all three axes, so blending between cell centres gives the exact value and only
    // the encoding adds an error. At the far corner it is 240 / 256, which stays below 1.
    const auto slope = [](const BUVector3& v) { return (v.x + 2 * v.y + 3 * v.z) / 256; };
    for (u32 uiCompression = 0; uiCompression < kCMLightGridCompression_Count; ++uiCompression) {
        // Too large for one block, in any encoding.
        const DWLightGrid source = {
            "Slope",
            kvZero,
            BUVector3(40),
            [&](const BUVector3& v) {
                return DWLightCube{kvZero, kvZero, kvZero, BUVector3(slope(v))};
            },
            {40, 40, 40},
            2,
            kCMLightGridFlag_Enabled,
            uiCompression};
        GRLightGrid grid;
        ASSERT_TRUE(LoadInto(grid, source.Chunk().Bytes()));

        // Just above the step between two neighbouring codes: 1 / 31 is 0.0323 for five bits, and
        // 1 / 255 is 0.0039 for eight.
        const float fStep = uiCompression == kCMLightGridCompression_RGB565 ? 0.033f : 0.004f;
        // The cells are 1 wide, so their centres run from 0.5 to 39.5. A place on the rim, as 0 or
        // 40, takes the value of the outermost centre, since there is nothing beyond to blend
        // with.
        const std::pair<BUVector3, BUVector3> cases[] = {{{3.2f, 35.9f, 7.5f}, {3.2f, 35.9f, 7.5f}},
                                                         {{0, 40, 20.1f}, {0.5f, 39.5f, 20.1f}}};
        BUVector3 vFaces[kGRCubeFaceCount];
        for (const auto& [vPlace, vSameAs] : cases) {
            ASSERT_TRUE(grid.GetCubeLighting(vPlace, vFaces));
            // The writer's 2 after the number of cells scales the light. The first place gives
            // (3.2 + 71.8 + 22.5) / 256 = 0.381, which comes out as 0.762. Only the fourth face
            // was given light, so its neighbour must stay black.
            EXPECT_THAT(vFaces[3], IsNear(BUVector3(2 * slope(vSameAs)), 1.8f * fStep))
                << uiCompression;
            EXPECT_EQ(vFaces[2], kvZero);
        }
        // Just past the rim there is no clamping: the grid reports that it has no light to give.
        EXPECT_FALSE(grid.GetCubeLighting({1, 40.01f, 1}, vFaces));
    }
}

TEST(LightGrid, RefusesWhatIsCorrupt)
{
    const TestEngine engine;
    const DWChunk good =
        DWLightGrid{"Grid", kvZero, BUVector3(1), DWLightGrid::Even(kvAxisX)}.Chunk();
    // Each case spoils one value of a grid that would otherwise load, so a refusal can only be due
    // to that value.
    const DWBytes cases[] = {
        DWChunk(good).Version(4).Bytes(),         good.Bytes().Patch(kHeader, 4u), // The encoding.
        good.Bytes().Patch(kHeader + 84, 0.0f),                                    // The size.
        good.Bytes().Patch(kHeader + 96, 0.0f),   // The number of cells,
        good.Bytes().Patch(kHeader + 100, 2.0f),  // also more than there are.
        good.Bytes().Patch(kHeader + 112, 1000u), // The size of the cells.
    };
    for (const DWBytes& bytes : cases) {
        // A fresh grid for each case, so nothing left by one refused load can affect the next.
        GRLightGrid grid;
        EXPECT_FALSE(LoadInto(grid, bytes)) << &bytes - cases;
    }
}

TEST(LightGrid, GridsAddUpAndFallbacksFillTheGaps)
{
    // On x, red covers 0 to 2, green 1 to 3 and the fallback blue 0 to 9. The overlap at 1.5 thus
    // has red and green, and 5 has blue alone.
    BakedPlace place(
        DWLightGrids({{"Red", kvZero, {2, 1, 1}, DWLightGrid::Even(kvAxisX)},
                      {"Green", kvAxisX, {2, 1, 1}, DWLightGrid::Even(kvAxisY)},
                      {.name = "Blue",
                       .vCorner = kvZero,
                       .vSize = {9, 1, 1},
                       .lightAt = DWLightGrid::Even(kvAxisZ),
                       .uiFlags = kCMLightGridFlag_Enabled | kCMLightGridFlag_Fallback}}));
    // Each grid gives the same light to all faces, so one face is enough to tell them apart.
    const auto lightAt = [](float fX, u32 uiCameras = kAllCameras) {
        BUVector3 vFaces[kGRCubeFaceCount];
        gpLightGridsMgr->GetInterpolatedCube({fX, 0.5f, 0.5f}, uiCameras, vFaces);
        return vFaces[0];
    };
    GRLightGrid* pLast = gpPackageMgrPtr->GetPackage(kLevel)->GetLightGrid(0, 1);
    // The grid was registered when the package was loaded, and adding it again is refused;
    // otherwise green would count twice below.
    EXPECT_FALSE(gpLightGridsMgr->AddLightGrid(pLast));

    // Blue covers this place as well but adds nothing, because a fallback steps in only where no
    // other grid has light.
    EXPECT_EQ(lightAt(1.5f), BUVector3(1, 1, 0));
    EXPECT_EQ(lightAt(5), kvAxisZ);
    // The mask names a camera bit that the grids do not serve, so even the fallback stays out.
    EXPECT_EQ(lightAt(1.5f, 0x100), kvZero);

    AffectingLightsElem elem{.vPoint = {1.5f, 0.5f, 0.5f}, .vNormal = -kvAxisY};
    AffectingLightsParams params{
        .uiFlags = kAffectingLights_LightGrids, .uiInputArraySize = 1, .pElemBuffer = &elem};
    gpAPILight->GetAffectingLights(params);
    // Red and green light of 1 each, weighted by the usual luminance factors; blue would add
    // 0.114.
    EXPECT_FLOAT_EQ(elem.fLightGridIntensity, 0.299f + 0.587f);

    // Green was the only ordinary grid at 2.5, so the fallback takes over once it is inactive.
    pLast->SetActive(false);
    EXPECT_EQ(lightAt(2.5f), kvAxisZ);
    ASSERT_TRUE(place.UnloadPackage(kLevel));
    EXPECT_EQ(lightAt(0.5f), kvZero);
}

TEST(LightGrid, ASphereShowsEachColourOnItsAxisWithoutSeams)
{
    // Six different colours in the order +x, -x, +y, -y, +z, -z, so a swapped axis or sign shows
    // as a wrong colour.
    static constexpr DWLightCube kCube = {
        {{1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}}};
    BakedPlace place(DWLightGrids({{.name = "Six",
                                    .vCorner = BUVector3(-2),
                                    .vSize = BUVector3(4),
                                    .lightAt = [](const BUVector3&) { return kCube; },
                                    .fMaxIntensity = 0.5f}}));
    // Turning the sphere must not change its picture, since the light goes by the normal in the
    // world. A lookup with the model's own normals would fail here.
    const BUMatrix turned = BUMatrix::Rotation(Normalized(BUVector3(1, 2, 3)), 1.0f);

    for (u32 uiFace = 0; uiFace < kGRCubeFaceCount; ++uiFace) {
        BUVector3 vAxis = kvZero;
        // Two faces to an axis, the odd one negative: face 3 is axis 1 with -1, so the camera
        // stands at y = -4 and looks at the side that faces -y.
        vAxis[uiFace / 2] = uiFace % 2 ? -1.0f : 1.0f;
        place.Place(place.Camera(), vAxis * 4, kvZero);
        place.RunFrames();
        place.DrawSphere(turned);
        const GXImage image = GXReadFrameBuffer();

        // The axis's texel holds half of the face's 0.5, which is 8 of 31 for red and blue and
        // 16 of 63 for green, read back as 66 and 65 of 255, and doubled. The slice that the
        // normal's z picks takes in 1/32 of the next slice, whose directions lean to other faces:
        // that moves a channel by up to 3.
        constexpr int kRedBlue = 2 * 66, kGreen = 2 * 65, kNextSlice = 3;
        const BUVector3& c = kCube[uiFace];
        EXPECT_THAT(place.At(image, kvZero),
                    IsRGB(int(c.x) * kRedBlue, int(c.y) * kGreen, int(c.z) * kRedBlue, kNextSlice))
            << uiFace;
        // The steepest step of the shading along the row is 4; a seam between texels, tiles or
        // slices would be a jump.
        for (u32 x = 230; x < 410; ++x)
            ASSERT_THAT(image.At(x + 1, 260), IsColorNear(image.At(x, 260), 4))
                << uiFace << ' ' << x;
    }
    EXPECT_EQ(GXGetCounters().uiRefusals, 0u);
}

TEST(LightGrid, TenSpheresInAFrameKeepTheirOwnLight)
{
    // From 2 / 32 at x = -9 to 20 / 32 at x = 9. Neighbours differ by two steps of the texel, or
    // about 16 in the picture, so a sphere that took another's light would miss the tolerance of
    // 4.
    const auto brightness = [](const BUVector3& v) { return (v.x + 11) / 32; };
    // Ten cells, each 2 wide, have their centres at -9, -7 and so on to 9, just where the spheres
    // stand. Each sphere therefore gets its cell's light without any blending, and the float
    // encoding adds no rounding worth noting.
    BakedPlace place(DWLightGrids({{.name = "Row",
                                    .vCorner = {-10, -1, 19},
                                    .vSize = {20, 2, 2},
                                    .lightAt =
                                        [&](const BUVector3& v) {
                                            return DWLightGrid::Even({0, brightness(v), 0})(v);
                                        },
                                    .cells = {10, 1, 1},
                                    .uiCompression = kCMLightGridCompression_Float}}));
    // The second frame shows that places handed out in the first are properly filled anew.
    for (int iFrame = 0; iFrame < 2; ++iFrame) {
        place.RunFrames();
        // Ten is one more than a single bake holds, so the last sphere needs a second texture. All
        // are drawn before the picture is read, so a bake that was overwritten too early would
        // show.
        for (float fX = -9; fX < 10; fX += 2)
            place.DrawSphere(BUMatrix::Translation({fX, 0, 20}));
        const GXImage image = GXReadFrameBuffer();
        // Facing the camera, a texel holds half the light, in six bits: 32 x brightness of 63,
        // read back as (t << 2 | t >> 4) of 255 and doubled. Seen from the origin, the spheres
        // off the axis show normals that lean sideways and take a little more of the grid,
        // up to 4.
        for (float fX = -9; fX < 10; fX += 2) {
            // For x = -9 the texel is 2, read back as 8 and doubled to 16; for x = 9 it is 20,
            // read back as 81 and doubled to 162.
            const u32 uiTexel = BUFloatToInt<u32>(32 * brightness({fX, 0, 0}));
            EXPECT_NEAR(place.At(image, {fX, 0, 19}).g, 2 * (uiTexel << 2 | uiTexel >> 4), 4) << fX;
        }
    }
}

TEST(LightGrid, NinePlacesShareABakeAndOutsideTakesNone)
{
    BakedPlace place(
        DWLightGrids({{"White", BUVector3(-2), BUVector3(4), DWLightGrid::Even(BUVector3(1))}}));
    place.RunFrames();

    float fTile[2];
    const GXTexObj* pFirst = gpLightGridsMgr->Fetch(kvZero, kAllCameras, fTile);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(fTile[0], 2.5f);
    EXPECT_EQ(fTile[1], 2.5f);

    // The bake's texels are RGB565 in tiles of 4 x 4, four tiles to a row of 16. Facing +x, a
    // place sees half of its +x face: red 16 of 31.
    constexpr u32 kX = 4, kRow = 16 * 2 + 2;
    const auto* pTexels = static_cast<const u8*>(pFirst->pTexels);
    // Row 34 lies in the ninth row of tiles and column 4 in the second tile, which makes it tile
    // 33. With 16 texels to a tile and two rows of 4 above it inside the tile, this is texel 536,
    // at byte 1072.
    const u32 uiOffset = 2 * ((kRow / 4 * 4 + kX / 4) * 16 + kRow % 4 * 4 + kX % 4);
    // The high byte comes first, and its top five bits are red.
    EXPECT_EQ(pTexels[uiOffset] >> 3, 16);

    // A place outside the grids gets no texture and uses up no slot: the loop below goes on with
    // slot 1.
    EXPECT_EQ(gpLightGridsMgr->Fetch({5, 0, 0}, kAllCameras, fTile), nullptr);
    for (u32 uiSlot = 1; uiSlot < 9; ++uiSlot) {
        // Asking again for the same position still takes a new slot. The slots fill three to a
        // row, 5 apart: slot 5 is at 2.5 + 5 * 2 = 12.5 across and 2.5 + 5 * 1 = 7.5 down.
        EXPECT_EQ(gpLightGridsMgr->Fetch(kvZero, kAllCameras, fTile), pFirst);
        EXPECT_EQ(fTile[0], 2.5f + 5 * float(uiSlot % 3)) << uiSlot;
        EXPECT_EQ(fTile[1], 2.5f + 5 * float(uiSlot / 3)) << uiSlot;
    }
    // The tenth request finds the bake full and starts another one at its first slot.
    EXPECT_NE(gpLightGridsMgr->Fetch(kvZero, kAllCameras, fTile), pFirst);
    EXPECT_EQ(fTile[0], 2.5f);
    EXPECT_EQ(fTile[1], 2.5f);
}

TEST(ProbeSets, LoadAndFollowTheirEnvironment)
{
    BakedPlace place(
        DWChunk(kCMChunkType_ProbeSet_Group, {DWChunk::Count(2), ProbeSet(), ProbeSet()}));
    const auto& sets = gpGraphicsMgrPtr->mProbeSetMgr.mRegistered;
    // Begins with none, to take out what loading has registered, and goes round twice, so that
    // sets left behind or registered twice would change the count. It ends with the sets
    // registered, which the checks below need.
    for (const EnvironmentTypes_e uiTypes :
         {kEnvType_None, kEnvType_ProbeSets, kEnvType_None, kEnvType_ProbeSets}) {
        gpAPIEnvironment->Activate(kPlace, uiTypes);
        ASSERT_EQ(sets.GetCount(), uiTypes ? 2u : 0u);
    }
    EXPECT_EQ(sets.GetHead()->mpProbePoints[1], BUVector3(1, 2, 3));
    EXPECT_EQ(sets.GetHead()->GetNext()->GetNext(), nullptr);

    // A root index past the only node, and a count of three probes where the data hold two.
    for (const DWChunk& corrupt : {ProbeSet(1), ProbeSet(0, 3)}) {
        GRProbeSet set;
        EXPECT_FALSE(LoadInto(set, corrupt.Bytes()));
    }
    ASSERT_TRUE(place.UnloadPackage(kLevel));
    EXPECT_TRUE(sets.IsEmpty());
}

TEST(ProbeSets, TheWritersTetrahedraTakeEachCornerToItsOwnWeight)
{
    // Corners of a slanted tetrahedron: the offset of each of the first three from the fourth
    // has the weight 1 for itself and 0 for the others; the middle has a quarter for each.
    const DWProbeSet written{.vMin = {-1, 0, -1},
                             .vMax = {3, 2, 3},
                             .cells = {2, 1, 2},
                             .probes = {{2, 0, 0}, {0, 1, 2}, {1, 2, 1}, {0, 0, 0}},
                             .tetrahedra = {{0, 1, 2, 3}},
                             .baked = {{1}, {2}, {3}, {4}}};
    GRProbeSet set;
    ASSERT_TRUE(LoadInto(set, written.Chunk().Bytes()));
    ASSERT_EQ(set.mCMData.uiNumProbes, 4u);
    // The extent divided by the cells: 4 / 2, 2 / 1 and 4 / 2.
    EXPECT_EQ(set.mCMData.vCellSize, BUVector3(2, 2, 2));
    // The baked floats of a probe lie together, so the third probe starts after two full blocks
    // and leads with its 3.
    EXPECT_EQ(set.mpfBakedData[2 * DWProbeSet::kBakedFloats], 3.0f);
    const CMProbeSetTetraHedron& tetra = set.mpTetraHedra[0];
    // The offset is multiplied from the left, as a row, so the matrix index runs over its first
    // subscript. The result holds three weights; the fourth corner's is what they leave of 1.
    const auto weights = [&](const BUVector3& vPoint) {
        const BUVector3 v = vPoint - set.mpProbePoints[3];
        BUVector3 w;
        for (u32 j = 0; j < 3; ++j)
            w[j] = v.x * tetra.barycentricMtx.m[0][j] + v.y * tetra.barycentricMtx.m[1][j] +
                   v.z * tetra.barycentricMtx.m[2][j];
        return w;
    };
    EXPECT_THAT(weights(set.mpProbePoints[0]), IsNear(kvAxisX, 1e-5f));
    EXPECT_THAT(weights(set.mpProbePoints[1]), IsNear(kvAxisY, 1e-5f));
    EXPECT_THAT(weights(set.mpProbePoints[2]), IsNear(kvAxisZ, 1e-5f));
    // The mean of the four corners, whose coordinates add up to 3 on each axis.
    EXPECT_THAT(weights({0.75f, 0.75f, 0.75f}), IsNear(BUVector3(0.25f), 1e-5f));
}

TEST(ReflectionPlanes, AreListedWhileTheirEnvironmentIsLoaded)
{
    DWScenery scenery = Primaries();
    scenery.reflectionPlanes = {{"Pool", {{{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 1}}}}};
    TestScenery picture(scenery, {DWPlainTexture("Pool", kBlue)});

    const auto& planes = gpGraphicsMgrPtr->mReflectionMgr.mReflectionPlaneList;
    ASSERT_FALSE(planes.IsEmpty());
    // The corners all lie at y = 2, and the plane's equation y + d = 0 then gives d = -2.
    EXPECT_EQ(planes.GetHead()->mPlane, BUPlane(kvAxisY, -2));
    EXPECT_NE(planes.GetHead()->mpReflectionT, nullptr);

    ASSERT_TRUE(picture.UnloadPackage(kLevel));
    // The list need not be empty as soon as the package is gone, so frames are run until it is.
    EXPECT_TRUE(picture.RunUntil([&] { return planes.IsEmpty(); }));

    // A step in the middle of a row of 1024, which lies in tiles of 8 x 4 bytes.
    const GXTexObj& clipping = gpGraphicsMgrPtr->mReflectionMgr.mAlphaClippingTexObj;
    ASSERT_EQ(clipping.uiWidth, 1024);
    ASSERT_EQ(clipping.uiHeight, 1);
    EXPECT_EQ(GXGetTexObjFmt(&clipping), GX_TF_I8);
    const auto* pTexels = static_cast<const u8*>(clipping.pTexels);
    // A tile takes 32 bytes, of which the single row uses the first 8. Texel 511 is at 63 * 32 + 7
    // = 2023, and 512 opens the next tile at 2048.
    const auto texel = [&](u32 x) { return pTexels[x / 8 * 32 + x % 8]; };
    EXPECT_EQ(texel(0), 0);
    EXPECT_EQ(texel(511), 0);
    EXPECT_EQ(texel(512), 255);
    EXPECT_EQ(texel(1023), 255);
}

TEST(ReflectionPlanes, LeaveTheListWithoutALinkToThePlanesAfterThem)
{
    DWScenery scenery = Primaries();
    scenery.reflectionPlanes = {{"Low", {{{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 1}}}},
                                {"High", {{{0, 3, 0}, {1, 3, 0}, {1, 3, 1}, {0, 3, 1}}}}};
    const TestScenery picture(scenery);
    const GROctree& octree = TestScenery::Octree();

    // Another environment's mirror, listed before this one's.
    GRReflectionPlane other;
    // A separate manager, so that the list holds nothing but what this test puts in.
    GRReflectionMgr manager;
    manager.mReflectionPlaneList.PushFront(&other);
    manager.RegisterOctreeReflectionPlane(&octree);
    manager.UnregisterReflectionPlane(&octree);

    // Only the octree's two planes may go, and the foreign one must stay, without a link to either
    // of them.
    EXPECT_EQ(manager.mReflectionPlaneList.GetHead(), &other);
    EXPECT_EQ(other.GetNext(), nullptr);
    // The links are part of the planes themselves, so each must be cleared when its plane leaves
    // the list.
    for (const BUOwned<GRReflectionPlane>& pPlane : octree.mppReflectionPlane)
        EXPECT_EQ(pPlane->GetNext(), nullptr) << "it would name a plane that it no longer sees";
    // The plane is still listed, so it is taken out before it and the manager go out of scope.
    manager.mReflectionPlaneList.Remove(&other);
}
