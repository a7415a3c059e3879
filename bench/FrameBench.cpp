#include "Engine/Graphics/GRTransparencyList.h"
#include "Support/TestPicture.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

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

} // namespace
