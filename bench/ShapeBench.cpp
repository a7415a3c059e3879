/*
 * Times the collision test of one pair of shapes and reports the average number of contacts it
 * stores. CollidePair makes its random poses before the timed loop, which only steps through them
 * against one fixed lower shape; the registrations at the end choose the shapes, the height and
 * the largest tilt.
 */
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kNbPoses = 64;

/// One pair test, with its contacts stored, of a shape at the origin and another that lies on it at
/// some height: pushed aside, turned about the vertical and tilted at random.
void CollidePair(benchmark::State& state, const DWShape& lowerKind, const DWShape& upperKind,
                 float fHeight, float fMaxTilt)
{
    TestRandom random;
    const TestShape lower(lowerKind);
    std::vector<TestShape> uppers;
    for (u32 i = 0; i < kNbPoses; ++i) {
        const BUMatrix turn = BUMatrix::Rotation(kvAxisY, random.Float(0.0f, kfPi));
        const BUMatrix tilt = BUMatrix::Rotation(kvAxisX, random.Float(0.0f, fMaxTilt));
        // The factor of 0 for y drops the random height, so fHeight alone decides how far apart
        // the shapes are.
        const BUVector3 vPosition = Mul(random.Point(0.3f), {1, 0, 1}) + kvAxisY * fHeight;
        uppers.emplace_back(upperKind, turn * tilt * BUMatrix::Translation(vPosition));
    }

    u32 uiNext = 0;
    u64 uiNbContacts = 0;
    for (auto _ : state) {
        // A new manifold for each test keeps the contacts of one pose out of the next one's count.
        PSManifold manifold;
        PSCheckColPrimVsPrim pair{.pManifold = &manifold};
        lower->CheckCollisionRB(uppers[uiNext++ % kNbPoses].Get(), pair);
        uiNbContacts += manifold.muiNbPointContacts;
    }
    state.counters["contacts"] = {static_cast<double>(uiNbContacts),
                                  benchmark::Counter::kAvgIterations};
}

DWShape Box()
{
    return DWShape::Box(BUVector3(1.0f));
}

DWShape Hull()
{
    return DWShape::Hull(DWConvexHull::Box(BUVector3(1.0f)));
}

BENCHMARK_CAPTURE(CollidePair, , Box(), Box(), 1.99f, 0.0f)->Name("Pair/BoxBox/Resting");
BENCHMARK_CAPTURE(CollidePair, , Box(), Box(), 1.9f, 1.0f)->Name("Pair/BoxBox/Tumbling");
BENCHMARK_CAPTURE(CollidePair, , Hull(), Box(), 1.99f, 0.0f)->Name("Pair/GJK/HullBox");
BENCHMARK_CAPTURE(CollidePair, , Hull(), Box(), 1.6f, 1.0f)->Name("Pair/EPA/HullBox");
BENCHMARK_CAPTURE(CollidePair, , Hull(), DWShape::Sphere(1.0f), 0.7f, 0.0f)
    ->Name("Pair/EPA/HullSphere");

} // namespace
