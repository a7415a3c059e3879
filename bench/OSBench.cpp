#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSMutex.h"
#include "Support/TestThread.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

namespace {

/// The host's locks are cheaper in a process that has never had a second thread.
void SwitchOnWithThreads()
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        HostSwitchOn({.bVirtualClock = false});
        std::thread([] {}).join();
    });
}

void Mutex(benchmark::State& state)
{
    SwitchOnWithThreads();
    OSMutex mutex;
    for (auto _ : state) {
        OSLockMutex(&mutex);
        OSUnlockMutex(&mutex);
    }
}
BENCHMARK(Mutex)->Name("OS/Mutex");

void MutexStd(benchmark::State& state)
{
    SwitchOnWithThreads();
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(MutexStd)->Name("OS/MutexStd");

/// Two threads yield to each other; an iteration is one switch.
void ThreadSwitch(benchmark::State& state)
{
    SwitchOnWithThreads();
    bool bDone = false;
    const TestThread partner(kOSPriority_Main, [&] {
        while (!bDone)
            OSYieldThread();
    });
    while (state.KeepRunningBatch(2))
        OSYieldThread();
    bDone = true;
}
BENCHMARK(ThreadSwitch)->Name("OS/ThreadSwitch");

} // namespace
