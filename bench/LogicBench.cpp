/*
 * Times the logic manager's share of a frame for a crowd of objects, and checks that the states
 * really ran. Crowd writes the objects to a disc, starts an engine on it and runs two frames
 * before anything is timed.
 */
#include "API/APILogic.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <benchmark/benchmark.h>

namespace {

/// An engine whose objects each have one state that does next to nothing.
struct Crowd {
    explicit Crowd(s64 iCount)
    {
        for (s64 i = 0; i < iCount; ++i)
            logic.AddObject(disc.Main(), std::to_string(i), {{"Stopwatch"}});
        pEngine = new TestEngine(disc);
        pEngine->RunFrames(2);
    }

    // Object "0" answers message 1 with its count of updates, so the crowd needs at least one
    // object.
    [[nodiscard]] u32 CountUpdates() const
    {
        return gpAPILogic->SendMessage(logic.Find("0"), nullptr, 1, nullptr);
    }

    // logic is built from disc, and members are initialised in the order they are declared, so
    // disc must stay first.
    DWDisc disc;
    TestLogic logic{disc};
    TestEngine* pEngine;
};

void Update(benchmark::State& state)
{
    static const Crowd* spCrowd = new Crowd(state.range());
    const u32 uiBefore = spCrowd->CountUpdates();
    for (auto _ : state) {
        gpLogicMgrPtr->Update(1.0f / 60.0f);
        gpLogicMgrPtr->ProcessPostLogicUpdates();
        gpLogicMgrPtr->ProcessInstanceToRemove();
    }
    if (spCrowd->CountUpdates() - uiBefore != state.iterations())
        state.SkipWithError("the states did not run");
}
BENCHMARK(Update)->Name("Logic/Update")->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace
