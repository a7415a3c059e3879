#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZResourcesList.h"
#include "Platform/Host/HostExit.h"
#include "Support/TestEngine.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

namespace {

/// An engine with every resource slot taken, and the disc's resources in a random order. The
/// animation manager's built-in trees, which are counted under no type, take the slots that the
/// disc leaves.
struct FullTable {
    static constexpr u32 kCount = RZResourceMgr::kMaxResources - ANAnimationMgr::kBuiltInTree_Count;

    static const FullTable& Get()
    {
        static const FullTable* spTable = new FullTable;
        return *spTable;
    }

    static DWDisc MakeDisc()
    {
        DWDisc disc;
        for (u32 i = 0; i < kCount; ++i)
            disc.Main().Add(DWResourcesList(std::to_string(i), {}));
        return disc;
    }

    FullTable()
    {
        if (gpResourceMgrPtr->GetResourceCount(kResourceTypeAny) != kCount)
            HostFatal("the benchmark's resources did not load");
        TestRandom random;
        for (u32 i = 0; i < kCount; ++i) {
            names[i] = DWNameCRC(std::to_string(random.Index(kCount)));
            handles[i] = gpResourceMgrPtr->GetResourceHandleByCRC(RZResourcesList::kType, names[i]);
        }
    }

    TestEngine engine{MakeDisc()};
    u32 names[kCount];
    ResourceHandle handles[kCount];
};

void LookupByName(benchmark::State& state)
{
    const FullTable& table = FullTable::Get();
    u32 i = 0;
    for (auto _ : state) {
        const u32 uiName = table.names[i++ % FullTable::kCount];
        gpResourceMgrPtr->GetResourceByCRC<RZResourcesList>(uiName)->Release();
    }
}
BENCHMARK(LookupByName)->Name("Resource/LookupByName");

void LookupByHandle(benchmark::State& state)
{
    const FullTable& table = FullTable::Get();
    u32 i = 0;
    for (auto _ : state) {
        const ResourceHandle hResource = table.handles[i++ % FullTable::kCount];
        benchmark::DoNotOptimize(RZFromHandle<RZResourcesList>(hResource));
    }
}
BENCHMARK(LookupByHandle)->Name("Resource/LookupByHandle");

} // namespace
