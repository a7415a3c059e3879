#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZResourcesList.h"
#include "Support/TempDir.h"
#include "Support/TestEngine.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

/// An engine with every resource slot taken, and the table's resources in a random order. The
/// engine holds some resources of its own, so the table is written once it has started and
/// settled, in a package of its own, as large as the slots that are left.
class FullTable {
public:
    static const FullTable& Get()
    {
        static const FullTable* spTable = new FullTable;
        return *spTable;
    }

    /// Empty when the table is full; else why it is not.
    std::string error;
    std::vector<u32> names;
    std::vector<ResourceHandle> handles;

private:
    static constexpr u32 kPackageId = 2;
    static constexpr const char* kPackageName = "Table";

    static DWDisc MakeDisc(u32 uiCount)
    {
        DWDisc disc;
        DWPackage& table = disc.AddPackage({.uiID = kPackageId, .name = kPackageName});
        for (u32 i = 0; i < uiCount; ++i)
            table.Add(DWResourcesList(std::to_string(i), {}));
        return disc;
    }

    FullTable()
    {
        // The start-up package goes some frames after the main package has come.
        if (!engine.RunUntilSettled()) {
            error = "the engine did not settle after its start";
            return;
        }
        const u32 uiCount = RZResourceMgr::sHandles.GetNbFree();
        const TempDir dir;
        MakeDisc(uiCount).WriteTo(dir.Path());
        const std::string file = std::string(DWDisc::kDataDirectory) + "/" + kPackageName + ".pak";
        std::filesystem::copy_file(dir.Path() / file, engine.DiscPath() / file,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!engine.LoadPackage(kPackageId) || RZResourceMgr::sHandles.GetNbFree() != 0) {
            error = "the table of " + std::to_string(uiCount) + " resources did not load; " +
                    std::to_string(RZResourceMgr::sHandles.GetNbFree()) + " slots are free";
            return;
        }

        TestRandom random;
        for (u32 i = 0; i < uiCount; ++i) {
            names.push_back(DWNameCRC(std::to_string(random.Index(uiCount))));
            handles.push_back(
                gpResourceMgrPtr->GetResourceHandleByCRC(RZResourcesList::kType, names.back()));
        }
    }

    TestEngine engine{MakeDisc(0)};
};

/// The table, or null when the benchmark is to fail because it could not be made.
const FullTable* GetTable(benchmark::State& state)
{
    const FullTable& table = FullTable::Get();
    if (table.error.empty())
        return &table;
    state.SkipWithError(table.error.c_str());
    return nullptr;
}

void LookupByName(benchmark::State& state)
{
    const FullTable* pTable = GetTable(state);
    if (!pTable)
        return;
    size_t i = 0;
    for (auto _ : state) {
        const u32 uiName = pTable->names[i++ % pTable->names.size()];
        gpResourceMgrPtr->GetResourceByCRC<RZResourcesList>(uiName)->Release();
    }
}
BENCHMARK(LookupByName)->Name("Resource/LookupByName");

void LookupByHandle(benchmark::State& state)
{
    const FullTable* pTable = GetTable(state);
    if (!pTable)
        return;
    size_t i = 0;
    for (auto _ : state) {
        const ResourceHandle hResource = pTable->handles[i++ % pTable->handles.size()];
        benchmark::DoNotOptimize(RZFromHandle<RZResourcesList>(hResource));
    }
}
BENCHMARK(LookupByHandle)->Name("Resource/LookupByHandle");

} // namespace
