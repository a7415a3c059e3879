#include "DiscWriter/DWDisc.h"
#include "Engine/GEEngineMgr.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/Host/Host.h"
#include "Platform/Host/HostOptions.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pthread.h>

namespace {

/// How many more of the engine's threads the host grants before it refuses one.
int giThreadsUntilRefusal = -1;

/// Does what `main` does, for a few frames.
[[noreturn]] void RunProgram(const DWDisc& disc)
{
    // Switching off destroys nothing by itself.
    static const TempDir sDir;
    const std::filesystem::path& dir = sDir.Path();
    HostAtSwitchOff([] { std::filesystem::remove_all(sDir.Path()); });
    disc.WriteTo(dir / "disc");

    HostSwitchOn({.discDir = dir / "disc", .storageDir = dir / "storage", .uiFrames = 2});
    if (GEEngineMgr::PrepareProgram(0, nullptr))
        GEEngineMgr::Run();
    GEEngineMgr::LeaveProgram();
}

[[noreturn]] void RunRefusingThread(int iThread)
{
    giThreadsUntilRefusal = iThread;
    RunProgram(DWDisc());
}

[[noreturn]] void RunFailingModuleRead(u32 uiNth)
{
    DWDisc disc;
    disc.AddFile("gamelogic.rso", std::vector<u8>(300'000));
    DVDFailRead(uiNth);
    RunProgram(disc);
}

} // namespace

// The linker sends the engine's calls here.
extern "C" decltype(pthread_create) __real_pthread_create;
extern "C" int __wrap_pthread_create(pthread_t* pThread, const pthread_attr_t* pAttributes,
                                     void* (*pfnEntry)(void*), void* pArgument)
{
    if (giThreadsUntilRefusal-- == 0)
        return EAGAIN;
    return __real_pthread_create(pThread, pAttributes, pfnEntry, pArgument);
}

TEST(FailedStart, EndsWithStatusOneAndOneReasonWhicheverThreadIsRefused)
{
    // Two each for streaming and resources, one for disc errors, one that asks the sound kit for
    // the emitters' ranges, one that reads the sound kit's files, the kit's mixer, one that reads
    // the catalogue of streamed sounds, the network's socket worker, the movies' decoder, and the
    // two packages' loaders.
    constexpr int kThreadsOfAStart = 13;

    for (int iThread = 0; iThread < kThreadsOfAStart; ++iThread) {
        EXPECT_EXIT(RunRefusingThread(iThread), testing::ExitedWithCode(1),
                    "^tarrow: [^\n]*thread could not be started\n$")
            << iThread;
    }
}

TEST(FailedStart, AModuleThatCannotBeReadIsNotTakenForAMissingOne)
{
    // The read that opens it, and the one that brings it in.
    for (const u32 uiNth : {1, 2}) {
        EXPECT_EXIT(RunFailingModuleRead(uiNth), testing::ExitedWithCode(1),
                    "gamelogic.rso: the disc cannot be read")
            << uiNth;
    }
}
