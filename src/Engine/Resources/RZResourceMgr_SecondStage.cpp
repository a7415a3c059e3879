// Asking for second-stage data, and a package's own pass over it.

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMath.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZDiscardablePriority.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

using Entry = RZResourceDiscardableWithOffset;

/// Whether the calling thread is loading a package that will read the resource's data by itself.
bool IsLeftToOwnPass(const RZResource& rez)
{
    const PKPackage* pPackage = gpPackageMgrPtr->mpLoadingPackage;
    // Once the package's second stage has started, its pass may already be beyond this resource,
    // so the request has to be queued. The same goes for requests from threads other than loading
    // ones.
    if (!pPackage || pPackage->HasFlag(kPKFlag_SecondStageStarted) ||
        MTThreadMgr::GetThreadData()->muiThreadType != kMTThreadTypes_Loading)
        return false;

    // The resource may be held by many packages, and one reference that names the loading package
    // is enough.
    for (const RZRef* pRef = rez.mpRefList; pRef; pRef = pRef->pNext) {
        if (pRef->uiPakID == pPackage->GetID())
            return true;
    }
    return false;
}

bool IsWantedFrom(const Entry& entry, u32 uiPackageId)
{
    // A package's list can hold entries whose data lies in another package, as AddRezRef sets them
    // up. Those must not be read from this stream.
    return entry.uiPakID == uiPackageId && entry.pRez->MustLoad();
}

/// Each wanted read is taken to reach to where the next data begins.
BUArray<BUStream::OffsetAndSize> PredictReads(std::span<const Entry> entries, u32 uiPackageId,
                                              u64 uiFileSize)
{
    // The entries must be sorted by offset. Offsets 100, 300 and 900 in a file of 1000 bytes give
    // reads of 200, 600 and 100 bytes. An entry that is not wanted gets no read but still bounds
    // the one before it.
    BUArray<BUStream::OffsetAndSize> reads(static_cast<u32>(entries.size()), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const u64 uiStart = entries[i].uiDataOffset;
        const u64 uiEnd = i + 1 < entries.size() ? entries[i + 1].uiDataOffset : uiFileSize;
        // Data said to start at or beyond the end of the file gets no prediction, which also keeps
        // the size from going below zero.
        if (IsWantedFrom(entries[i], uiPackageId) && uiStart < uiFileSize)
            reads.Append({uiStart, static_cast<u32>(BUMin(uiEnd, uiFileSize) - uiStart)});
    }
    return reads;
}

bool ReadWanted(BUStream& stream, std::span<const Entry> entries, u32 uiPackageId)
{
    for (const Entry& entry : entries) {
        // Quitting leaves the remaining entries unread and still counts as success.
        if (gpEngineMgrPtr->mbQuit)
            break;
        if (!IsWantedFrom(entry, uiPackageId))
            continue;

        // A package may leave a resource without data. Data that is there but bad fails it.
        if (entry.uiDataOffset == 0) {
            entry.pRez->AddResFlags(kRZFlag_DataPresent | kRZFlag_NoData);
        } else if (!RZDiscardableDataLoadingThread::LoadDiscardableData(stream, entry)) {
            // Another package that holds the resource may have a sound copy.
            entry.pRez->RemoveResFlags(kRZFlag_DataPresent);
            return false;
        }
    }
    return true;
}

} // namespace

bool RZResourceMgrBC::AcquireDiscardableData(RZResource* pRez, RZResDiscardablePriority_e ePriority,
                                             bool bImmediateProcess)
{
    if (!pRez)
        return false;
    // Values above Urgent are lowered to it.
    ePriority = BUMin(ePriority, kResDiscardablePriority_Urgent);
    // The request goes through the resource's own reference array, whose answer is returned. A
    // null resource gives false.
    RZRefResource ref(pRez);
    RZRefResourceArray& array = *pRez->GetResRefArray();
    return bImmediateProcess ? array.RequestLoadImmediate(ref, ePriority)
                             : array.RequestLoad(ref, ePriority);
}

bool RZResourceMgrBC::AcquireDiscardableData(ResourceHandle hResource, bool bAPICall,
                                             RZResDiscardablePriority_e ePriority,
                                             bool bImmediateProcess)
{
    RZResource* pRez = GetRes(hResource);
    // A height map asked for through the API becomes urgent, whatever priority the caller gave.
    if (pRez && bAPICall && pRez->muiType == kCMResourceType_HeightMap)
        ePriority = kResDiscardablePriority_Urgent;
    const bool bFirst = AcquireDiscardableData(pRez, ePriority, bImmediateProcess);
    // Gives back the usage that came with the handle lookup, now that the request has been made.
    RZSafeRelease(pRez);
    return bFirst;
}

void RZResourceMgrBC::ReleaseDiscardableData(RZResource* pRez, bool bImmediateProcess)
{
    if (!pRez)
        return;
    RZRefResource ref(pRez);
    // Once the request thread has been joined, nobody is left to process a queued request, so it
    // is carried out here.
    if (bImmediateProcess || mRefResourceProcessRequestThread.mbJoined)
        pRez->GetResRefArray()->RequestUnloadImmediate(ref);
    else
        pRez->GetResRefArray()->RequestUnload(ref);
}

void RZResourceMgrBC::ReleaseDiscardableData(ResourceHandle hResource, bool)
{
    RZResource* pRez = GetRes(hResource);
    // The second argument is ignored. The release is queued unless the request thread has been
    // joined.
    ReleaseDiscardableData(pRez, false);
    RZSafeRelease(pRez);
}

bool RZResourceMgrBC::AddResToRefresh(RZResourceDiscardable* pRez,
                                      RZResDiscardablePriority_e ePriority)
{
    return mDiscardableDataLoadingThread.AddResToRefresh(pRez, ePriority);
}

// Takes a usage that UnloadDiscardableData gives back, so the two calls must be paired even when
// nothing is queued here.
void RZResourceMgrBC::LoadDiscardableData(RZResource* pRez, RZResDiscardablePriority_e ePriority)
{
    pRez->Get(); // Until UnloadDiscardableData.
    // The package reads this data in LoadPackageDiscardableData, and queueing it as well would ask
    // for it twice.
    if (IsLeftToOwnPass(*pRez))
        return;

    if (RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(pRez)) {
        mDiscardableDataLoadingThread.AddPostPonedRezToLoad({pDiscardable, ePriority,
                                                             RZRefResourceArray::seCurRequestThread,
                                                             RZRefResourceArray::siCurLoadReqId});
    } else {
        // Such a resource has no second stage, so there is nothing to wait for.
        pRez->AddResFlags(kRZFlag_Loaded | kRZFlag_DataPresent);
    }
}

void RZResourceMgrBC::UnloadDiscardableData(RZResource* pRez)
{
    pRez->StampLastUse();
    if (RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(pRez)) {
        mDiscardableDataLoadingThread.AddPostPonedRezToUnload(pDiscardable,
                                                              kResDiscardablePriority_VeryHigh);
    } else {
        pRez->RemoveResFlags(kRZFlags_OfData);
    }
    // Comes last because it may give up the last usage, after which the resource must not be
    // touched.
    pRez->Release();
}

void RZResourceMgrBC::AddUpdatePostPonedRezToken(RefRequestableThreads_e eThread, s32 iToken)
{
    mDiscardableDataLoadingThread.AddUpdatePostPonedRezToken({eThread, iToken});
}

void RZResourceMgrBC::ForcePrepareDiscardableLoad(u32 uiPackageId)
{
    RZPackageRez* pPackageRez = GetPackageRez(uiPackageId);
    // The exchange sets the flag and tests its old value, so a second call for the package does
    // nothing and each preload is acquired once.
    if (!pPackageRez || std::exchange(pPackageRez->bAutoPreloadRezProcessed, true))
        return;

    // A walk only follows names that have been resolved.
    ResolveCRC(uiPackageId);
    const RZResDiscardablePriority_e ePriority = LoadingPriorityToResDiscardablePriority(
        gpPackageMgrPtr->GetPackage(uiPackageId)->muiLoadingPriority);
    for (const BUHeapArray<RZResource*>& preloaded : pPackageRez->pppAutoPreloadRez) {
        // Entries may be null where a listed CRC was not found, and the call ignores them.
        for (RZResource* pRez : preloaded)
            AcquireDiscardableData(pRez, ePriority, true);
    }
}

// Builds the package's list of second-stage entries from its references, sorts it by offset and
// reads the wanted ones. The list is kept, and IsSecondStagePending goes through it later.
bool RZResourceMgrBC::LoadDiscardableDataChunk(BUStream& stream, u32 uiPackageId)
{
    RZPackageRez* pPackageRez = GetPackageRez(uiPackageId);
    if (!pPackageRez)
        return true;

    u32 uiCount = 0;
    // This count and the fill below must agree on which types are discardable, because the fill
    // writes through a bare pointer with no check of the end.
    pPackageRez->ForEachRef(
        [&](const RZRef& ref) { uiCount += RZIsDiscardableType(ref.pRez->muiType) ? 1 : 0; });
    pPackageRez->pResDiscardable.Allocate(uiCount);

    Entry* pNext = pPackageRez->pResDiscardable.data();
    pPackageRez->ForEachRef([&](const RZRef& ref) {
        // Stores the package named by the reference, which can differ from the one being loaded.
        if (RZResourceDiscardable* pRez = RZResourceDiscardable::From(ref.pRez))
            *pNext++ = {pRez, ref.uiDataOffset, ref.uiPakID, kResDiscardableType_Load};
        else if (ref.pRez->MustLoad())
            ref.pRez->AddResFlags(kRZFlag_Loaded | kRZFlag_DataPresent);
    });
    // Sorted so that the file is read forwards, and because PredictReads takes the next entry's
    // offset as the end of a read.
    pPackageRez->pResDiscardable.QuickSort(
        [](const Entry& a, const Entry& b) { return a.uiDataOffset < b.uiDataOffset; });
    return LoadPackageDiscardableData(stream, *pPackageRez, uiPackageId);
}

bool RZResourceMgrBC::LoadPackageDiscardableData(BUStream& stream, const RZPackageRez& rez,
                                                 u32 uiPackageId)
{
    // The killed check and the raised usage count share the deletion lock, so that a deletion
    // under that lock cannot come between them. A killed package counts as success.
    BUScopedLock lock(gpPackageMgrPtr->mDeletionCS);
    if (gpPackageMgrPtr->IsPackageKilled(uiPackageId))
        return true;
    PKPackage& package = *gpPackageMgrPtr->GetPackage(uiPackageId);
    package.IncLockStreamUsageCount();
    lock.Release();

    package.LockStream();
    BUArray reads = PredictReads(rez.pResDiscardable, uiPackageId, stream.muiSize);
    stream.SetPredictedOffsets(reads.data(), reads.GetCount());
    // The result is kept and not returned at once, so that the predictions are cleared and the
    // stream unlocked after a failure too.
    const bool bOk = ReadWanted(stream, rez.pResDiscardable, uiPackageId);
    // The stream was given a pointer into the local array, so it has to be cleared before the
    // array goes away.
    stream.SetPredictedOffsets(nullptr, 0);
    package.UnlockStream();
    package.DecLockStreamUsageCount();
    return bOk;
}

// Meant to be asked repeatedly: each time it finds unfinished data it also wakes the loading
// thread. Before LoadDiscardableDataChunk has filled the list there is nothing to find, and the
// answer is false.
bool RZResourceMgrBC::IsSecondStagePending(u32 uiPackageId)
{
    const RZPackageRez* pPackageRez = GetPackageRez(uiPackageId);
    if (!pPackageRez)
        return false;

    for (const Entry& entry : pPackageRez->pResDiscardable) {
        const RZResourceDiscardable& rez = *entry.pRez;
        // A read in progress counts even if the resource is no longer wanted. Otherwise only
        // wanted data is waited for.
        if (rez.HasResFlag(kRZFlag_Reading) || (rez.MustLoad() && rez.IsPending())) {
            mDiscardableDataLoadingThread.WakeUp();
            return true;
        }
    }
    return false;
}
