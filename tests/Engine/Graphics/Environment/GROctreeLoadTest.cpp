/*
 * Loads small environments written in memory and checks what the octree loader accepts, draws,
 * shares and gives back. Village() describes a sample environment, which most tests turn into
 * chunks or bytes, sometimes after patching single words, and hand to a LoneOctree that parses and
 * registers it directly. Pictures are then probed at world points where the squares are known to
 * stand. A TestEngine, TestPicture or TestScenery has to be alive before an octree is loaded,
 * since registering goes through the global graphics manager. The last test takes the longer way,
 * through a package that is loaded and unloaded.
 */
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/HeapBaseline.h"
#include "TestScenery.h"

namespace {

constexpr size_t kHeader = DWChunk::kHeaderSize;

/// Has some of everything.
DWScenery Village()
{
    // Primaries() fills places 0 to 2 with Red, Green and Blue, so Sign becomes material 3. Tests
    // look materials up by these numbers.
    DWScenery scenery = Primaries();
    AddMaterial(scenery, {.name = "Sign",
                          .stages = {{"Paint"}},
                          .uiFlags = kMaterialFlag_Text3D,
                          .animations = {{"Blink",
                                          {{kCMMaterialAnimationType_Color, {{0}, {1}}}},
                                          kMaterialAnimFlag_AutoLoop}}});
    // Probes rely on these places: with a half size of 1, the red square covers x from -3 to -1,
    // and Sign stands above the line y = 0 on which the tests look.
    scenery.meshes = {{.mesh = Square({-2, 0, 10}),
                       .material = "Red",
                       .edgeLines = {{0, 1}},
                       .lightmap = "Paint"},
                      {Square({0, 3, 10}), "Sign"}};
    // The object's mesh is centred on zero because the instance below moves it, to x = 2 at depth
    // 10.
    scenery.objects = {
        {{{{{.mesh = Square(kvZero), .material = "Blue", .bInstanceLightmap = true}}}}}};
    scenery.instances = {{0, BUMatrix::Translation({2, 0, 10}), 1, "Paint"}};
    scenery.cubeMaps = {{7, "Sky"}};
    scenery.reflectionPlanes = {{"Paint", {kvZero, kvAxisX, kvAxisX + kvAxisZ, kvAxisZ}}};
    return scenery;
}

// Gives the first chunk of that type, by reference, so that patches change the list itself. The
// type must be present: the result of the search is dereferenced without a check.
DWChunk& Find(std::vector<DWChunk>& chunks, u32 uiType)
{
    return *std::ranges::find(chunks, uiType, &DWChunk::Type);
}

// Packs an edited list of sub-chunks back into one environment chunk, in the order of the list.
DWBytes Join(const std::vector<DWChunk>& children)
{
    DWChunk chunk(kCMChunkType_Env_Render);
    for (const DWChunk& child : children)
        chunk.Add(child);
    return chunk.Bytes();
}

/// An environment outside any package, which is shown if it loads.
class LoneOctree {
public:
    explicit LoneOctree(const DWBytes& bytes)
    {
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        // Load() goes on in the same stream, behind the header that Read() consumed, and is
        // skipped when the header can't be read.
        mbLoaded = chunk.Read(stream) && mOctree.Load(chunk, stream);
        if (mbLoaded)
            gpGraphicsMgrPtr->Register(&mOctree);
    }

    // Runs for a refused environment too, so Unregister() also meets octrees that were never
    // registered. The octree leaves the manager before its materials are unloaded.
    ~LoneOctree()
    {
        gpGraphicsMgrPtr->Unregister(&mOctree);
        mOctree.UnloadMaterials_HACK_UNTIL_RZMaterial();
    }

    GROctree mOctree{kLevel, 0};
    bool mbLoaded;
};

} // namespace

TEST(EnvironmentLoading, AllLayoutsDrawAlike)
{
    TestPicture picture;
    for (const u16 uiVersion : {2, 4, 5}) {
        DWScenery scenery = Village();
        scenery.uiInfoVersion = uiVersion;
        std::vector<DWChunk> chunks = scenery.SubChunks();
        if (uiVersion == 4) {
            // No header, and the vertices as the last of three buffers.
            chunks.erase(chunks.begin());
            DWChunk& vertices = Find(chunks, kCMChunkType_GenSub_VertexList);
            // The new chunk is built in full, with the old vertex list copied into it, before the
            // assignment replaces that list.
            vertices = DWChunk(kCMChunkType_GenSub_VertexBufferArray,
                               {DWChunk::Count(3), DWChunk(1), DWChunk(1), vertices});
            // The vertices are now buffer 2, counted from 0, so the references of both plain
            // meshes (bytes 0 and 8) and of the object have to follow.
            Find(chunks, kCMChunkType_RenderOctree_PrimsBufferIndices)
                .Payload()
                .Patch(0, 2u)
                .Patch(8, 2u);
            Find(chunks, kCMChunkType_RenderOctree_ObjBufferIndices).Payload().Patch(0, 2u);
        }

        // Lives for one turn of the loop, so each layout is drawn without the one before.
        const LoneOctree village(Join(chunks));
        ASSERT_TRUE(village.mbLoaded) << uiVersion;
        const GXImage image = picture.Draw();
        EXPECT_THAT(picture.At(image, {-2, 0, 10}), LooksLike(255, 0, 0)) << uiVersion;
        EXPECT_THAT(picture.At(image, {2, 0, 10}), LooksLike(0, 0, 255)) << uiVersion;
        // Halfway between the squares, which end at x = -1 and begin at x = 1, so the background
        // shows.
        EXPECT_THAT(picture.At(image, {0, 0, 10}), LooksLike(0, 0, 0)) << uiVersion;
    }
}

TEST(EnvironmentLoading, ReadsBothLayoutsOfMaterialStages)
{
    // A constant of 0.25, scaled by 1.5 and doubled: 0.75, from the constant's 96 of 255.
    DWScenery scenery;
    for (const u16 uiVersion : {20, 21}) {
        // The names differ so that each mesh refers to the material of its own layout: version 20
        // on the left, 21 on the right.
        const std::string name = "Dim" + std::to_string(uiVersion);
        AddMaterial(scenery, {.name = name,
                              .stages = {{.uiFlags = kStageFlag_ConstantColor,
                                          .vColor = {0.25f, 0.25f, 0.25f, 1},
                                          .fHDRScale = 1.5f}},
                              .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_ZWrite,
                              .uiRecordVersion = uiVersion});
        scenery.meshes.push_back({Square({uiVersion == 20 ? -2.0f : 2.0f, 0, 10}), name});
    }
    TestScenery picture(scenery);
    const GXImage image = picture.Draw();
    // 0.25 × 1.5 × 255 rounds to 96, and doubling gives 192. Rounding only at the end would give
    // 191.
    EXPECT_THAT(picture.At(image, {-2, 0, 10}), IsRGB(192, 192, 192));
    EXPECT_THAT(picture.At(image, {2, 0, 10}), IsRGB(192, 192, 192));
}

TEST(EnvironmentLoading, RefusesEachBadReference)
{
    // Puts uiValue over the four bytes at uiOffset in the payload of the first chunk of type
    // uiChunk.
    struct Damage {
        u32 uiChunk, uiOffset, uiValue;
    };
    constexpr u32 kPrims = kCMChunkType_RenderOctree_Prims, kObjs = kCMChunkType_RenderOctree_Obj;
    constexpr u32 kInstances = kCMChunkType_RenderOctree_Instances, kNaN = 0x7FC00000;
    // Each row alone must make loading fail. Offsets count from the start of the payload, and kNaN
    // is the bit pattern of a float. In the index list, the drawing command's low bits hold the
    // attribute format: 0x98 is a strip in format 0, and 0x98 + 3 = 0x9B is one in format 3.
    constexpr Damage kCases[] = {{kCMChunkType_Octree_InfoHeader, 16 + 8, 3},        // Primitives.
                                 {kCMChunkType_Octree_InfoHeader, 16 + 48 + 16, 17}, // Cube maps.
                                 {kPrims, 0, kNaN},
                                 {kPrims, 24, 4},
                                 {kPrims, 28, 0xFFFFFFF0},
                                 {kPrims, 40, 0x1},
                                 {kPrims, 44, 0},
                                 {kPrims, 44, 3},
                                 {kPrims, 52, 4096},
                                 {kPrims, 56, 5},
                                 {kPrims, 80, 2},
                                 {kPrims, 84, 1},
                                 {kObjs, 16, 0},
                                 {kObjs, 16, 5},
                                 {kObjs, 28, 2},
                                 {kObjs, 36, 4},
                                 {kInstances, 48, kNaN},
                                 {kInstances, 92, 4},
                                 {kInstances, 108, 12},
                                 {kCMChunkType_RenderOctree_InstancesSpecificData, 4, 8},
                                 {kCMChunkType_RenderOctree_InstancesSpecificData, 8, 12},
                                 {kCMChunkType_RenderOctree_PrimsBufferIndices, 4, 1},
                                 {kCMChunkType_RenderOctree_ObjBufferIndices, 0, 1},
                                 {kCMChunkType_RenderOctree_EdgesLinesStrips, 4, 64},
                                 {kCMChunkType_RenderOctree_EdgesLinesStripsIdx, 0, 0xB2000209},
                                 {kCMChunkType_RenderOctree_ReflectionPlaneList, 0, 2},
                                 // Strips of four corners in attribute formats 0 and 3.
                                 {kCMChunkType_GenSub_IndexList, 0, 0x00980004},
                                 {kCMChunkType_GenSub_IndexList, 0, 0x009B0004},
                                 {kCMChunkType_RenderOctree_MaterialList, 24, 4}};

    TestEngine engine;
    const std::vector<DWChunk> sound = Village().SubChunks();
    for (const auto& [uiChunk, uiOffset, uiValue] : kCases) {
        // A new copy for each case, so that damage doesn't add up and a refusal belongs to one
        // row.
        std::vector<DWChunk> chunks = sound;
        Find(chunks, uiChunk).Payload().Patch(uiOffset, uiValue);
        EXPECT_FALSE(LoneOctree(Join(chunks)).mbLoaded) << uiChunk << " at " << uiOffset;
    }

    std::vector<DWChunk> chunks = sound;
    // Only the version changes here; the list's contents stay intact.
    Find(chunks, kCMChunkType_RenderOctree_MaterialList).Version(2);
    EXPECT_FALSE(LoneOctree(Join(chunks)).mbLoaded);

    // An animation whose channel holds two keys, and whose header says how many all hold.
    DWChunk animated =
        DWMaterial{.animations = {{"Blink", {{kCMMaterialAnimationType_Color, {{0}, {1}}}}}}}
            .Chunk();
    // Offset of the header's key count within the material's payload: 8 + 12 + 348 + 8 = 376 bytes
    // plus five chunk headers. It must be kept in step with what DWMaterial writes.
    constexpr size_t kKey = kHeader + 8, kNames = kHeader + 4 + 8, kRecord = kHeader + 232 + 116;
    constexpr size_t kKeyTotal = kKey + kNames + kRecord + 2 * kHeader + 2 * sizeof(u32);
    // The control: the same material loads before the patch, so the later refusal comes from the
    // count, which then says 1 where the channel holds 2.
    EXPECT_TRUE(LoneOctree(DWScenery{{{"Good", animated}}}.Chunk().Bytes()).mbLoaded);
    animated.Payload().Patch(kKeyTotal, 1u);

    for (const DWChunk& bad : {DWMaterial{.stages = {{}, {}, {}, {}, {}}}.Chunk(),
                               DWMaterial{.stages = {{.uiUVSet = 8}}}.Chunk(), animated})
        EXPECT_FALSE(LoneOctree(DWScenery{{{"Bad", bad}}}.Chunk().Bytes()).mbLoaded);
}

// Spoils one word at a time. Apart from the count at the end, the test passes by surviving:
// whatever loads has to bear being registered, drawn and unloaded.
TEST(EnvironmentLoading, DrawsOrRefusesWhicheverWordIsSpoiled)
{
    TestPicture picture;
    auto& effects = picture.Camera().mPostFXParams;
    effects.uiPostFxFlags = PostFxFlags_e(effects.uiPostFxFlags | kPostFxFlag_EdgeFilter);
    const DWBytes sound = Village().Chunk().Bytes();
    u32 uiRefused = 0;
    for (size_t i = 0; i + 4 <= sound.Size(); i += 4) {
        // 0xFFFFFFFE is a huge count or index, -2 when signed and a NaN when read as a float. The
        // patch goes into a copy, so the other words stay sound.
        const LoneOctree spoiled(DWBytes(sound).Patch(i, 0xFFFFFFFEu));
        uiRefused += !spoiled.mbLoaded;
        // i grows by 4, so this draws at every fourth word at most.
        if (spoiled.mbLoaded && i % 16 == 0)
            picture.RunFrames(1);
    }
    // Keeps the test from passing with a loader that accepts nearly everything.
    EXPECT_GT(uiRefused, 100u);
}

TEST(EnvironmentLoading, SharesMaterialsForAsLongAsOneOwnerStays)
{
    TestPicture picture;
    const DWBytes bytes = Village().Chunk().Bytes();
    // Held by pointer so that it can go before the second octree does.
    auto pFirst = std::make_unique<LoneOctree>(bytes);
    const LoneOctree second(bytes);
    EXPECT_EQ(pFirst->mOctree.GetMaterial(0), second.mOctree.GetMaterial(0));
    // Also rules out that the line above compared two null pointers.
    EXPECT_NE(second.mOctree.GetMaterial(0), second.mOctree.GetMaterial(1));
    pFirst.reset();
    // The first octree has unloaded its materials by now, so red can come only from the second
    // one's hold on them.
    EXPECT_THAT(picture.At(picture.Draw(), {-2, 0, 10}), IsRGB(255, 0, 0));
}

TEST(EnvironmentLoading, ATextMaterialFindsItsCornersInTheMeshThatShowsIt)
{
    TestPicture picture;
    const LoneOctree village(Village().Chunk().Bytes());
    ASSERT_TRUE(village.mbLoaded);
    GRMaterial& sign = *village.mOctree.GetMaterial(3);
    ASSERT_NE(sign.mpText3D.Get(), nullptr);
    EXPECT_EQ(sign.mpText3D->uiVtxOffsets[3], 0xFFFF);

    // A position of 12 bytes, a colour of 4 and one pair of float coordinates: 24 bytes. Three
    // one-byte indices each, after the drawing command.
    constexpr s32 kFormat =
        kVtxFormat_Position | kVtxFormat_Color | kVtxFormat_Index8 | GRVtxFormatTexSets(1);
    sign.FillText3DDataInfos(kFormat, 0, nullptr);
    // Corner n starts at 24 × n in the vertices and at 4 + 3 × n in the indices, the first four
    // bytes being taken by the drawing command.
    EXPECT_THAT(sign.mpText3D->uiVtxOffsets, testing::ElementsAre(0, 24, 48, 72));
    EXPECT_THAT(sign.mpText3D->uiIdxOffsets, testing::ElementsAre(4, 7, 10, 13));
}

TEST(EnvironmentLoading, UnloadingInViewLeavesNothingBehind)
{
    TestScenery picture(Village(),
                        {DWPlainTexture("Paint", {9, 9, 9, 255}), DWPlainTexture("Sky", {})});
    const auto unload = [&] {
        // A failed ASSERT leaves only this lambda; the test itself goes on.
        ASSERT_TRUE(picture.UnloadPackage(kLevel));
        picture.RunFrames(40);
    };
    // One full round of loading and unloading comes before the baseline, so that memory kept from
    // first use isn't counted as left behind.
    unload();

    const HeapBaseline heaps;
    ASSERT_TRUE(picture.LoadPackage(kLevel));
    // The ray's midpoint is {2, 0, 10}, the centre of the blue instance, so it is the instance
    // that fades.
    const FadinvEnvInstanceRaycastInput ray = {kvZero, {4, 0, 20}, 1};
    EXPECT_THAT(picture.See({2, 0, 10}), LooksLike(0, 0, 255));
    gpAPIEnvironment->EnvInstanceFadeAlongRaycast(1, &ray);
    gpAPIEnvironment->MaterialSetFormatedText(kPlace, 0, u"Inn");
    // These two checks make sure that the cube map and the fade are really in use when the package
    // goes; otherwise the checks after unloading would prove little.
    EXPECT_NE(gpGraphicsMgrPtr->mEnvMapInfosHash.Get(7)->mpTexture, nullptr);
    EXPECT_FALSE(gpGraphicsMgrPtr->mpFadingEnvInstances.IsEmpty());
    unload();

    EXPECT_THAT(picture.See({-2, 0, 10}), LooksLike(0, 0, 0));
    EXPECT_TRUE(gpGraphicsMgrPtr->mMatText3DInfoList.IsEmpty());
    EXPECT_EQ(gpResourceMgrPtr->GetResourceByCRC<RZTexture>("Paint"_crc), nullptr);
    EXPECT_EQ(gpResourceMgrPtr->GetResourceByCRC<RZTexture>("Sky"_crc), nullptr);
    GRClippableEnv* pieces[8];
    const GRClipRaycastResults left = gpClippingMgrPtr->ClipForRaycast(pieces, {});
    EXPECT_TRUE(left.meshes.empty() && left.instances.empty());
    // Compared last, once the second unload and its frames are done, against the state after the
    // first unload.
    EXPECT_TRUE(heaps.Holds());
}
