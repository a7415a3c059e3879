#include "Platform/Types.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr u32 kLiveBlocks = 10'000;
constexpr u32 kMinSize = 16;
constexpr u32 kMaxSize = 256;

struct Replacement {
    u16 uiBlock;
    u16 uiSize;
};

/// Drawn beforehand, so that the generator is not timed.
std::vector<Replacement> DrawReplacements(size_t uiCount)
{
    std::mt19937 random(1);
    std::vector<Replacement> replacements(uiCount);
    for (Replacement& replacement : replacements) {
        replacement.uiBlock = static_cast<u16>(random() % kLiveBlocks);
        replacement.uiSize = static_cast<u16>(kMinSize + random() % (kMaxSize - kMinSize + 1));
    }
    return replacements;
}

/// An iteration replaces a random one of the live blocks with one of a random size.
template <void* (*Alloc)(size_t), void (*Free)(void*)>
void Churn(benchmark::State& state)
{
    constexpr size_t kCycle = 1 << 18;
    const std::vector<Replacement> replacements = DrawReplacements(kCycle);
    std::vector<void*> blocks(kLiveBlocks);
    const auto Replace = [&blocks](Replacement replacement) {
        Free(blocks[replacement.uiBlock]);
        blocks[replacement.uiBlock] = Alloc(replacement.uiSize);
    };

    // Fills every place, and leaves the heap as fragmented as it will get.
    for (const Replacement replacement : replacements)
        Replace(replacement);

    size_t uiStep = 0;
    for (auto _ : state)
        Replace(replacements[uiStep++ % kCycle]);

    for (void* pBlock : blocks)
        Free(pBlock);
}

void ChurnEngine(benchmark::State& state)
{
    // In the whole engine, where the graphics layer hears of every free.
    [[maybe_unused]] static const auto* const spEngine = new TestEngine({.bVirtualClock = false});
    Churn<(::operator new), (::operator delete)>(state);
}
BENCHMARK(ChurnEngine)->Name("Heap/Churn");

void ChurnMalloc(benchmark::State& state)
{
    Churn<std::malloc, std::free>(state);
}
BENCHMARK(ChurnMalloc)->Name("Heap/ChurnMalloc");

} // namespace
