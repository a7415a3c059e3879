/*
 * Loads geometry from the DW writers or written by hand and checks its LODs, materials, morph
 * targets and soft bodies, and that they go again. The first stage describes a geometry and the
 * second brings vertices, display lists and morphs; one flag of the writer moves the description
 * into the second stage too. Statue makes numbers that depend on the LOD and ExpectStatue finds
 * them again, so mixed-up LODs show. ByHand keeps one small file as fields, and a test overrides
 * those it wants to bend.
 */
#include "Engine/Resources/RZGeometry.h"

#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Resources/RZTexture.h"
#include "ModelFixtures.h"
#include "Support/HeapBaseline.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Four LODs, each with two primitives that share their table of morph targets.
DWGeometryDesc Statue(bool bAllSecondStage, bool bNamedMorphs)
{
    DWGeometryDesc desc = {.lods = {}, .materials = {{"stone"}, {"glass"}}};
    // The sphere gets coarser from 24 to 6, and the bone, the moved vertex and the second word of
    // the soft body all equal the LOD's number.
    for (u32 i = 0; i < 4; ++i) {
        const DWGeomPrim body = {.mesh = DWMesh::Sphere(1.0f, 24 - 6 * i).BindToBone(i),
                                 .layout = {.eSkinning = kDWSkinning_Weights},
                                 .morphs = {{}, {{.uiVertex = i, .vPosition = {0, 2, 0}}}}};
        // The copy has the same morphs, which is what lets both primitives share one table.
        DWGeomPrim veil = body;
        veil.eKind = kDWPrim_Transparent;
        veil.materials = {1, 0};
        veil.softBody.U32(0xC107).U32(i);
        // The veil goes in first, but the loaded LOD has the body at 0 and the veil at 1. The
        // distance of LOD 0 is written as 5 and read as 0.
        desc.lods.push_back({.prims = {veil, body},
                             .fDistance = 5.0f + 10.0f * i,
                             .skinningRuns = DWBytes().U32(1),
                             .skinningVertices = DWBytes().Zeros(12)});
    }
    if (bNamedMorphs)
        desc.morphTargets = {"smile", "frown"};
    desc.subModels = {{"plinth"}};
    desc.bAllSecondStage = bAllSecondStage;
    return desc;
}

void ExpectStatue(const RZGeometry& statue)
{
    EXPECT_THAT(statue.mfLODDistances, ElementsAre(0, 15, 25, 35));
    EXPECT_EQ(statue.FindMaterialIndexFromCRC("glass"_crc), 1u);
    for (u32 i = 0; i < 4; ++i) {
        const RZGeomLOD& lod = statue.mpLODs[i];
        ASSERT_EQ(lod.GetPrimCount(), 2u);
        EXPECT_THAT(lod.GetTransPrims()[0]->GetMaterialIndices(), ElementsAre(1, 0));
        EXPECT_EQ(lod.ppPrims[0]->uiMorphTableOffset, lod.ppPrims[1]->uiMorphTableOffset);
        EXPECT_EQ(statue.GetSBMeshData(i, 0), nullptr);
        EXPECT_EQ(LoadBigEndian<u32>(statue.GetSBMeshData(i, 1) + 4), i);
        EXPECT_EQ(lod.pRLESkinning->pVtxData.size(), 12u);
        for (const RZGeomPrim* pPrim : lod.GetPrims()) {
            EXPECT_THAT(pPrim->GetBonePalette(), ElementsAre(i));
            EXPECT_EQ(LoadBigEndian<float>(pPrim->pVertexBuffer + 4), 1.0f) << "the north pole";
            // Target 0 was written empty and must keep its place, or target 1 would move up.
            EXPECT_EQ(lod.GetMorphTarget(*pPrim, 0).GetCount(), 0u);
            const RZMorphTarget target = lod.GetMorphTarget(*pPrim, 1);
            ASSERT_EQ(target.GetCount(), 1u);
            EXPECT_EQ(target[0].uiVertex, i);
            EXPECT_EQ(target[0].vPosition.y, 2.0f);
        }
    }
}

TEST(Geometry, SurvivesAHundredLoadsAndDropsInEveryLayout)
{
    const auto name = [](u32 uiLayout) { return "statue " + std::to_string(uiLayout); };
    DWDisc disc;
    disc.Main().Add(DWGeometry("plinth", DWMesh::Box({1, 1, 1}), {"stone"}));
    // Bit 0 of the layout puts the description in the second stage and bit 1 names the morph
    // targets, so the four values cover each mix.
    for (u32 uiLayout = 0; uiLayout < 4; ++uiLayout)
        disc.Main().Add(DWGeometry(name(uiLayout), Statue(uiLayout & 1, uiLayout & 2)));
    TestEngine engine(disc);

    RZGeometry* pPlinth = FindResource<RZGeometry>("plinth");
    for (u32 uiLayout = 0; uiLayout < 4; ++uiLayout) {
        RZGeometry* pStatue = FindResource<RZGeometry>(name(uiLayout));
        const auto cycle = [&] {
            // From the second round on, this also shows that the release took away the materials
            // that came with the second stage.
            EXPECT_EQ(pStatue->GetMaterials().size(), uiLayout & 1 ? 0u : 2u);
            EXPECT_FALSE(pStatue->IsResLoadedQuick());
            ASSERT_TRUE(AcquireAndWait(engine, pStatue));
            ASSERT_TRUE(engine.RunUntil([&] { return pPlinth->IsResLoadedQuick(); }));
            EXPECT_TRUE(pStatue->IsResLoadedQuick());
            ExpectStatue(*pStatue);
            EXPECT_EQ(pStatue->FindMorphIndexFromCRC("frown"_crc), uiLayout & 2 ? 1 : kNone);
            EXPECT_EQ(pStatue->mppSubModelGeo[0], pPlinth);
            ASSERT_TRUE(ReleaseAndWait(engine, pStatue));
            // The plinth comes and goes with the statue, which uses it as a sub-model. Its data
            // must be gone before the heap is compared.
            ASSERT_TRUE(engine.RunUntil([&] { return !pPlinth->mpLODs[0].HasData(); }));
            EXPECT_EQ(pStatue->GetSBMeshData(0, 1), nullptr);
        };

        // The first round opens the package's stream and leaves the names of the morph targets.
        cycle();
        const HeapBaseline baseline;
        // An ASSERT in the lambda returns from the lambda alone, so HasFailure is what ends the
        // rounds.
        for (u32 uiRound = 0; uiRound < 100 && !HasFailure(); ++uiRound)
            cycle();
        EXPECT_TRUE(baseline.Holds()) << uiLayout;
    }
}

TEST(Geometry, DescribedInItsSecondStageBringsItsTexturesAndGoesWithItsPackage)
{
    DWGeometryDesc desc = Statue(true, true);
    // No resource is called "missing", and the load has to succeed without it.
    desc.textures = {"marble", "missing"};
    DWDisc disc;
    disc.Main().Add(DWTextureResource("marble", {4, 4}, DWBytes().Zeros(64)));
    disc.AddPackage({2, "Gallery"}).Add(DWGeometry("statue", desc));
    TestEngine engine(disc);

    RZTexture* pMarble = FindResource<RZTexture>("marble");
    // Taken before the package loads, so the comparison at the end finds a usage that was not
    // given back.
    const s32 iUsages = pMarble->miRefCount;
    ASSERT_TRUE(engine.LoadPackage(2));
    RZGeometry* pStatue = FindResource<RZGeometry>("statue");
    EXPECT_EQ(pStatue->mpLODs[0].GetPrimCount(), 0u);
    ASSERT_TRUE(AcquireAndWait(engine, pStatue));
    EXPECT_TRUE(pMarble->IsResLoaded(false));

    ASSERT_TRUE(ReleaseAndWait(engine, pStatue));
    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);
    EXPECT_FALSE(pMarble->IsResLoaded(false));
    EXPECT_EQ(pMarble->miRefCount, iUsages);
}

/// The oldest layout, word by word: one triangle with one morph target, and three materials.
struct ByHand {
    // These values make a valid file. Indices run to 2 for the three materials and vertices, and
    // to 1 for the two bones.
    u32 uiLODs = 1, uiPrimsTotal = 1, uiNamedMaterial = 2, uiLODIndex = 0;
    u32 uiMaterial = 2, uiBone = 1, uiVertices = 3, uiStride = 12, uiListOffset = 0, uiCorner = 2;
    // The morph block is an offset, a count and an entry of a vertex and six floats. Offset 4
    // skips the offset itself and lands on the count.
    u32 uiTargetOffset = 4, uiMorphedVertex = 2, uiMorphVersion = 1, uiSoftBody = kNone;
    u32 uiInfoVersion = 9, uiAnnouncedBones = 0;

    [[nodiscard]] DWChunk FirstStage() const
    {
        DWBytes info;
        // The sphere has radius 4. The 9 is the distance of LOD 0, which is read as 0.
        info.F32(1).F32(2).F32(3).F32(4).U32(0).U32(uiLODs).U32(3).U32(1).F32(9).Zeros(12);
        info.U32(0).U32(uiPrimsTotal).U32(0).U32(0).U32(1).U32(0);
        if (uiInfoVersion != 9)
            info.U8(uiAnnouncedBones).Zeros(3);
        info.U32(7).U32(uiNamedMaterial).U32(7).U32(0).U32(7).U32(1);

        DWChunk prim = Words({uiMaterial, 0, uiStride, 0x9, uiVertices, uiListOffset, 6, 0, 1,
                              0x11223344, 0x1, uiSoftBody, kNone, uiBone});
        const DWChunk material = DWMaterial().Chunk();
        return Group({Fields(info, uiInfoVersion), material, material, material,
                      Words({0x0201FF05}), Group({LODInfo(), prim.Version(6)})});
    }

    // Both stages carry these words, and uiLODIndex is the same in each.
    [[nodiscard]] DWChunk LODInfo() const { return Words({0, 1, 0, uiLODIndex, 0}); }

    [[nodiscard]] std::vector<DWChunk> SecondStage(bool bWithSoftBodies = true) const
    {
        DWBytes morphs = DWBytes().U32(uiTargetOffset).U32(1).U32(uiMorphedVertex);
        morphs.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
        // Three vertices of 12 bytes make the 36, and the display list is exactly the 6 bytes that
        // the primitive announces.
        DWChunk lod =
            Group({LODInfo(), Fields(DWBytes().U32(6).U8(0x92).U16(3).U8(0).U8(1).U8(uiCorner)),
                   Fields(DWBytes().U32(36).F32(8).Zeros(32)), Words({99}),
                   DWChunk(814, morphs).Version(uiMorphVersion)});
        return {bWithSoftBodies ? lod.Add({822, DWBytes().U32(0)}) : lod};
    }
};

TEST(Geometry, ReadsTheOldestLayoutWrittenByHand)
{
    TestEngine engine;
    const ByHand file = {.uiSoftBody = 2};
    TestResource<RZGeometry> geometry(file.FirstStage());
    ASSERT_TRUE(geometry.Ok());
    EXPECT_EQ(geometry->mBSphere.mfRadius, 4.0f);
    EXPECT_EQ(geometry->mfLODDistances[0], 0.0f);
    EXPECT_THAT(geometry->mpuiBoneToSkinningBoneTable, ElementsAre(0xFF, 0));

    // uiPlace remembers where the last call stopped, so repeated calls walk the three entries
    // named 7 in the order of the file, and then give kNone.
    u32 uiPlace = kNone;
    for (const u32 uiExpected : {2u, 0u, 1u, kNone})
        EXPECT_EQ(geometry->FindMaterialIndexFromCRC(7, uiPlace), uiExpected);

    const RZGeomLOD& lod = geometry->mpLODs[0];
    const RZGeomPrim& prim = *lod.GetExtrudePrims()[0];
    EXPECT_THAT(prim.GetMaterialIndices(), ElementsAre(2));
    EXPECT_EQ(prim.uiConstantDiffuse, 0x11223344u);

    ASSERT_EQ(LoadSecondStage(*geometry, file.SecondStage(false)), "");
    EXPECT_EQ(prim.pDisplayList[0], 0x92);
    EXPECT_EQ(LoadBigEndian<float>(prim.pVertexBuffer), 8.0f);
    EXPECT_THAT(lod.GetMorphTarget(prim, 0)[0].vNormal, IsNear({4, 5, 6}, 0.0f));
    EXPECT_EQ(geometry->GetSBMeshData(0, 0), nullptr) << "an offset into no block";
    EXPECT_EQ(geometry->GetSBMeshData(4, 0), nullptr);

    // A LOD that has its data keeps it.
    const ByHand otherMorphs = {.uiTargetOffset = 9999, .uiMorphVersion = 2};
    ASSERT_EQ(LoadSecondStage(*geometry, otherMorphs.SecondStage()), "");
    EXPECT_EQ(lod.uiMorphVersion, 1);

    geometry->UnloadDiscardableData();
    // After the unload the LOD is empty and takes the new data, known by their first word, 9999.
    ASSERT_EQ(LoadSecondStage(*geometry, otherMorphs.SecondStage()), "");
    EXPECT_EQ(LoadBigEndian<u32>(lod.pMorphData.data()), 9999u);
    EXPECT_EQ(prim.uiFlags, 0x41u);
    EXPECT_EQ(geometry->GetSBMeshData(0, 0), lod.pSBMeshData.data() + 2);
}

TEST(Geometry, RefusesCountsOffsetsAndIndicesOutOfRange)
{
    TestEngine engine;
    // An empty reason accepts whatever refusal comes. Material 256 has a case of its own, as cut
    // to one byte it would pass for material 0.
    const std::pair<ByHand, const char*> firstStages[] = {
        {{.uiLODs = 5}, "5 LODs"},
        {{.uiLODs = 2}, ""},
        {{.uiPrimsTotal = 0}, "total"},
        {{.uiPrimsTotal = 0x10000000}, "totals"},
        {{.uiNamedMaterial = 3}, "names"},
        {{.uiLODIndex = 4}, "LOD 4"},
        {{.uiMaterial = 3}, "material 3"},
        {{.uiMaterial = 256}, "malformed"},
        {{.uiBone = 2}, "bone 2"},
        {{.uiStride = 8}, "stride"},
        {{.uiInfoVersion = 10, .uiAnnouncedBones = 1}, "bone table"},
    };
    for (const auto& [file, pszReason] : firstStages)
        EXPECT_TRUE(TestResource<RZGeometry>(file.FirstStage()).FailedWith(pszReason)) << pszReason;

    // These files pass the first stage and fail when their data arrive. Four vertices need 48
    // bytes of the 36, and 0x40000000 times 12 is 0 in 32 bits, so the product must not wrap. The
    // list at 1 would need 7 bytes of 6, and soft body 4 is the end of its four-byte block.
    const std::pair<ByHand, const char*> secondStages[] = {
        {{.uiVertices = 4}, "vertices"},       {{.uiVertices = 0x40000000}, "vertices"},
        {{.uiListOffset = 1}, "display list"}, {{.uiCorner = 3}, "refused"},
        {{.uiTargetOffset = 8}, "morph"},      {{.uiMorphedVertex = 3}, "morph"},
        {{.uiSoftBody = 4}, "soft body"},
    };
    for (const auto& [file, pszReason] : secondStages) {
        TestResource<RZGeometry> geometry(file.FirstStage());
        ASSERT_TRUE(geometry.Ok());
        EXPECT_THAT(LoadSecondStage(*geometry, file.SecondStage()), HasSubstr(pszReason));
        // A refused second stage must not leave the LOD looking loaded.
        EXPECT_FALSE(geometry->mpLODs[0].HasData());
    }
}

} // namespace
