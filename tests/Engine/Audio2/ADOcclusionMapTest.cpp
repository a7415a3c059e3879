#include "Engine/Audio2/ADOcclusionMap.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWSoundOcclusion.h"
#include "Engine/Loading/LDChunk.h"
#include "Support/TestRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

/// Loads an occlusion chunk as the package does. Null, with the reason taken, if it fails.
std::unique_ptr<ADOcclusionMap> Load(std::span<const u8> bytes, std::string* pReason = nullptr)
{
    BUMemStream stream(bytes);
    LDChunk chunk;
    auto pMap = std::make_unique<ADOcclusionMap>();
    const bool bOk = chunk.Read(stream) && pMap->Load(chunk, stream);
    const std::string reason = BUTakeFailure();
    if (pReason)
        *pReason = reason;
    return bOk ? std::move(pMap) : nullptr;
}

/// Segment parameters of every triangle that the segment crosses, by barycentric coordinates.
std::vector<float> BruteForceHits(const DWSoundOcclusion& scene, const BUVector3& origin,
                                  const BUVector3& ray)
{
    std::vector<float> hits;
    for (const DWSoundTriangle& triangle : scene.triangles) {
        const BUVector3& a = triangle.vertices[0];
        const BUVector3 e1 = triangle.vertices[1] - a;
        const BUVector3 e2 = triangle.vertices[2] - a;
        const BUVector3 p = ray ^ e2;
        const float det = e1 * p;
        if (std::fabs(det) < 1e-9f)
            continue;
        const BUVector3 s = origin - a;
        const float u = (s * p) / det;
        const BUVector3 q = s ^ e1;
        const float v = (ray * q) / det;
        const float t = (e2 * q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1)
            hits.push_back(t * ray.Length());
    }
    std::ranges::sort(hits);
    return hits;
}

DWSoundOcclusion RandomWalls(u32 uiCount)
{
    TestRandom random(7);
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}, {"Wood", 0.5f}};
    for (u32 i = 0; i < uiCount; ++i) {
        const BUVector3 centre = random.Point(20.0f);
        scene.triangles.push_back({{centre + random.Point(2.0f), centre + random.Point(2.0f),
                                    centre + random.Point(2.0f)},
                                   i % 2});
    }
    return scene;
}

} // namespace

TEST(OcclusionMap, OctreeFindsWhatBruteForceFinds)
{
    const DWSoundOcclusion scene = RandomWalls(2500);
    const auto pMap = Load(DWSoundOcclusionChunk(scene).Bytes());
    ASSERT_TRUE(pMap);
    ASSERT_EQ(pMap->GetNbPrimChunks(), 3u);
    EXPECT_EQ(pMap->GetNbPrimsInChunk(0), 1024u);
    EXPECT_EQ(pMap->GetNbPrimsInChunk(1), 1024u);
    EXPECT_EQ(pMap->GetNbPrimsInChunk(2), 452u);

    TestRandom random(3);
    u32 uiRayNumber = 0;
    u32 uiHitRays = 0;
    for (u32 i = 0; i < 400; ++i) {
        const BUVector3 origin = random.Point(25.0f);
        const BUVector3 ray = random.Point(30.0f);
        const std::vector<float> expected = BruteForceHits(scene, origin, ray);

        ADRayIntersectionOut out[kADMaxRayHits];
        u32 uiCount = 0;
        BUVector3 contact;
        float fContactK = 1.0f;
        pMap->CheckRayIntersection({origin, ray}, out, uiCount, kADMaxRayHits, ++uiRayNumber,
                                   contact, fContactK);
        ASSERT_EQ(uiCount, std::min<size_t>(expected.size(), kADMaxRayHits)) << i;
        if (expected.size() < kADMaxRayHits) {
            std::vector<float> found;
            for (const ADRayIntersectionOut& hit : std::span(out, uiCount))
                found.push_back(hit.fDistance);
            std::ranges::sort(found);
            for (size_t k = 0; k < found.size(); ++k)
                EXPECT_NEAR(found[k], expected[k], 1e-3f) << i;
            if (!expected.empty()) {
                EXPECT_NEAR(fContactK * ray.Length(), expected[0], 1e-3f) << i;
                EXPECT_NEAR((contact - origin).Length(), expected[0], 1e-3f) << i;
            }
        }

        u32 uiFirst = 0;
        pMap->CheckRayIntersection({origin, ray, ADRayIntersectionIn::kFlag_FirstHit}, out, uiFirst,
                                   1, ++uiRayNumber, contact, fContactK);
        EXPECT_EQ(uiFirst, expected.empty() ? 0u : 1u) << i;
        uiHitRays += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(uiHitRays, 100u); // The comparison saw hits as well as misses.
}

TEST(OcclusionMap, TransparentMaterialsAndStrayIndicesAndTheSegmentsEnd)
{
    DWSoundOcclusion scene;
    scene.materials = {{"Glass", 0.9f, kOcclusionMatFlag_Transparent}, {"Stone", 0.25f}};
    // Two walls across x at 1 and 2, the second with a material index past the table.
    for (const float x : {1.0f, 2.0f}) {
        scene.triangles.push_back({{{x, -5, -5}, {x, 5, -5}, {x, 0, 5}}, x == 1.0f ? 1u : 9u});
    }
    auto pMap = Load(DWSoundOcclusionChunk(scene).Bytes());
    ASSERT_TRUE(pMap);

    ADRayIntersectionOut out[kADMaxRayHits];
    BUVector3 contact;
    float fK = 1.0f;
    u32 uiCount = 0;
    // The second wall falls back to material 0, which rays pass. The first ends the segment.
    pMap->CheckRayIntersection({{0, 0, 0}, {1, 0, 0}}, out, uiCount, kADMaxRayHits, 1, contact, fK);
    ASSERT_EQ(uiCount, 1u);
    EXPECT_FLOAT_EQ(out[0].fDistance, 1.0f);
    EXPECT_FLOAT_EQ(out[0].fVolume, 0.25f);
    EXPECT_EQ(pMap->FindAudioOcclusionMatIndexFromCRC(BUCRCGenerate("Stone"), true), 1);
    EXPECT_EQ(pMap->FindAudioOcclusionMatIndexFromCRC(BUCRCGenerate("Brick"), true), -1);

    // A ray along the wall's plane never hits it.
    uiCount = 0;
    pMap->CheckRayIntersection({{1, -4, 0}, {0, 8, 0}}, out, uiCount, kADMaxRayHits, 2, contact,
                               fK);
    EXPECT_EQ(uiCount, 0u);
}

TEST(OcclusionMap, DamagedChunksFailWithAReason)
{
    DWSoundOcclusion scene = RandomWalls(40);
    scene.nodes = {{{0, 0, 0}, 1.0f, {1}}, {{5, 0, 0}, 1.0f, {0}}};
    const DWBytes good = DWSoundOcclusionChunk(scene).Bytes();
    ASSERT_TRUE(Load(good));

    // Offsets of the payloads: chunk header, info header and payload, data header.
    constexpr size_t kHeader = DWChunk::kHeaderSize;
    const size_t uiInfo = 2 * kHeader;
    const size_t uiData = uiInfo + 24 + 2 * 8 + kHeader;
    const auto patched = [&](size_t uiOffset, u32 uiValue) {
        DWBytes bytes = good;
        bytes.Patch(uiOffset, uiValue);
        return bytes;
    };
    const std::span<const u8> all = good;
    struct Case {
        const char* pszWhat;
        std::vector<u8> bytes;
    };
    const auto copy = [](std::span<const u8> bytes) {
        return std::vector<u8>(bytes.begin(), bytes.end());
    };
    const Case cases[] = {
        {"cut in the data", copy(all.first(uiData + 40))},
        {"cut in the graph", copy(all.first(all.size() - 6))},
        {"a child outside the block", copy(patched(uiData + 28, 0x7FFFFFF0))},
        {"a child that loops back", copy(patched(uiData + 28, 0))},
        {"more materials than room", copy(patched(uiInfo, 1000))},
    };
    for (const Case& test : cases) {
        std::string reason;
        EXPECT_FALSE(Load(test.bytes, &reason)) << test.pszWhat;
        EXPECT_FALSE(reason.empty()) << test.pszWhat;
    }
}

TEST(OcclusionMap, LeafEntriesMustNameTriangles)
{
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    scene.triangles = {{{{1, -5, -5}, {1, 5, -5}, {1, 0, 5}}}};
    DWBytes bytes = DWSoundOcclusionChunk(scene).Bytes();
    // One triangle makes the root a leaf: flags, box, count, then its one entry.
    const size_t uiEntry = 2 * DWChunk::kHeaderSize + 24 + 8 + DWChunk::kHeaderSize + 4 + 24 + 4;
    for (const u32 uiBad : {108u, 50u}) {
        bytes.Patch(uiEntry, uiBad);
        std::string reason;
        EXPECT_FALSE(Load(bytes, &reason)) << uiBad;
        EXPECT_NE(reason.find("triangle"), std::string::npos) << reason;
    }
}

TEST(OcclusionMap, GraphKeepsAtMost160NodesAndReadsPastTheRest)
{
    // Without walls the chunk ends before its graph, so it has one.
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    scene.triangles = {{{{1, -5, -5}, {1, 5, -5}, {1, 0, 5}}}};
    for (u32 i = 0; i < 200; ++i)
        scene.nodes.push_back({{static_cast<float>(i), 0, 0}, 1.0f, {(i + 1) % 200}});
    const auto pMap = Load(DWSoundOcclusionChunk(scene).Bytes());
    ASSERT_TRUE(pMap);
    ADPropagationGraph& graph = pMap->mNodeGraph;
    ASSERT_EQ(graph.GetNbNodes(), 160u);
    // Node 1's connection is record 1, which leads to node 2, one unit away.
    const ADPropagationConnection* pLink = graph.GetNode(1).mpConnections;
    ASSERT_TRUE(pLink);
    EXPECT_EQ(pLink->mpNode, &graph.GetNode(2));
    EXPECT_FLOAT_EQ(pLink->mfDistance, 1.0f);
    // Connection records past 256 are dropped: node 0 links to 1 but node 159 leads nowhere
    // loaded, as its target 160 was dropped.
    EXPECT_EQ(graph.GetNode(159).mpConnections, nullptr);
}

// The older layout gives the places of its materials and triangles in the data, and so their
// sizes: 1000 bytes of nodes, 1000 of materials, then the triangles up to the data's end.
TEST(OcclusionMap, TheOlderLayoutPlacesItsPartsByTheirOffsets)
{
    DWBytes info;
    info.U32(2000).U32(1).U32(1000).U32(1); // Triangles at, their count, materials at, count.
    info.U32(BUCRCGenerate("Stone")).U32(0);

    DWBytes data;
    data.U32(ADOctreeNode::kFlag_Leaf).F32(0).F32(0).F32(0).F32(10).F32(10).F32(10);
    data.U32(1).U32(0); // One triangle, the first.
    while (data.Size() < 1000)
        data.U8(0);
    data.U32(0).F32(0.25f); // The material.
    while (data.Size() < 2000)
        data.U8(0);
    // The floor z = 0 between x = -5 and 5 and above y = -5: planes as n·p + d, edges outward.
    data.U32(0).F32(0).F32(0).F32(1).F32(0);
    for (const float x : {-5.0f, 5.0f, 0.0f})
        data.F32(x).F32(x == 0.0f ? 5.0f : -5.0f).F32(0);
    data.F32(0).F32(-1).F32(0).F32(-5);
    data.F32(1).F32(0).F32(0).F32(-5);
    data.F32(-1).F32(0).F32(0).F32(-5);
    data.U32(0);

    const DWBytes graph = DWBytes().U32(0).U32(0);
    const DWChunk chunk(kCMChunkType_Env_SoundOcclusion,
                        {DWChunk(kCMChunkType_SoundOctree_Info, info).Version(2),
                         DWChunk(kCMChunkType_SoundOctree_Data, data),
                         DWChunk(kCMChunkType_SoundOctree_Graph, graph)});
    std::string reason;
    const auto pMap = Load(chunk.Bytes(), &reason);
    ASSERT_TRUE(pMap) << reason;
    EXPECT_EQ(pMap->GetNbPrims(), 1u);
    EXPECT_EQ(pMap->FindAudioOcclusionMatIndexFromCRC(BUCRCGenerate("Stone"), true), 0);

    ADRayIntersectionOut out[kADMaxRayHits];
    u32 uiCount = 0;
    BUVector3 contact;
    float fContactK = 1.0f;
    pMap->CheckRayIntersection({{1, 1, 5}, {0, 0, -10}}, out, uiCount, kADMaxRayHits, 1, contact,
                               fContactK);
    ASSERT_EQ(uiCount, 1u);
    EXPECT_FLOAT_EQ(out[0].fDistance, 5.0f);
    EXPECT_FLOAT_EQ(out[0].fVolume, 0.25f);
    EXPECT_FLOAT_EQ(fContactK, 0.5f);
}
