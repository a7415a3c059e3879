#include "API/APIPackage.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Platform/GX/GXInspect.h"
#include "Scenes/SampleDisc.h"
#include "Support/TestPicture.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

namespace {

void SortTransparent(benchmark::State& state)
{
    const u32 uiCount = static_cast<u32>(state.range(0));
    TestRandom random;
    GRTransparencyList list;
    list.Begin(uiCount);
    for (u32 i = 0; i < uiCount; ++i)
        list.Add({.uiType = eTransType_3dObject, .fZ = random.Float(1.0f, 500.0f)});

    std::vector<TransSortEntry*> sorted(uiCount);
    for (auto _ : state) {
        list.Sort(sorted);
        benchmark::DoNotOptimize(sorted.data());
    }
    list.End();
}
BENCHMARK(SortTransparent)->Name("Frame/SortTransparent")->Arg(4096);

/// The whole engine's frame, with a camera that sees nothing.
void Empty(benchmark::State& state)
{
    static TestPicture& picture = *new TestPicture;
    for (auto _ : state)
        picture.RunFrames();
}
BENCHMARK(Empty)->Name("Frame/Empty");

// The ball goes out through the far gate and comes back once in each cycle, so that the garden
// streams in and goes again.
constexpr u32 kFirstTurn = 180; ///< By then it is well into the garden.
constexpr u32 kCycle = 140;
constexpr u32 kCycles = 100; ///< Enough for many repetitions.
constexpr u32 kWarmUp = 320; ///< Out, back and out again: every shader has been seen.

/// Along the lane from the start, round the monument's left, out through the gate, with B cutting
/// short the cutscene of the first visit; then back in and out again for the rest of the run.
std::string RouteThroughTheGate()
{
    std::string route = "0 0 stick 0 1\n19 0 stick 1 0\n31 0 stick 0 1\n67 0 stick 1 0\n"
                        "77 0 stick 0 1\n191 0 press b\n193 0 release b\n";
    for (u32 uiFrame = kFirstTurn; uiFrame < kFirstTurn + kCycles * kCycle; uiFrame += kCycle) {
        route += std::to_string(uiFrame) + " 0 stick 0 -1\n";
        route += std::to_string(uiFrame + kCycle / 2) + " 0 stick 0 1\n";
    }
    return route;
}

/// The sample disc with its own logic module, played with the route above.
struct CourtyardPlay {
    CourtyardPlay() : engine(Disc(), Options(input)) {}

    /// Mesa's software renderer then rasterises on the drawing thread. Its own threads would wake
    /// at every flush to find nothing to draw, and their waking would be counted as the frame's.
    static bool KeepToOneThread() { return setenv("LP_NUM_THREADS", "0", 1) == 0; }

    static DWDisc Disc()
    {
        DWDisc disc = MakeSampleDisc();
        std::ifstream file(SAMPLE_LOGIC_MODULE, std::ios::binary);
        disc.AddFile("gamelogic.rso", std::vector<u8>(std::istreambuf_iterator<char>(file), {}));
        return disc;
    }

    static HostOptions Options(const TempDir& dir)
    {
        std::ofstream(dir.Path() / "input") << RouteThroughTheGate();
        return {.inputFile = dir.Path() / "input", .engineArguments = {"tarrow"}};
    }

    bool bOneThread = KeepToOneThread();
    TempDir input;
    TestEngine engine;
};

/// A frame of the sample courtyard under its own logic, with the ball rolling through the far gate
/// and back, so that physics, the logic and streaming all have work: the garden comes in and goes
/// once in the measured frames. Rasterising is kept out of the figure by discarding every
/// primitive before it becomes pixels, and by keeping the software renderer off threads of its
/// own. The CPU time is then the whole process's: the engine's threads, and the graphics driver's
/// work on the drawing thread (state, uploads, vertex shading), which a console's GPU would take
/// off the CPU. The time column is real time on the virtual clock, which never waits for a
/// retrace.
void Courtyard(benchmark::State& state)
{
    static CourtyardPlay play;
    static bool sbWarm = false;
    if (!std::exchange(sbWarm, true)) {
        GXDiscardPixels(true);
        play.engine.RunFrames(kWarmUp);
    }

    const u64 uiShaders = GXGetCounters().uiShadersCompiled;
    bool bGardenIn = gpAPIPackage->IsActivated(kSamplePackage_Garden);
    u32 uiComings = 0, uiGoings = 0;
    for (auto _ : state) {
        play.engine.RunFrames();
        const bool bIn = gpAPIPackage->IsActivated(kSamplePackage_Garden);
        if (bIn != bGardenIn)
            ++(bIn ? uiComings : uiGoings);
        bGardenIn = bIn;
    }
    if (state.iterations() >= kCycle && (uiComings == 0 || uiGoings == 0))
        state.SkipWithError("the garden did not come in and go");
    state.counters["shaders_compiled"] = double(GXGetCounters().uiShadersCompiled - uiShaders);
}
BENCHMARK(Courtyard)
    ->Name("Frame/Courtyard")
    ->Iterations(kCycle)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
