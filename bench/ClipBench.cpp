/*
 * Measures a clipping pass over spheres and walls, for one camera or four. Populate fills a world
 * and runs a first pass outside the timing. Each iteration of ClipFrame then shifts some spheres
 * and clips again, so the figure holds both the moves and the pass.
 */
#include "Support/TestClipWorld.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kWorldExtent = 400.0f;

BUVector3 OnTheGround(TestRandom& random)
{
    return Mul(random.Point(kWorldExtent), {1.0f, 0.02f, 1.0f});
}

/// A flat world with 32 walls, seen from its edge.
void Populate(TestClipWorld& world, s64 iObjects, int iCameras)
{
    world.AddPiece({kvZero, {kWorldExtent, 10.0f, kWorldExtent}});
    for (s64 i = 0; i < iObjects; ++i)
        world.AddSphere({OnTheGround(world.random), 1.0f});
    for (int i = 0; i < 32; ++i) {
        // Depth counts from the cameras at z = -200. Spread and size grow with it, the size from 6
        // at depth 40 to 33.9 at 226, so near and far walls look equally large.
        const float fDepth = 40.0f + 6.0f * i;
        const float fAcross = world.random.Float(-0.8f, 0.8f) * fDepth;
        world.AddWall(BUMatrix::Translation({fAcross, 0, fDepth - 200.0f}), 0.15f * fDepth);
    }
    for (int i = 0; i < iCameras; ++i)
        world.AddCamera(BUMatrix::Translation({10.0f * i, 0, -200.0f}), 1u << i);
    world.Clip(100);
}

/// A tenth of the objects move, then the pass runs.
void ClipFrame(benchmark::State& state, int iCameras)
{
    static TestClipWorld world;
    if (world.spheres.empty())
        Populate(world, state.range(0), iCameras);

    for (auto _ : state) {
        for (size_t i = 0; i < world.spheres.size(); i += 10) {
            BUSphere volume = world.spheres[i].GetBoundingVolume();
            // The zero keeps each sphere at its height.
            volume.mOrigin += Mul(world.random.Point(0.5f), {1.0f, 0.0f, 1.0f});
            world.spheres[i].SetBoundingVolume(volume);
        }
        world.Clip();
    }
}

BENCHMARK_CAPTURE(ClipFrame, , 1)->Name("Clip/Frame")->Arg(1024)->Arg(9216);
BENCHMARK_CAPTURE(ClipFrame, , 4)->Name("Clip/FourCameras")->Arg(9216);

} // namespace
