/*
 * Times closest-hit rays and refills of a collision cache against a terrain of triangles.
 * PlacesOnHills sets up the terrain and 65,536 random places once, in statics, and both loops walk
 * round those places, so that no random numbers are drawn while the clock runs. The counters
 * report hits and triangles per iteration, which helps to tell a change in speed from a change in
 * the work.
 */
#include "Engine/Physic/Collision/PSColPrimCache.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Support/TestMaps.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kNbPlaces = 1 << 16;

/// Starts the engine on hills of as many triangles as the benchmark's argument, and returns random
/// places at the height of their middle.
const std::vector<BUVector3>& PlacesOnHills(const benchmark::State& state)
{
    const auto uiNbTriangles = static_cast<size_t>(state.range());
    // Two triangles to a cell, rounded up to a whole square: 50,000 gives 159 cells a side and
    // 50,562 triangles, and the resize below cuts the surplus. 3,200 gives exactly 40.
    const auto uiNbCells = static_cast<u32>(std::ceil(std::sqrt(uiNbTriangles / 2)));

    static const std::vector<BUVector3> sPlaces = [&] {
        TestRandom random;
        std::vector<BUVector3> places(kNbPlaces);
        // The half extent is taken from a side four cells shorter, which keeps the places off the
        // edge: 159 cells give 77.5.
        for (BUVector3& vPlace : places)
            vPlace = Mul(random.Point(0.5f * static_cast<float>(uiNbCells - 4)), {1, 0, 1});
        return places;
    }();
    static const TestMaps sEngine([&] {
        std::vector<DWTriangle> hills = Hills(uiNbCells);
        hills.resize(uiNbTriangles);
        return std::vector{DWCollisionMap().AddTriangles(hills).Chunk()};
    }());
    return sPlaces;
}

/// One closest-hit ray, with its middle at a random place.
void CastRay(benchmark::State& state, BUVector3 vRay, float fRadius)
{
    const std::vector<BUVector3>& places = PlacesOnHills(state);
    u32 uiNext = 0;
    double fNbHits = 0;
    for (auto _ : state) {
        // Stepping back by half the ray puts its middle on the place: the vertical ray starts 10
        // above it and ends 10 below.
        const BUVector3 vOrigin = places[uiNext++ % kNbPlaces] - vRay * 0.5f;
        PSRayIntersectOut out;
        if (gpRaycastMgrPtr->TestRayIntersection(EnvRay(vOrigin, vRay, fRadius), out))
            ++fNbHits;
    }
    state.counters["hits"] = {fNbHits, benchmark::Counter::kAvgIterations};
}

/// What a body of radius 1 pays when it leaves its cache's sphere.
void RefillCache(benchmark::State& state)
{
    const std::vector<BUVector3>& places = PlacesOnHills(state);
    PSColPrimCache cache;
    u32 uiNext = 0;
    double fNbTriangles = 0;
    for (auto _ : state) {
        // Without the reset, a place inside the last sphere could be served from the cache, and no
        // refill would be timed.
        cache.Reset();
        cache.Update({places[uiNext++ % kNbPlaces], 1.0f}, nullptr, 1, nullptr);
        fNbTriangles += cache.muiNbTriangles;
    }
    state.counters["triangles"] = {fNbTriangles, benchmark::Counter::kAvgIterations};
}

constexpr BUVector3 kvVertical{0, -20, 0};
constexpr BUVector3 kvSlanted{80, -6, 60};

BENCHMARK_CAPTURE(CastRay, , kvVertical, 0.0f)->Name("Ray/Terrain")->Arg(3200)->Arg(50000);
BENCHMARK_CAPTURE(CastRay, , kvSlanted, 0.0f)->Name("Ray/Slanted")->Arg(50000);
BENCHMARK_CAPTURE(CastRay, , kvVertical, 0.4f)->Name("Ray/Thick")->Arg(50000);
BENCHMARK(RefillCache)->Name("Cache/Refill")->Arg(50000);

} // namespace
