/*
 * Starts the one engine that a target's inputs share, and measures what each input leaves behind
 * in it. A target gets the engine first, then passes its work as a cycle to the leak check, which
 * compares the engine's heaps around it; a package target can put its file on the disc and load
 * and unload it within that cycle. A broken expectation ends in an abort, while a refused input
 * simply returns. The engine pointer and the first heap total last from call to call, so inputs
 * are not wholly independent.
 */
#include "FuzzEngine.h"

#include "BaseUtils/BUFailure.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/Disc/DVDControl.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace Fuzz {
namespace {

TestEngine* gpEngine = nullptr;

void RemoveEngineFiles()
{
    // The engine itself runs on until the process ends; only its disc and storage go.
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing, which
    // would end the process from within an exit handler.
    std::filesystem::remove_all(gpEngine->DiscPath().parent_path(), error);
}

} // namespace

// Both arguments matter at the first call only; later calls ignore them and return the same
// engine.
TestEngine& Engine(DWDisc (*pfnMakeDisc)(), void (*pfnWarmUp)(TestEngine&))
{
    if (!gpEngine) {
        gpEngine = new TestEngine(pfnMakeDisc());
        std::atexit(RemoveEngineFiles);
        // The main package's file is closed after a while; that must be over before the first
        // input, or it would look like the input's doing.
        gpEngine->RunFrames(90);
        if (pfnWarmUp)
            pfnWarmUp(*gpEngine);
    }
    return *gpEngine;
}

void RunWithoutLeaks(const std::function<void()>& cycle, const char* pszWhat)
{
    using Figures = std::array<size_t, kMemoryHeap_Count>;
    const auto measure = [] {
        Figures used{};
        for (int iHeap = 0; iHeap < kMemoryHeap_Count; ++iHeap)
            used[iHeap] = gpMemoryMgr->GetUsedSize(static_cast<MemoryHeaps_e>(iHeap));
        return used;
    };
    const auto total = [](const Figures& used) { return std::reduce(used.begin(), used.end()); };
    // What is kept for good has a limit; a leak that each new input makes once has none.
    constexpr size_t kMostKeptForGood = 8u << 20;
    // Being static, this is measured once, at the first call, and is the base for every later
    // cycle.
    static const size_t suiFirst = total(measure());

    // If a heap goes from 1000 to 1200 bytes, the cycle runs again: 1200 to 1200 passes, 1200 to
    // 1400 faults. The cycle must therefore be repeatable.
    for (int iRun = 0; iRun < 2; ++iRun) {
        const Figures before = measure();
        cycle();
        const Figures after = measure();
        // Checked before the comparison below, so growth that the second run would excuse still
        // adds up against the limit.
        if (total(after) > suiFirst + kMostKeptForGood)
            Fault("the engine's heaps grow from input to input");
        if (after == before)
            return;
        if (iRun == 0)
            continue;
        for (int iHeap = 0; iHeap < kMemoryHeap_Count; ++iHeap)
            if (after[iHeap] != before[iHeap])
                std::fprintf(stderr, "fuzz: heap %d held %zu bytes and then %zu\n", iHeap,
                             before[iHeap], after[iHeap]);
    }
    Fault(pszWhat);
}

void PutFile(TestEngine& engine, const char* pszName, const char* pszExtension,
             std::span<const u8> bytes)
{
    const std::filesystem::path path = engine.DiscPath() / DWDisc::kDataDirectory / pszName;
    for (const char* pszOther : {".pak", ".pkz"})
        std::filesystem::remove(std::filesystem::path(path).replace_extension(pszOther));
    DWWriteFile(std::filesystem::path(path).replace_extension(pszExtension), bytes);
}

void Fault(const char* pszWhat)
{
    std::fprintf(stderr, "fuzz: %s\n", pszWhat);
    std::abort();
}

void ForgetFailure()
{
    (void)BUTakeFailure();
}

bool CyclePackage(TestEngine& engine, u16 uiID)
{
    gpPackageMgrPtr->LoadPackage(uiID, kGameObjHandleInvalid, kPKLoadFlag_Activate,
                                 kLoadingPriority_Medium);
    const PKPackage* pPackage = nullptr;
    // A package that is gone counts as settled too, and leaves the pointer null.
    const bool bSettled = engine.RunUntil([&] {
        pPackage = gpPackageMgrPtr->GetPackage(uiID);
        return !pPackage || pPackage->HasFlag(kPKFlag_Active | kPKFlag_LoadFailed);
    });
    if (!bSettled)
        Fault("a package's load never ends");
    // Read before the unload, after which the pointer must not be used.
    const bool bActive = pPackage && pPackage->HasFlag(kPKFlag_Active);

    engine.RunFrames();
    gpPackageMgrPtr->UnloadPackage(uiID);
    if (!engine.RunUntilSettled())
        Fault("the engine never settles");
    if (gpPackageMgrPtr->GetPackage(uiID))
        Fault("a package is never unloaded");
    return bActive;
}

void RunWithoutLeaksOrOpenFiles(const std::function<void()>& cycle, const char* pszWhat)
{
    RunWithoutLeaks(
        [&] {
            // Counted inside the cycle, so that a second run is checked against its own start.
            const u32 uiOpenFiles = DVDGetCounters().uiOpenFiles;
            cycle();
            if (DVDGetCounters().uiOpenFiles != uiOpenFiles)
                Fault("a package's file stays open");
            ForgetFailure();
        },
        pszWhat);
}

} // namespace Fuzz
