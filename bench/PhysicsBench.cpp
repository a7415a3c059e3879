#include "Support/TestPhysics.h"

#include <benchmark/benchmark.h>

namespace {

/// So tall a stack leans over in a few seconds if it may not sleep, so it is set straight every
/// TestPhysics::kStepsUpright steps.
constexpr u32 kStackHeight = 10;

/// One step of stacks of unit boxes on a static floor, once they have settled.
void StepStacks(benchmark::State& state, PSActivationState_e activation)
{
    static TestPhysics world;
    world.RemoveAll();
    world.AddGround();
    const TestPhysics::Stacks stacks =
        world.AddStacks(static_cast<u32>(state.range(0)) / kStackHeight, kStackHeight, activation);
    const std::vector<TestPhysicObj*>& boxes = stacks.boxes;

    u32 uiStep = 0;
    for (auto _ : state) {
        world.Step();
        if (++uiStep % TestPhysics::kStepsUpright == 0 && activation != kPSActivationState_Sleeping)
            stacks.Upright();
    }

    for (u32 i = kStackHeight - 1; i < boxes.size(); i += kStackHeight)
        state.counters["standing"] += boxes[i]->Position().y > kStackHeight - 1;
}

BENCHMARK_CAPTURE(StepStacks, , kPSActivationState_AlwaysActive)
    ->Name("Physics/Stacks")
    ->Arg(250)
    ->Arg(990)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StepStacks, , kPSActivationState_Sleeping)
    ->Name("Physics/Asleep")
    ->Arg(250)
    ->Unit(benchmark::kMicrosecond);

} // namespace
