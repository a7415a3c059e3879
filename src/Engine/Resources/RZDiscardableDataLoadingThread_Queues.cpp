// How a request gets from the walk that makes it into a queue.

#include "Engine/Resources/RZDiscardableDataLoadingThread.h"

#include "Platform/Assert.h"

namespace {

using Entry = RZDiscardableDataLoadingThread::Entry;

// An unload reads no file, so ReAddResToProcess gives its entry these two values and ChooseSource
// is not called for it.
constexpr u32 kUnloadPakID = 0xFFFF;
constexpr u64 kUnloadOffset = 0xFFFFFFFF;

// Indexed by the entry's type in AddResToProcess, so the rows must stay in the order of that
// enum's values. A combined load and refresh sets both flags.
constexpr s32 kQueuedFlagsOfType[] = {
    kRZFlag_QueuedLoad,
    kRZFlag_QueuedUnload,
    kRZFlag_QueuedRefresh,
    kRZFlag_QueuedLoad | kRZFlag_QueuedRefresh,
};

// The load flag is tested first, so a queued LoadAndRefresh is reported as a plain load. A new
// load is then dropped as a repeat, while a new refresh builds the combined type again.
RZResDiscardableType_e GetQueuedType(const RZResource& rez)
{
    if (rez.HasResFlag(kRZFlag_QueuedLoad))
        return kResDiscardableType_Load;
    return rez.HasResFlag(kRZFlag_QueuedUnload) ? kResDiscardableType_Unload
                                                : kResDiscardableType_Refresh;
}

/// Adjusts a new operation to the one that is queued. False if it adds nothing.
bool MergeWithQueued(Entry& entry)
{
    const RZResDiscardableType_e eQueued = GetQueuedType(*entry.pRez);
    if (entry.uiType == eQueued)
        return false;
    // A new load or unload replaces whatever else is queued. From here on the new operation is a
    // refresh, and a load or an unload is waiting.
    if (entry.uiType != kResDiscardableType_Refresh)
        return true;
    entry.uiType = kResDiscardableType_LoadAndRefresh;
    // A queued load is replaced by one that also refreshes. A queued unload stays as it is, and
    // the caller drops the refresh.
    return eQueued == kResDiscardableType_Load;
}

Entry* FindRezInArray(std::span<Entry> entries, const RZResourceDiscardable* pRez)
{
    for (Entry& entry : entries) {
        if (entry.pRez == pRez)
            return &entry;
    }
    return nullptr;
}

/// The slot stays, and is passed over when its turn comes.
void Withdraw(Entry& entry)
{
    // The resource is told before the reference goes, since the slot's pointer is of no use after
    // the release. A LoadAndRefresh is withdrawn without this call.
    if (entry.uiType == kResDiscardableType_Refresh)
        entry.pRez->CancelRefresh();
    RZSafeRelease(entry.pRez);
}

/// The place that keeps the reads of one package together and in file order.
u32 FindPlace(const BUArray<Entry>& queue, const Entry& entry)
{
    if (entry.uiType == kResDiscardableType_Unload)
        return queue.GetCount();

    // With (package 5, offset 100), (5, 300) and (7, 50) queued, an entry for (5, 200) stops at
    // index 0 in the first loop and at index 1 in the second. A package that is not queued yet
    // goes to the end, and an equal offset goes behind the one already there.
    u32 i = 0;
    while (i < queue.GetCount() && queue[i].uiPakID != entry.uiPakID)
        ++i;
    while (i < queue.GetCount() && queue[i].uiPakID == entry.uiPakID &&
           queue[i].uiDataOffset <= entry.uiDataOffset)
        ++i;
    return i;
}

// Each waiting record owns one reference and one count. The flag stays up while at least one
// record is left, so this must be paired with ReleaseForRecord.
void HoldForRecord(RZResourceDiscardable* pRez)
{
    pRez->Get();
    ++pRez->muiPostponedCount;
    pRez->AddResFlags(kRZFlag_Postponed);
}

void ReleaseForRecord(RZResourceDiscardable* pRez)
{
    BUAssert(pRez->muiPostponedCount > 0);
    if (--pRez->muiPostponedCount == 0)
        pRez->RemoveResFlags(kRZFlag_Postponed);
    // The release comes last because it may give up the final reference, after which the resource
    // must not be touched.
    pRez->Release();
}

/// Takes one record of the resource off a waiting list, and tells its priority.
template <class Record>
bool CancelRecord(BUArray<Record>& records, RZResourceDiscardable* pRez,
                  RZResDiscardablePriority_e& ePriority)
{
    // Takes the first match only. The priority is written only if a record is found, so the
    // caller's default survives a miss.
    for (u32 i = 0; i < records.GetCount(); ++i) {
        if (records[i].pRez == pRez) {
            ePriority = records[i].uiPriority;
            records.RemoveIndex(i);
            ReleaseForRecord(pRez);
            return true;
        }
    }
    return false;
}

} // namespace

// The token is only noted here. TakeBatch applies it through UpdatePostPonedResources, which may
// then move waiting requests into the queues.
void RZDiscardableDataLoadingThread::AddUpdatePostPonedRezToken(const RZUpdatePostPonedRez& token)
{
    const BUScopedLock lock(mCSRezThread);
    mUpdatePostPonedRezArray.Append(token);
}

void RZDiscardableDataLoadingThread::AddPostPonedRezToLoad(const RZPostPonedRezToLoad& record)
{
    const BUScopedLock lock(mCSRezThread);
    mPostPonedRezToLoadArray.Append(record);
    HoldForRecord(record.pRez);
}

// An unload waits until each requesting thread has reached the last load request issued at this
// moment. If none is outstanding and the resource is not being processed, it is queued at once.
// That path takes mCSRezThread a second time in AddResToProcess, so the lock has to be re-entrant.
void RZDiscardableDataLoadingThread::AddPostPonedRezToUnload(RZResourceDiscardable* pRez,
                                                             RZResDiscardablePriority_e ePriority)
{
    const BUScopedLock lock(mCSRezThread);
    RZPostPonedRezToUnload record{.pRez = pRez, .uiPriority = ePriority};
    InitRezToUnloadTokens(record);
    if (record.uiMissingTokens == 0) {
        if (!pRez->HasResFlag(kRZFlag_Processing))
            return ReAddResToProcess(pRez, kResDiscardableType_Unload, ePriority);

        // Taking it out of its batch would mean waiting for a disc read in the middle of a walk,
        // while that read may itself wait to walk. The thread does it between two items instead.
        mUpdatePostPonedRezArray.Append({kRefRequestableThreads_Count, 0});
    }
    mPostPonedRezToUnloadArray.Append(record);
    HoldForRecord(pRez);
}

// Compares, for each thread, the last request ID issued with the last one reached, and sets a bit
// where they differ. If thread 1 has issued 7 and reached 6, the mask gains 1 << 1 = 2. The caller
// holds mCSRezThread, under which the reached IDs are also updated.
void RZDiscardableDataLoadingThread::InitRezToUnloadTokens(RZPostPonedRezToUnload& record) const
{
    record.uiMissingTokens = 0;
    for (u32 uiThread = 0; uiThread < kRefRequestableThreads_Count; ++uiThread) {
        record.piToken[uiThread] = RZRefResourceArray::spiLastLoadReqId[uiThread];
        if (record.piToken[uiThread] != mpiLoadReqIdToken[uiThread])
            record.uiMissingTokens |= 1u << uiThread;
    }
}

// Parks the refresh with a reference of its own until the next TakeBatch. Returns false, holding
// nothing, if the resource has no package to read from.
bool RZDiscardableDataLoadingThread::AddResToRefresh(RZResourceDiscardable* pRez,
                                                     RZResDiscardablePriority_e ePriority)
{
    Entry entry{.pRez = pRez, .uiType = kResDiscardableType_Refresh, .uiPriority = ePriority};
    if (!ChooseSource(entry))
        return false;
    pRez->Get();
    const BUScopedLock lock(mCSRezThread);
    mPendingResToRefresh.Append(entry);
    return true;
}

// Runs with mCSRezThread held by TakeBatch. Tokens are applied in the order they came, then the
// parked refreshes enter the queues.
void RZDiscardableDataLoadingThread::UpdatePostPonedResources()
{
    for (const RZUpdatePostPonedRez token : mUpdatePostPonedRezArray) {
        // The count used as a thread number belongs to no thread. Such a token moves no ID and
        // only has the lists walked, which frees unloads whose mask is already 0.
        if (token.uiThread != kRefRequestableThreads_Count)
            mpiLoadReqIdToken[token.uiThread] = token.iToken;
        ReleasePostPonedUnloads(token);
        ReleasePostPonedLoads(token);
    }
    mUpdatePostPonedRezArray.Clear();

    // Setting the count lets a list give back the memory that it has grown into.
    mPostPonedRezToLoadArray.SetCount(mPostPonedRezToLoadArray.GetCount());
    mPostPonedRezToUnloadArray.SetCount(mPostPonedRezToUnloadArray.GetCount());

    // Cancelling a refresh may ask for another, so the list can grow meanwhile.
    for (u32 i = 0; i < mPendingResToRefresh.GetCount(); ++i) {
        // A copy, because an append during the call may move the array's memory. The parked
        // reference is released only after AddResToProcess has taken its own.
        const Entry entry = mPendingResToRefresh[i];
        AddResToProcess(entry, entry.uiPriority);
        entry.pRez->Release();
    }
    mPendingResToRefresh.Clear();
}

void RZDiscardableDataLoadingThread::ReleasePostPonedUnloads(RZUpdatePostPonedRez token)
{
    for (u32 i = 0; i < mPostPonedRezToUnloadArray.GetCount();) {
        RZPostPonedRezToUnload& waiting = mPostPonedRezToUnloadArray[i];
        // The match is exact: a token with another ID leaves the bit set.
        if (token.uiThread != kRefRequestableThreads_Count &&
            waiting.piToken[token.uiThread] == token.iToken)
            waiting.uiMissingTokens &= ~(1u << token.uiThread);
        if (waiting.uiMissingTokens != 0) {
            ++i;
            continue;
        }
        // Copied before the removal, which leaves the reference pointing at something else. The
        // index does not advance, because an unvisited record now stands there.
        const RZPostPonedRezToUnload record = waiting;
        mPostPonedRezToUnloadArray.RemoveIndex(i);
        EndPostponement(record.pRez, kResDiscardableType_Unload, record.uiPriority);
    }
}

// A load waits for one token of one thread, whereas an unload may wait for several threads.
void RZDiscardableDataLoadingThread::ReleasePostPonedLoads(RZUpdatePostPonedRez token)
{
    for (u32 i = 0; i < mPostPonedRezToLoadArray.GetCount();) {
        const RZPostPonedRezToLoad record = mPostPonedRezToLoadArray[i];
        if (record.uiThread != token.uiThread || record.iToken != token.iToken) {
            ++i;
            continue;
        }
        mPostPonedRezToLoadArray.RemoveIndex(i);
        EndPostponement(record.pRez, kResDiscardableType_Load, record.uiPriority);
    }
}

// Ends one wait, after its record has left the list but while its count and reference still hold.
// If a Low unload ends while a High load waits, the load's record goes too. Then a load is queued
// at High if the data must be loaded, an unload at Low if it must be unloaded, and otherwise
// nothing.
void RZDiscardableDataLoadingThread::EndPostponement(RZResourceDiscardable* pRez,
                                                     RZResDiscardableType_e eType,
                                                     RZResDiscardablePriority_e ePriority)
{
    RZResDiscardablePriority_e eLoadPriority = ePriority;
    RZResDiscardablePriority_e eUnloadPriority = ePriority;
    // This record still accounts for one, so a record of the opposite kind can exist only above 1.
    // The others may be of the same kind, in which case nothing is cancelled.
    const bool bCancelled = pRez->muiPostponedCount > 1 &&
                            (eType == kResDiscardableType_Unload
                                 ? CancelRecord(mPostPonedRezToLoadArray, pRez, eLoadPriority)
                                 : CancelRecord(mPostPonedRezToUnloadArray, pRez, eUnloadPriority));

    // A pair cancels out only if the data is as it should be. It is not if the request before the
    // pair had its turn in between, and found nothing to do.
    if (!bCancelled)
        ReAddResToProcess(pRez, eType, ePriority);
    else if (pRez->MustLoad())
        ReAddResToProcess(pRez, kResDiscardableType_Load, eLoadPriority);
    else if (pRez->MustUnload())
        ReAddResToProcess(pRez, kResDiscardableType_Unload, eUnloadPriority);
    ReleaseForRecord(pRez);
}

// A load that finds no source is dropped without an entry. An unload needs none.
void RZDiscardableDataLoadingThread::ReAddResToProcess(RZResourceDiscardable* pRez,
                                                       RZResDiscardableType_e eType,
                                                       RZResDiscardablePriority_e ePriority)
{
    Entry entry{pRez, kUnloadOffset, kUnloadPakID, eType, ePriority};
    if (eType == kResDiscardableType_Unload || ChooseSource(entry))
        AddResToProcess(entry, ePriority);
}

// Leaves at most one live entry per resource across the queues. It takes the new slot's reference,
// withdraws what the operation overrides in the batches, merges with the queued entry and then
// inserts.
void RZDiscardableDataLoadingThread::AddResToProcess(Entry entry,
                                                     RZResDiscardablePriority_e ePriority)
{
    RZResourceDiscardable& rez = *entry.pRez;
    rez.Get();
    if (rez.HasResFlag(kRZFlag_Processing))
        WithdrawFromBatches(entry);

    const BUScopedLock lock(mCSRezThread);
    if (rez.HasResFlag(kRZFlags_Queued)) {
        // If nothing is added, the queued entry keeps its place and priority, and the reference
        // taken above is given back.
        if (!MergeWithQueued(entry)) {
            rez.Release();
            return;
        }
        WithdrawFromQueues(&rez);
    }

    entry.uiPriority = ePriority;
    BUArray<Entry>& queue = mResDiscardableToProcess[ePriority];
    queue.Insert(FindPlace(queue, entry), entry);

    const OSInterruptLock noSwitch; // The resource is never seen without a pending flag.
    rez.RemoveResFlags(kRZFlags_Queued | kRZFlags_InBatch);
    rez.AddResFlags(kQueuedFlagsOfType[entry.uiType]);
}

// An entry of the same type is left to finish. Otherwise the new operation replaces it, and may
// change type on the way: a refresh that meets a load in a batch is queued as LoadAndRefresh. One
// that meets an unload lets it run and follows it.
void RZDiscardableDataLoadingThread::WithdrawFromBatches(Entry& entry)
{
    const BUScopedLock lock(mCSProcessingRez);
    for (BUHeapArray<Entry>& batch : mpResDiscardableProcessing) {
        Entry* pTaken = FindRezInArray(batch, entry.pRez);
        if (!pTaken || pTaken->uiType == entry.uiType)
            continue;

        // A refresh must neither lose the load that it overtakes, nor keep unwanted data in memory.
        if (entry.uiType == kResDiscardableType_Refresh) {
            if (pTaken->uiType == kResDiscardableType_Unload)
                continue;
            entry.uiType = kResDiscardableType_LoadAndRefresh;
        }
        Withdraw(*pTaken);
    }
}

// Searches every priority, since the older entry may sit in another queue than the new one.
// Stopping at the first hit is enough, as withdrawn slots hold no resource.
void RZDiscardableDataLoadingThread::WithdrawFromQueues(const RZResourceDiscardable* pRez)
{
    for (BUArray<Entry>& queue : mResDiscardableToProcess) {
        if (Entry* pQueued = FindRezInArray(queue, pRez))
            return Withdraw(*pQueued);
    }
}

// Tokens and parked refreshes count for any priority, because each TakeBatch handles them. The
// batch can therefore turn out empty even after this returned true.
bool RZDiscardableDataLoadingThread::HasWork(RZResDiscardablePriority_e ePriority) const
{
    return !mResDiscardableToProcess[ePriority].IsEmpty() || !mUpdatePostPonedRezArray.IsEmpty() ||
           !mPendingResToRefresh.IsEmpty();
}

void RZDiscardableDataLoadingThread::TakeBatch(RZResDiscardablePriority_e ePriority)
{
    const BUScopedLock queueLock(mCSRezThread);
    // Comes before the queue is copied, so that requests released now can still join this batch.
    UpdatePostPonedResources();

    const BUScopedLock batchLock(mCSProcessingRez);
    // The references move along with the entries, so nothing is acquired or released here.
    mpResDiscardableProcessing[ePriority].Assign(mResDiscardableToProcess[ePriority]);
    mResDiscardableToProcess[ePriority].Clear();
    for (const Entry& entry : mpResDiscardableProcessing[ePriority]) {
        if (!entry.pRez)
            continue;
        const bool bUnload = entry.uiType == kResDiscardableType_Unload;
        // Set before the queued flags are removed, so the resource keeps a pending flag
        // throughout. AddResToProcess looks for the processing flag to decide whether to search
        // the batches.
        entry.pRez->AddResFlags(bUnload ? kRZFlags_InBatch : kRZFlag_Processing);
        entry.pRez->RemoveResFlags(kRZFlags_Queued);
    }
}
