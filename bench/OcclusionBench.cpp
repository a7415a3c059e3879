/*
 * Times how the audio occlusion manager brings its nodes up to date as a listener moves through a
 * generated maze. The maze is written out as a chunk and loaded back through a memory stream, so
 * the map comes from the engine's own loading code. Manager and map are locals: the manager is
 * published through the global pointer and the map linked into its list, and both ties are undone
 * before the function returns.
 */
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWSoundOcclusion.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kColumns = 16;
constexpr u32 kRows = 10; ///< 160 nodes.
constexpr float kSpacing = 4.0f;
constexpr u32 kNbWalls = 120;
constexpr u32 kUpdates = 25;

/// A grid of propagation nodes, each linked to its four neighbours, among upright walls.
DWSoundOcclusion Maze()
{
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    for (u32 r = 0; r < kRows; ++r) {
        for (u32 c = 0; c < kColumns; ++c) {
            DWSoundPathNode node{
                {static_cast<float>(c) * kSpacing, 1.0f, static_cast<float>(r) * kSpacing},
                0.9f,
                {}};
            // Nodes are stored row by row, so a node's index is r * 16 + c: row 2, column 3 is 35,
            // with links to 34, 36, 19 and 51. The guards leave out links beyond the edge and keep
            // the unsigned subtraction from wrapping.
            if (c > 0)
                node.links.push_back(r * kColumns + c - 1);
            if (c + 1 < kColumns)
                node.links.push_back(r * kColumns + c + 1);
            if (r > 0)
                node.links.push_back((r - 1) * kColumns + c);
            if (r + 1 < kRows)
                node.links.push_back((r + 1) * kColumns + c);
            scene.nodes.push_back(node);
        }
    }
    TestRandom random(11);
    for (u32 i = 0; i < kNbWalls; ++i) {
        const BUVector3 a{random.Float(0, kColumns * kSpacing), 0.0f,
                          random.Float(0, kRows * kSpacing)};
        const BUVector3 b = a + BUVector3{random.Float(-6, 6), 0, random.Float(-6, 6)};
        const BUVector3 up{0, 3, 0};
        // Two triangles make the upright rectangle a, b, b + up, a + up. At 3 high it tops both
        // the nodes at 1 and the listener at 1.5.
        scene.triangles.push_back({{a, b, b + up}});
        scene.triangles.push_back({{a, b + up, a + up}});
    }
    return scene;
}

/// 25 listener updates of one map of 160 nodes, every node's visibility ray cast each time as
/// after a change of the walls.
void OcclusionUpdate(benchmark::State& state)
{
    const DWBytes bytes = DWSoundOcclusionChunk(Maze()).Bytes();
    BUMemStream stream(bytes);
    LDChunk chunk;
    ADOcclusionMap map;
    if (!chunk.Read(stream) || !map.Load(chunk, stream)) {
        state.SkipWithError("the map did not load");
        return;
    }
    ADAudioOcclusionMgr mgr;
    gpAudioOcclusionMgrPtr = &mgr;
    mgr.mOcclusionMapsList.PushFront(&map);

    float fStep = 0.0f;
    for (auto _ : state) {
        for (u32 i = 0; i < kUpdates; ++i) {
            mgr.mbChangesInOcclusionMap = true;
            fStep += 0.37f;
            // The listener moves along x at z = 13, between the rows of nodes at 12 and 16, and
            // starts again at 64, after about 173 updates.
            const BUVector3 listener{std::fmod(fStep, static_cast<float>(kColumns) * kSpacing),
                                     1.5f, 13.0f};
            mgr.UpdateListenerNodes(0, true, listener);
        }
        benchmark::DoNotOptimize(map.mNodeGraph.GetSortedNodes(0).GetCount());
    }
    mgr.mOcclusionMapsList.Remove(&map);
    gpAudioOcclusionMgrPtr = nullptr;
}

} // namespace

BENCHMARK(OcclusionUpdate)->Name("Occlusion/Update")->Unit(benchmark::kMicrosecond);
