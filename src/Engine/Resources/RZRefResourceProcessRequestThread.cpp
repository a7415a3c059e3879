/*
 * Queues load, unload and unresolve requests for the reference graph and serves them in the order
 * they were pushed. PushRequest takes a hold on the target and appends an entry under
 * mCSRequestList; Signal wakes the thread, which drains the list in batches through
 * ProcessResRefRequest, and Serve runs the walk and gives the hold back. The entry being served is
 * kept in mpCurPoppedEntry, so that a walk begun by it finds its request id through
 * GetCurrentRequestId. Stop joins the thread and then drains the rest on the caller's.
 */
#include "Engine/Resources/RZRefResourceProcessRequestThread.h"

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Resources/RZResource.h"

struct RZRefResourceRequestEntry : BUDoubleListNode<RZRefResourceRequestEntry> {
    BU_POOLED(RZRefResourceRequestEntry, 16, 1024, 256, kMemoryHeap_Main);

    RZRefResource refRes;
    s32 iReqId = -1;
    RZRefResRequestOp_e requestOp = kRefResReq_Load;
    RZResDiscardablePriority_e uiPriority = kResDiscardablePriority_Medium;
};

namespace {

constexpr u32 kWorkBufferSize = 32768;
constexpr u32 kMaxBatchSize = 1024;

/// The delete queue asks for this once nothing loads the resource, but a load may have come
/// between its asking and now. Its names then stay resolved, for that load's walk back.
void UnresolveUnlessWanted(RZResource& rez)
{
    // Walks change the load count under this lock, so it cannot rise between the test and the
    // unresolving.
    const BUScopedLock lock(RZRefResourceArray::GetWalkLock());
    if (rez.GetResRefArray()->GetLoadCount() == 0)
        rez.UnresolveCRC();
    else
        rez.AddResFlags(kRZFlag_Resolved); // The queue asks again once it is unused.
}

void Serve(RZRefResourceRequestEntry& entry)
{
    RZRefResource& ref = entry.refRes;
    switch (entry.requestOp) {
    case kRefResReq_Load: ref.GetArray()->RequestLoadImmediate(ref, entry.uiPriority); break;
    case kRefResReq_Unload: ref.GetArray()->RequestUnloadImmediate(ref); break;
    case kRefResReq_Unresolve: UnresolveUnlessWanted(*ref.pResource); break;
    }

    if (ref.IsHolder())
        ref.pArrayPtr->ReleaseRef();
    else
        ref.pResource->Release();
}

} // namespace

RZRefResourceProcessRequestThread::~RZRefResourceProcessRequestThread()
{
    Stop();
    // Requests made after the stop concern resources that have been unloaded anyway.
    while (RZRefResourceRequestEntry* pEntry = mRefResRequestList.PopFront())
        delete pEntry;
}

void RZRefResourceProcessRequestThread::StaticInit()
{
    RZRefResourceRequestEntry::StaticInit();
}

void RZRefResourceProcessRequestThread::PushLoadRequest(const RZRefResource& ref,
                                                        RZResDiscardablePriority_e ePriority)
{
    PushRequest(ref, kRefResReq_Load, ePriority);
}

void RZRefResourceProcessRequestThread::PushUnloadRequest(const RZRefResource& ref)
{
    PushRequest(ref, kRefResReq_Unload, kResDiscardablePriority_Medium);
}

void RZRefResourceProcessRequestThread::PushUnresolveRequest(const RZRefResource& ref)
{
    PushRequest(ref, kRefResReq_Unresolve, kResDiscardablePriority_Medium);
}

void RZRefResourceProcessRequestThread::PushRequest(const RZRefResource& ref,
                                                    RZRefResRequestOp_e eOp,
                                                    RZResDiscardablePriority_e ePriority)
{
    // Serve follows GetArray without a test, so a reference that leads to no array is dropped
    // here.
    if (!ref.GetArray())
        return;
    // The hold must come before PushBack, since the entry may be served, and the hold given back,
    // as soon as the lock is free.
    if (ref.IsHolder())
        ref.pArrayPtr->AddRef();
    else
        ref.pResource->Get();

    auto* pEntry = new RZRefResourceRequestEntry;
    pEntry->refRes = ref;
    pEntry->requestOp = eOp;
    pEntry->uiPriority = ePriority;

    // Ids are taken under the lock, as waiting unloads rely on their being served in order.
    const BUScopedLock lock(mCSRequestList);
    // Other requests keep the -1, which BeginLoadRequest takes to mean that no load request is
    // being served.
    if (eOp == kRefResReq_Load) {
        pEntry->iReqId = AtomicIncrement(
            &RZRefResourceArray::spiLastLoadReqId[kRefRequestableThreads_RefRezRequest]);
    }
    mRefResRequestList.PushBack(pEntry);
}

void RZRefResourceProcessRequestThread::Signal()
{
    if (!mRefResRequestList.IsEmpty())
        mOpEvent.Signal();
}

void RZRefResourceProcessRequestThread::Stop()
{
    if (mbJoined)
        return;
    // The stop comes before the signal. The other way round, the thread could wake, find mbStop
    // still clear and wait again.
    StopThread();
    mOpEvent.Signal();
    JoinThread();

    const BUScopedLock lock(mCSRequestList);
    // ProcessResRefRequest enters mCSRequestList a second time, so the section has to let its
    // owner in again.
    while (ProcessResRefRequest()) {
    }
}

bool RZRefResourceProcessRequestThread::ProcessResRefRequest()
{
    if (mRefResRequestList.IsEmpty())
        return false;

    // Moving entries to a local list means this function does not hold the lock while it serves
    // them. With 1500 waiting, one call serves 1024 and the next 476.
    BUDoubleList<RZRefResourceRequestEntry> batch;
    {
        const BUScopedLock lock(mCSRequestList);
        while (batch.GetCount() < kMaxBatchSize && !mRefResRequestList.IsEmpty())
            batch.PushBack(mRefResRequestList.PopFront());
    }

    while (const BUOwned<RZRefResourceRequestEntry> pEntry{batch.PopFront()}) {
        mpCurPoppedEntry = pEntry.Get();
        Serve(*pEntry);
        mpCurPoppedEntry = nullptr;
    }
    return true;
}

s32 RZRefResourceProcessRequestThread::GetCurrentRequestId() const
{
    // Another thread may be walking at the same time and must not pick up this entry's id. After
    // the join, the thread in Stop serves instead, so its identity is not compared.
    const bool bCallerServes = mbJoined || mThread == OSGetCurrentThread();
    return bCallerServes && mpCurPoppedEntry ? mpCurPoppedEntry->iReqId : -1;
}

u32 RZRefResourceProcessRequestThread::MainThreadEntryFn()
{
    BUHeapArray<u8> workBuffer(kWorkBufferSize);
    gpMemoryMgr->InitRefRezProcessRequestThreadWorkBuffer(muiThreadId, workBuffer.data(),
                                                          kWorkBufferSize);
    // The reset follows the wait, or it could swallow the signal of a Stop.
    while (!mbStop) {
        mOpEvent.Wait();
        mOpEvent.Reset();
        // One signal can stand for many pushes, so the list is drained before the next wait.
        while (ProcessResRefRequest()) {
        }
    }
    gpMemoryMgr->DestroyRezProcessRequestThreadWorkBuffer();
    return 0;
}
