/*
 * Loads a package on a thread of its own and tells the outcome through package flags, not return
 * values. Preload stores the request and StartLoad creates the thread, whose entry function waits
 * for its turn, claims the shared work buffer and runs Load. Load reads the chunks under the
 * manager's package lock, waits without that lock for second-stage data, and initialises the
 * objects last. ReleaseLoadingThread has to be called from another thread before the package can
 * start loading again.
 */
#include "BaseUtils/BUAssert.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageLoadingThread.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Package/PKPackageSet.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Host/HostExit.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kThreadPriority = 18;
constexpr u32 kThreadStackSize = 0x8000;
constexpr u32 kWorkBufferSize = 0x18000;
constexpr s64 kPollMs = 10;
constexpr s64 kWorkBufferPollMs = 1;

/// The package's own loading thread reads it and builds its objects; nothing else does. Only the
/// assertions ask, so a build without them has no call.
[[maybe_unused]] bool IsLoadingThread(const PKPackageLoadingThread* pThread)
{
    return pThread && pThread->mThread == OSGetCurrentThread();
}

/// Holds the manager's package lock for a loading thread, which is marked as its owner meanwhile.
class ScopedPackageLock {
public:
    explicit ScopedPackageLock(PKPackageLoadingThread& thread) : mThread(thread)
    {
        BUAssert(IsLoadingThread(&thread) && !thread.mbOwningPackageMgrCriticalSection);
        gpPackageMgrPtr->mCriticalPackageCS.Enter();
        // Set after entering and cleared before leaving, so the mark is true only while this
        // thread is inside the section. The assertion above rejects a nested lock.
        mThread.mbOwningPackageMgrCriticalSection = true;
    }
    ~ScopedPackageLock()
    {
        mThread.mbOwningPackageMgrCriticalSection = false;
        gpPackageMgrPtr->mCriticalPackageCS.Leave();
    }

private:
    PKPackageLoadingThread& mThread;
};

/// False if the engine quits before the condition holds.
template <class Condition>
bool WaitUntil(Condition condition)
{
    // Quitting is tested first, so a condition that already holds still gives false once the
    // engine is shutting down.
    while (!gpEngineMgrPtr->mbQuit) {
        if (condition())
            return true;
        OSSleepMilliseconds(kPollMs);
    }
    return false;
}

/// A package's sound banks refer to the catalogue of streamed sounds.
bool AreStreamedSoundsKnown()
{
    return gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_StreamsParsingEnded;
}

void SetStreamPriority(STIOStream& stream, LoadingPriorities_e ePriority)
{
    // Indexed by the loading priority, so the entries must stay in that enum's order. A value
    // beyond the last one leaves the stream's priority as it was.
    constexpr STIOStream::Priorities_e kByLoadingPriority[] = {
        STIOStream::kPriority_Uninterruptible,
        STIOStream::kPriority_High,
        STIOStream::kPriority_Medium,
        STIOStream::kPriority_Low,
    };
    if (ePriority <= kLoadingPriority_Low)
        stream.SetPriority(kByLoadingPriority[ePriority]);
}

u32 GetOpenFlags(const char* pszName, u32 uiLoadFlags)
{
    u32 uiOpenFlags = BUStream::kR | BUStream::kFetchFirstData;
    if ((uiLoadFlags & kPKLoadFlag_Cache) && std::strncmp(pszName, "L:", 2) == 0)
        uiOpenFlags |= BUStream::kCache;
    if (uiLoadFlags & kPKLoadFlag_Optional)
        uiOpenFlags |= BUStream::kOptional;
    return uiOpenFlags;
}

} // namespace

void PKPackageBC::Preload(u32 uiPackageID, GameObjHandle hNotifyHandle, u32 uiLoadFlags,
                          LoadingPriorities_e uiPriority, u32 uiCachePriority,
                          const void* pPakDataInMem, u32 uiPakDataInMemSize)
{
    muiPackageID = uiPackageID;
    mhNotifyHandle = hNotifyHandle;
    SetLoadFlags(uiLoadFlags);
    muiLoadingPriority = uiPriority;
    muiCachePriority = uiCachePriority;
    mpMemSource = pPakDataInMem;
    // A null source gets size zero whatever the caller passed, so GetMemSource yields an empty
    // span.
    muiMemSourceSize = pPakDataInMem ? uiPakDataInMemSize : 0;
    AddFlags(kPKFlag_Loading);
}

void PKPackageBC::StartLoad()
{
    // One loading thread at a time: the last one was released before the package loads again.
    BUAssert(!mpLoadingThread);
    // Set before the thread starts, because the thread clears it when it ends; set afterwards, it
    // could mark a finished thread as running.
    AddFlags(kPKFlag_LoadThreadRunning);

    char szThreadName[64];
    // With a 36-character name and a five-digit ID the text takes 8 + 36 + 2 + 5 + 9 = 60
    // characters, which fits; snprintf cuts a longer one.
    std::snprintf(szThreadName, sizeof(szThreadName), "Package %.36s (%u) loading", GetName(),
                  muiPackageID);
    mpLoadingThread = new PKPackageLoadingThread(Self());
    if (!mpLoadingThread->StartThread(kThreadPriority, kThreadStackSize, szThreadName)) {
        BUFail("its loading thread could not be started");
        ReportFailure();
        // No thread will run to clear these flags. They go after the failure is flagged, so that
        // whoever sees loading end can already see that it failed.
        RemoveFlags(kPKFlag_Loading | kPKFlag_LoadThreadRunning);
    }
}

void PKPackageBC::ReleaseLoadingThread()
{
    BUAssert(mpLoadingThread && !IsLoadingThread(mpLoadingThread));
    // The thread uses both its object and the package until it returns, so the object may be
    // deleted only after the join. A thread joining itself would wait forever, hence the
    // assertion.
    mpLoadingThread->JoinThread();
    delete std::exchange(mpLoadingThread, nullptr);
}

u32 PKPackageLoadingThread::MainThreadEntryFn()
{
    BUAssert(mpPackage->mpLoadingThread == this);
    MTThreadData* pThreadData = MTThreadMgr::GetThreadData();
    pThreadData->muiThreadType = kMTThreadTypes_Loading;

    // Another package holds this thread back only while it is the manager's current one and still
    // loading. The result is ignored: on quitting, the thread still runs through the steps below,
    // so that the buffer is given back and the flags are cleared.
    WaitUntil([this] {
        const PKPackage* pLoading = gpPackageMgrPtr->mpLoadingPackage;
        return !pLoading || pLoading == mpPackage || !pLoading->HasFlag(kPKFlag_Loading);
    });

    PKPackageST::InitLoadingThread();
    pThreadData->pPostedDelayedMsgs = &mpPackage->mPostedDelayedMessages;
    mpPackage->Load();
    PKPackageST::DestroyLoadingThread();

    // Cleared last and on every outcome, so the end of loading does not mean success;
    // kPKFlag_LoadFailed tells of a failure.
    mpPackage->RemoveFlags(kPKFlag_Loading | kPKFlag_LoadThreadRunning);
    return 0;
}

void PKPackageST::InitLoadingThread()
{
    // The one work buffer serves a single loading thread at a time. A non-null pointer means that
    // it is taken, until DestroyLoadingThread resets it.
    while (mpLoadingWorkBuf)
        OSSleepMilliseconds(kWorkBufferPollMs);
    mpLoadingWorkBuf = BUAlloc(kWorkBufferSize, kDefaultAlignment, kMemoryHeap_Custom);
    gpMemoryMgr->InitLoadingWorkBuffer(BUGetThreadId(), static_cast<u8*>(mpLoadingWorkBuf),
                                       kWorkBufferSize);
}

void PKPackageST::DestroyLoadingThread()
{
    gpMemoryMgr->DestroyLoadingWorkBuffer();
    BUFree(std::exchange(mpLoadingWorkBuf, nullptr));
}

void PKPackageBC::Load()
{
    BUAssert(IsLoadingThread(mpLoadingThread));
    // If the engine quits during this wait, the load ends without being flagged as failed.
    if (muiPackageID > kPackageID_Main && !WaitUntil(AreStreamedSoundsKnown))
        return;

    // Started after the wait for the catalogue, so the load time leaves that out but includes
    // waiting for the lock and the second stage.
    const BUTimer timer(true);
    const STAutoLockCaching lockCaching;
    if (!(muiLoadFlags & kPKLoadFlag_FromMemory ? LoadFromMemory() : LoadFromFile()))
        return ReportFailure();

    // When quitting cuts this wait short, the objects are not initialised and the load time is not
    // set.
    if (WaitForSecondStage()) {
        InitObjects();
        mfLoadTime = timer.GetTime();
    }
}

std::span<const u8> PKPackageBC::GetMemSource() const
{
    return {static_cast<const u8*>(mpMemSource), muiMemSourceSize};
}

bool PKPackageBC::LoadFromMemory()
{
    // Counts as success though nothing is read, so Load still goes on to the second stage and the
    // objects.
    if (muiLoadFlags & kPKLoadFlag_IgnoreMemory)
        return true;

    const ScopedPackageLock lock(*mpLoadingThread);
    BUMemStream stream(GetMemSource());
    const bool bOk = LoadChunks(stream);
    mfUnusedStreamTime = 0.0f;
    return bOk;
}

bool PKPackageBC::LoadFromFile()
{
    STIOStream& stream = *mpLoadingStream;
    // Has to precede the open, which already asks for the first data.
    SetStreamPriority(stream, muiLoadingPriority);

    const ScopedPackageLock lock(*mpLoadingThread);
    if (!stream.OpenStream(GetName(), GetOpenFlags(GetName(), muiLoadFlags), true, kSTWorker_Any,
                           muiCachePriority))
        return false;

    const bool bOk = LoadChunks(stream);
    mfUnusedStreamTime = 0.0f;
    // Reached whether or not the chunks could be decoded, so a bad package also gives the buffer
    // back; only a failed open skips it.
    gpStreamMgrPtr->ReleaseStaticDecompBuf(&stream, kStaticDecompThreadBuf_Package);
    return bOk && !stream.Fail();
}

void PKPackageBC::ReportFailure()
{
    // Shutting down cancels reads, and an optional file may be missing: neither is worth a line.
    const bool bExpected = gpEngineMgrPtr->mbQuit || gbShuttingDownEngine ||
                           mpLoadingStream->muiLastError == STIOError_OptionalFileNotFound;
    const char* pszReason = BUHasFailure() ? BUTakeFailure() : "it could not be read";

    // The reason names the file that was read, which may be the compressed twin.
    const std::string name = GetFileName();

    // The game may go on without the package, but the run has failed; the engine cannot run
    // without its two own packages.
    if (!bExpected)
        HostReportFailure("cannot load %s: %s", name.c_str(), pszReason);
    // Set for expected failures too: a missing optional file prints nothing but still counts as
    // failed.
    AddFlags(kPKFlag_LoadFailed);
}

bool PKPackageBC::WaitForSecondStage()
{
    BUAssert(IsLoadingThread(mpLoadingThread));
    AddFlags(kPKFlag_WaitingSecondStage);
    const bool bLoaded = WaitUntil([this] {
        // Each poll needs a new set. One kept from the last poll would make the walk skip
        // dependencies that were still pending, and report them as loaded.
        PKPackageSet visited;
        return IsAllDiscardableDataLoaded(visited);
    });
    RemoveFlags(kPKFlag_WaitingSecondStage);
    return bLoaded;
}

bool PKPackageBC::IsAllDiscardableDataLoaded(PKPackageSet& visited) const
{
    if (gpResourceMgrPtr->IsSecondStagePending(muiPackageID))
        return false;

    for (const u16 uiDependency : GetDependencies()) {
        // A dependency that the manager does not have is passed over and holds nothing up. The set
        // ends cycles: if 5 and 6 depend on each other, a walk from 5 adds 6, then 5, and stops
        // when it meets 6 again.
        const PKPackage* pDependency = gpPackageMgrPtr->GetPackage(uiDependency);
        if (pDependency && visited.Add(uiDependency) &&
            !pDependency->IsAllDiscardableDataLoaded(visited))
            return false;
    }
    return true;
}
