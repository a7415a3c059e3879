#include "Support/TestPhysics.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kStackHeight = 10;
constexpr u32 kStacksInRow = 10;

/// So tall a stack leans over in a few seconds if it may not sleep, so it is set straight this
/// often.
constexpr u32 kStepsUpright = 30;

/// One step of stacks of unit boxes on a static floor, once they have settled.
void StepStacks(benchmark::State& state, PSActivationState_e activation)
{
    static TestPhysics world;
    world.RemoveAll();
    world.AddGround();
    std::vector<TestPhysicObj*> boxes;
    for (u32 i = 0; i < state.range(0) / kStackHeight; ++i) {
        const BUVector3 vFoot(3.0f * static_cast<float>(i % kStacksInRow), 0.0f,
                              3.0f * static_cast<float>(i / kStacksInRow));
        for (TestPhysicObj* pBox : world.AddStack(vFoot, kStackHeight))
            boxes.push_back(pBox);
    }
    world.Step(kStepsUpright);
    std::vector<BUMatrix> poses;
    for (const TestPhysicObj* pBox : boxes) {
        (*pBox)->OverrideActivationState(activation);
        poses.push_back((*pBox)->mGOTransform);
    }

    u32 uiStep = 0;
    for (auto _ : state) {
        world.Step();
        if (++uiStep % kStepsUpright == 0 && activation != kPSActivationState_Sleeping) {
            for (u32 i = 0; i < boxes.size(); ++i)
                boxes[i]->Place(poses[i]);
        }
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
