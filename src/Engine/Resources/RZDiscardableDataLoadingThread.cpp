/*
 * Runs the rounds in which second-stage data is read, refreshed and dropped. The thread sleeps on
 * mLoadingEvent; once woken, it calls ProcessPriority for the lowest priority, which lets the
 * higher ones run before its own batch and between the items of it. An item passes from
 * ProcessBatchEntry through ProcessRes to the load, unload or refresh step, and a result of false
 * puts it back in the queue. Loads and refreshes acquire a package, read from its memory or its
 * stream, and release it on every path. The reason for a failed read is left by BUFail and
 * collected later, so it must be taken before the next item.
 */
#include "Engine/Resources/RZDiscardableDataLoadingThread.h"

#include "API/APIMessages.h"
#include "BaseUtils/BUAssert.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/BUTimer.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZDiscardablePriority.h"
#include "Engine/Resources/RZResourceClasses.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Host/HostExit.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

using Entry = RZDiscardableDataLoadingThread::Entry;

constexpr u32 kListCapacity = 256;
constexpr u32 kListGrowth = 64;
constexpr u32 kWorkBufferSize = 32768;
// The timer is looked at only after a wake-up, so this is the least time between two sweeps, not a
// fixed period.
constexpr float kfStreamSweepSeconds = 0.5f;
constexpr s64 kPackagePollMs = 10;

/// Whether a package's load needs the disc for itself, as far as this priority is concerned.
bool IsHeldBackByPackage(RZResDiscardablePriority_e ePriority)
{
    const PKPackage* pPackage = gpPackageMgrPtr->mpLoadingPackage;
    // A package that itself waits for second-stage data must not hold this thread back, or each
    // would wait for the other.
    if (!pPackage || !pPackage->HasFlag(kPKFlag_Loading) ||
        pPackage->HasFlag(kPKFlag_WaitingSecondStage))
        return false;
    // Equal urgency also holds the work back; only work more urgent than the package goes ahead of
    // it.
    return LoadingPriorityToResDiscardablePriority(pPackage->muiLoadingPriority) >= ePriority;
}

/// Work that has to wait for the package being loaded lends it its urgency.
void HurryPackage(u32 uiPackageId, RZResDiscardablePriority_e ePriority)
{
    PKPackage* pPackage = gpPackageMgrPtr->mpLoadingPackage;
    const LoadingPriorities_e eWanted = ResDiscardablePriorityToLoadingPriority(ePriority);
    // The two scales run in opposite directions: a smaller loading priority is more urgent, while
    // a larger discardable priority is. The test can therefore only make the package more urgent,
    // never less.
    if (pPackage && pPackage->GetID() == uiPackageId && eWanted < pPackage->muiLoadingPriority)
        pPackage->muiLoadingPriority = eWanted;
}

bool ReadData(BUStream& stream, const Entry& entry)
{
    RZResourceDiscardable& rez = *entry.pRez;
    // An offset of 0 means that the entry has no data to read. The flag records this on the
    // resource itself.
    if (entry.uiDataOffset == 0) {
        rez.AddResFlags(kRZFlag_NoData);
        return BUFail("resource %08X has no second-stage data", rez.muiCRC);
    }

    LDChunk chunk;
    LDChunk unread;
    if (stream.SetPos(entry.uiDataOffset, BUStream::kFromStart) != entry.uiDataOffset ||
        !chunk.Read(stream) || chunk.mChunk.uiType != kCMChunkType_Gen_PostLoadData ||
        !chunk.RequireSub(unread, stream))
        return BUFail("there is no second-stage chunk at offset %" PRIu64, entry.uiDataOffset);

    const BUScopedHeap heap(siRezLibChunkSetup[rez.muiType].eHeap);
    // The stream is asked as well, since a loader may return true without noticing that a read
    // came up short. Whatever was built by then is dropped, so no half-read data stays behind.
    if (rez.LoadDiscardableData(chunk, stream, entry.uiDataOffset) && !stream.Fail())
        return true;
    rez.UnloadDiscardableData();
    return BUFail("the second-stage data of resource %08X cannot be read", rez.muiCRC);
}

} // namespace

/// The data counts as present, so that it is not asked for again until it has been released.
void RZDiscardableDataLoadingThread::ReportFailure(RZResourceDiscardable& rez,
                                                   const std::string& file)
{
    // A damaged sector fails every resource whose data it holds: the fault is said once.
    char szLine[kMaxLineSize];
    std::snprintf(szLine, sizeof(szLine), "%s: %s", file.c_str(), BUTakeFailure());
    const u32 uiCRC = BUCRCGenerate(szLine);
    // The CRCs form a ring of 32. The 33rd different line overwrites slot 0, so a line can be said
    // again once 32 others have followed it.
    const auto said = std::span(muiSaidCRCs).first(std::min(muiSaidCount, kSaidMemory));
    if (std::ranges::find(said, uiCRC) == said.end()) {
        HostWarn("%s", szLine);
        muiSaidCRCs[muiSaidCount++ % kSaidMemory] = uiCRC;
    }
    rez.AddResFlags(kRZFlag_DataPresent);
    // The message goes out even if the line was held back as a repeat, so the logic hears of each
    // resource that failed.
    ResourceHandle hResource = rez.GetHandle();
    gpResourceMgrPtr->SendMessage(kMessage_ResourceLoadFailed, &hResource);
}

RZDiscardableDataLoadingThread::RZDiscardableDataLoadingThread()
    : mUpdatePostPonedRezArray(kListCapacity, kListGrowth, true),
      mPostPonedRezToLoadArray(kListCapacity, kListGrowth, true),
      mPostPonedRezToUnloadArray(kListCapacity, kListGrowth, true),
      mPendingResToRefresh(kListCapacity, kListGrowth, true)
{
    for (BUArray<Entry>& queue : mResDiscardableToProcess)
        queue.Init(kListCapacity, kListGrowth, true);
}

RZDiscardableDataLoadingThread::~RZDiscardableDataLoadingThread()
{
    Stop();
}

void RZDiscardableDataLoadingThread::Stop()
{
    if (mbJoined)
        return;
    // The stop is requested before the signal: a thread that woke up first would find mbStop unset
    // and go back to waiting, and the join would not end. A second call, such as the destructor's
    // after an explicit Stop, returns early.
    StopThread();
    WakeUp();
    JoinThread();
}

bool RZDiscardableDataLoadingThread::IsCurrentThread() const
{
    return mThread && mThread == OSGetCurrentThread();
}

void RZDiscardableDataLoadingThread::SetUpdatingActivelanguage(bool bUpdating)
{
    // The bit is set on request and cleared by the loading thread itself, hence the atomic
    // operations, which leave the other bits of miFlags alone.
    if (bUpdating)
        AtomicOr(&miFlags, kFlag_UpdateLanguage);
    else
        AtomicAnd(&miFlags, ~kFlag_UpdateLanguage);
}

u32 RZDiscardableDataLoadingThread::MainThreadEntryFn()
{
    // The memory manager works with this buffer but does not own it. It has to be given back at
    // the end of this function, before the buffer goes out of scope.
    BUHeapArray<u8> workBuffer(kWorkBufferSize, kMemoryHeap_Custom);
    gpMemoryMgr->InitDiscardableThreadWorkBuffer(muiThreadId, workBuffer.data(), kWorkBufferSize);
    BUTimer sweepTimer(true);
    while (!mbStop) {
        // The reset follows the wait, or it could swallow the signal of a Stop.
        mLoadingEvent.Wait();
        mLoadingEvent.Reset();
        if (sweepTimer.GetLapTime() > kfStreamSweepSeconds) {
            CloseUnusedStreams();
            sweepTimer.Lap();
        }
        if (mbStop)
            break;

        if (NeedUpdateActiveLanguage())
            UpdateActiveLanguage();
        // Rounds are repeated until one gets nothing done, as work may be queued meanwhile. The
        // last package's stream stays open across them and is closed only before the thread sleeps
        // again.
        while (ProcessPriority(kResDiscardablePriority_Background) != 0) {
        }
        CloseLastPackageStream();
    }
    gpMemoryMgr->DestroyDiscardableThreadWorkBuffer();
    return 0;
}

void RZDiscardableDataLoadingThread::UpdateActiveLanguage()
{
    // Put off while a package loads, since that may be waiting for this thread.
    if (!gpPackageMgrPtr->UpdateActiveLanguage(true))
        return;
    gpAudioBankMgrPtr->UpdateActiveLanguage();
    SetUpdatingActivelanguage(false);
    gpEngineMgrPtr->mbActiveLanguageUpdateDone = true;
}

u32 RZDiscardableDataLoadingThread::ProcessPriority(RZResDiscardablePriority_e ePriority)
{
    // The queues are worked on their own thread only, from the least urgent up.
    BUAssert(IsCurrentThread() && ePriority < kResDiscardablePriority_Nb);
    u32 uiDone = ProcessMoreUrgent(ePriority);
    // While a package has precedence, more urgent work is still looked for every 10 ms.
    while (!mbStop && IsHeldBackByPackage(ePriority)) {
        OSSleepMilliseconds(kPackagePollMs);
        uiDone += ProcessMoreUrgent(ePriority);
    }
    // Zero ends the callers' loops, even if something was done before the stop.
    if (mbStop)
        return 0;

    uiDone += DrainLoadingManagers(ePriority, false);
    if (!HasWork(ePriority))
        return uiDone;

    // Items that must wait do not count as done, so a round of nothing else ends until next frame.
    TakeBatch(ePriority);
    // Looking for more urgent work before each item means that an urgent request waits for one
    // item at most, not for the whole batch. The nested rounds take batches of higher priorities,
    // so the array walked here is not replaced meanwhile.
    for (Entry& entry : mpResDiscardableProcessing[ePriority]) {
        uiDone += ProcessMoreUrgent(ePriority);
        uiDone += DrainLoadingManagers(ePriority, true);
        uiDone += ProcessBatchEntry(entry, ePriority) ? 1 : 0;
    }

    const BUScopedLock lock(mCSProcessingRez);
    mpResDiscardableProcessing[ePriority].Destroy();
    return uiDone;
}

u32 RZDiscardableDataLoadingThread::ProcessMoreUrgent(RZResDiscardablePriority_e ePriority)
{
    if (ePriority == kResDiscardablePriority_Urgent)
        return 0;
    u32 uiDone = 0;
    // The recursion climbs one priority at a time and ends at the urgent one, which has nothing
    // above it.
    while (const u32 uiRound = ProcessPriority(RZResDiscardablePriority_e(ePriority + 1)))
        uiDone += uiRound;
    return uiDone;
}

bool RZDiscardableDataLoadingThread::ProcessBatchEntry(Entry& entry,
                                                       RZResDiscardablePriority_e ePriority)
{
    // Held for the whole item, so another thread that wants to withdraw an entry from a batch
    // waits until the item is finished. An entry already without a resource is skipped and does
    // not count as done.
    const BUScopedLock lock(mCSProcessingRez);
    if (!entry.pRez)
        return false;

    // During a stop, items count as done without being processed. They are not queued again, but
    // their usage is still released below.
    const bool bDone = mbStop || ProcessRes(entry);
    // The entry lets go of the resource before the operation is queued again, so the batch no
    // longer names it when the queue takes it over.
    RZResourceDiscardable* pRez = std::exchange(entry.pRez, nullptr);
    if (!bDone) {
        ReAddResToProcess(pRez, entry.uiType, ePriority);
        HurryPackage(entry.uiPakID, ePriority);
    }
    pRez->RemoveResFlags(kRZFlags_InBatch);
    // Comes last, as this may be the last usage of the resource.
    pRez->Release();
    return bDone;
}

bool RZDiscardableDataLoadingThread::ProcessRes(Entry& entry)
{
    // The thread that loads a package is filling the data.
    if (entry.pRez->HasResFlag(kRZFlag_Reading))
        return false;

    switch (entry.uiType) {
    case kResDiscardableType_Load: return ProcessLoad(entry);
    case kResDiscardableType_Unload: return ProcessUnload(entry);
    case kResDiscardableType_Refresh: return ProcessRefresh(entry);
    // If the load must wait, the refresh is not tried. If only the refresh must wait, the whole
    // entry returns, and ProcessLoad passes over it once MustLoad is false.
    case kResDiscardableType_LoadAndRefresh: return ProcessLoad(entry) && ProcessRefresh(entry);
    }
    return true;
}

bool RZDiscardableDataLoadingThread::ProcessLoad(Entry& entry)
{
    RZResourceDiscardable& rez = *entry.pRez;
    // The request may have been overtaken while it was queued; then there is nothing to read and
    // the item is done.
    if (!rez.MustLoad())
        return true;

    bool bTryLater = false;
    PKPackage* pPackage = AcquirePackage(entry, bTryLater);
    if (!pPackage) {
        // The packages that still hold it have other data than the one it was built from.
        if (!bTryLater && rez.mpRefList) {
            BUFail("the package with the data of resource %08X has been unloaded", rez.muiCRC);
            rez.AddResFlags(kRZFlag_NoData);
            ReportFailure(rez, "second-stage data");
        }
        return !bTryLater;
    }

    // A package from memory has no file: its data lie beside the rest of it.
    if (const std::span<const u8> memory = pPackage->GetMemSource(); !memory.empty()) {
        BUMemStream stream(memory);
        if (!LoadDiscardableData(stream, entry))
            ReportFailure(rez, pPackage->GetName());
        ReleasePackage(pPackage);
        return true;
    }

    // Opening takes time, in which the data may have been given up, or read by somebody else.
    const bool bOpen = OpenPackageStream(*pPackage, entry.uiPriority);
    STIOStream& stream = *pPackage->mpLoadingStream;
    if (!bOpen || (rez.MustLoad() && !LoadDiscardableData(stream, entry))) {
        const std::string file = pPackage->GetFileName();
        stream.Close(); // A failure would stick to it, and spoil the next read.
        ReportFailure(rez, file);
    }
    ReleasePackage(pPackage);
    return true;
}

bool RZDiscardableDataLoadingThread::LoadDiscardableData(BUStream& stream, const Entry& entry)
{
    // Both flags are set before the first byte is read: Reading makes ProcessRes put off other
    // operations on the resource. Loaded is added before Reading goes, so finished data is never
    // seen with neither flag. After a failure DataPresent stays without Loaded.
    entry.pRez->AddResFlags(kRZFlag_DataPresent | kRZFlag_Reading);
    const bool bLoaded = ReadData(stream, entry);
    if (bLoaded)
        entry.pRez->AddResFlags(kRZFlag_Loaded);
    entry.pRez->RemoveResFlags(kRZFlag_Reading);
    return bLoaded;
}

bool RZDiscardableDataLoadingThread::ProcessUnload(const Entry& entry)
{
    RZResourceDiscardable& rez = *entry.pRez;
    if (!rez.MustUnload())
        return true;
    // The item goes back to the queue until the delay is over. MustUnload is asked again each
    // time, so data wanted again in the meantime is kept.
    if (!rez.IsDeleteDelayOver())
        return false;
    rez.UnloadDiscardableData();
    rez.RemoveResFlags(kRZFlags_OfData);
    return true;
}

bool RZDiscardableDataLoadingThread::ProcessRefresh(Entry& entry)
{
    RZResourceDiscardable& rez = *entry.pRez;
    if (!rez.HasResFlag(kRZFlag_DataPresent))
        return true;

    bool bTryLater = false;
    PKPackage* pPackage = AcquirePackage(entry, bTryLater);
    if (!pPackage)
        return !bTryLater;

    // Finer texture levels are read from files only: a package from memory keeps what it loaded.
    if (!pPackage->GetMemSource().empty()) {
        ReleasePackage(pPackage);
        return true;
    }

    const bool bOpen = OpenPackageStream(*pPackage, entry.uiPriority);
    STIOStream& stream = *pPackage->mpLoadingStream;
    // RefreshData returns nothing, so its failures are found afterwards, from the stream or from a
    // reason left by BUFail, as RZCutScene::LoadChunk does for a chunk outside its file.
    if (bOpen)
        rez.RefreshData(stream, entry.uiDataOffset, entry.uiPakID);
    if (!bOpen) {
        // The reason is thrown away here, or the next refresh would find it through BUHasFailure
        // and be reported in its place. ProcessLoad, by contrast, reports a failed opening and
        // does not retry.
        BUTakeFailure(); // It is tried again.
        stream.Close();
    } else if (stream.Fail() || BUHasFailure()) {
        const std::string file = pPackage->GetFileName();
        stream.Close();
        ReportFailure(rez, file);
    }
    ReleasePackage(pPackage);
    return bOpen;
}

// Other readers of the disc

u32 RZDiscardableDataLoadingThread::DrainLoadingManagers(RZResDiscardablePriority_e ePriority,
                                                         bool bCriticalOnly)
{
    u32 uiDone = 0;
    while (const u32 uiRound = mbStop ? 0 : ProcessLoadingManagerPriority(ePriority, bCriticalOnly))
        uiDone += uiRound;
    return uiDone;
}

u32 RZDiscardableDataLoadingThread::ProcessLoadingManagerPriority(
    RZResDiscardablePriority_e ePriority, bool bCriticalOnly)
{
    const BUScopedLock lock(mCSLoadingManagerNonBlocking);
    // Returns after the first manager that did something. The lock is thus released between
    // rounds, and each search starts again at the front, where the latest registered manager
    // stands.
    for (RZLoadingManager* pManager : mLoadingManagersNonBlocking) {
        if (const u32 uiDone = pManager->ProcessPriority(ePriority, bCriticalOnly))
            return uiDone;
    }
    return 0;
}

void RZDiscardableDataLoadingThread::RegisterLoadingManagerNonBlocking(RZLoadingManager* pManager)
{
    const BUScopedLock lock(mCSLoadingManagerNonBlocking);
    mLoadingManagersNonBlocking.PushFront(pManager);
}

void RZDiscardableDataLoadingThread::UnregisterLoadingManagerNonBlocking(RZLoadingManager* pManager)
{
    // The thread holds this lock while a manager works, so a call from another thread returns only
    // after that work has ended and the manager will not be called again.
    const BUScopedLock lock(mCSLoadingManagerNonBlocking);
    mLoadingManagersNonBlocking.Remove(pManager);
}

void RZLoadingManager::RegisterLoadingManagerNonBlocking()
{
    // The exchange makes repeated calls harmless: a manager enters the list once, and its
    // counterpart below removes it only if it was registered.
    if (!std::exchange(mbIsRegistered, true))
        gpResourceMgrPtr->mDiscardableDataLoadingThread.RegisterLoadingManagerNonBlocking(this);
}

void RZLoadingManager::UnregisterLoadingManagerNonBlocking()
{
    if (std::exchange(mbIsRegistered, false))
        gpResourceMgrPtr->mDiscardableDataLoadingThread.UnregisterLoadingManagerNonBlocking(this);
}
