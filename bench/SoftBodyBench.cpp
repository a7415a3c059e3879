/*
 * Times a physics step with one cloth. The world is static, so each call empties it first and
 * destroys its cloth at the end.
 */
#include "API/APISoftBody.h"
#include "Support/TestPhysics.h"

#include <benchmark/benchmark.h>

namespace {

/// One step of a cloth of 20 by 20 particles, pinned at its corners and lying over a ball.
void StepCloth(benchmark::State& state)
{
    // Eighteen subdivisions give 20 particles a side, hence the 400 in the benchmark's name.
    constexpr u32 kSubdivisions = 18;
    constexpr SBClothFlags_e kFlags = kSBClothFlag_Pin00 | kSBClothFlag_Pin01 | kSBClothFlag_Pin10 |
                                      kSBClothFlag_Pin11 | kSBClothFlag_Shear;
    static TestPhysics world;
    world.RemoveAll();
    world.AddBall({0.0f, -0.8f, 0.0f}, 1.0f, 0.0f);
    SBClothParams params{{-2, 0, -2}, {-2, 0, 2},    {2, 0, -2},   {2, 0, 2},
                         kFlags,      kSubdivisions, kSubdivisions};
    const SoftBodyHandle hCloth =
        gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Cloth, &params, kSBCreationFlag_None);
    gpAPISoftBody->SpringSysAddCollisionObjFlags(hCloth, 1);
    gpAPISoftBody->SetActivationState(hCloth, kPSActivationState_AlwaysActive);
    // These steps run untimed, so that the loop does not measure the cloth's first fall onto the
    // ball.
    world.Step(60);

    for (auto _ : state)
        world.Step();
    gpAPISoftBody->SpringSysDestroy(hCloth);
}

BENCHMARK(StepCloth)->Name("Physics/Cloth/400")->Unit(benchmark::kMicrosecond);

} // namespace
