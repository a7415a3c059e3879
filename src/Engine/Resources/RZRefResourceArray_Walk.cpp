// The walks that load and unload the reference graph.
//
// A load walk counts every edge it follows on the edge's target. An edge that lies on a cycle is
// counted a second time, as circular. So an array whose two counts are equal is wanted by nothing
// but its own cycle, and when that holds for the whole cycle, an unload walk releases it.

#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

/// A list that has room for N items without allocating, and borrows from the heap beyond that.
template <class T, u32 N>
class WalkList : public BUArray<T> {
public:
    WalkList() { Reset(); }

    void Push(T item)
    {
        if (this->IsFull())
            this->Reallocate(2 * this->GetCapacity());
        this->Append(item);
    }

    void Reset() { BUArray<T>::operator=(BUArray<T>(mStorage)); }

private:
    T mStorage[N];
};

// Held from a walk's first push to its last pop. It guards the lists below and all arrays' counts.
constinit BUCriticalSection sStackCS{"RefResourceStack"};
WalkList<RZRefResource*, 64> spStack;
WalkList<RZRefResource, 2048> spCircularRefsToCheck;
WalkList<RZRefResource, 1024> spCircularRefsArray; ///< The cycle under examination.
WalkList<RZRefResourceArray*, 1024> spCanReleaseCheckedRefsArray;
WalkList<RZRefResourceArray*, 4096> spFirstIncrementedRefsArray;

/// The array whose push began the load request in progress.
const RZRefResourceArray* spLoadRequestRoot = nullptr;

s32 GetStackDepth()
{
    return static_cast<s32>(spStack.GetCount());
}

void BeginLoadRequest()
{
    RefRequestableThreads_e eThread = kRefRequestableThreads_RefRezRequest;
    s32 iId = gpResourceMgrPtr->mRefResourceProcessRequestThread.GetCurrentRequestId();
    if (iId == -1) {
        const bool bLoading = MTThreadMgr::GetThreadData()->muiThreadType == kMTThreadTypes_Loading;
        eThread =
            bLoading ? kRefRequestableThreads_Loading : kRefRequestableThreads_DiscardableData;
        iId = AtomicIncrement(&RZRefResourceArray::spiLastLoadReqId[eThread]);
    }
    RZRefResourceArray::seCurRequestThread = eThread;
    RZRefResourceArray::siCurLoadReqId = iId;
}

void EndLoadRequest()
{
    gpResourceMgrPtr->AddUpdatePostPonedRezToken(
        std::exchange(RZRefResourceArray::seCurRequestThread, kRefRequestableThreads_Count),
        std::exchange(RZRefResourceArray::siCurLoadReqId, -1));
}

bool LoadsWhatItUses(const RZRefResource& ref)
{
    return ref.IsHolder() || ref.pResource->HasResFlag(kRZFlag_LoadsSubResources);
}

} // namespace

BUCriticalSection& RZRefResourceArray::GetWalkLock()
{
    return sStackCS;
}

bool RZRefResourceArray::StackPush(RZRefResource& arrayRef, bool bLoadOp)
{
    sStackCS.Enter();
    if (miStackLevel != kNotOnStack) {
        sStackCS.Leave();
        return false;
    }
    miStackLevel = GetStackDepth();
    spStack.Push(&arrayRef);
    if (bLoadOp && !spLoadRequestRoot) {
        spLoadRequestRoot = this;
        BeginLoadRequest();
    }
    return true;
}

void RZRefResourceArray::StackPop(bool bRunPendingChecks)
{
    BUAssert(miStackLevel == GetStackDepth() - 1); // Walks pop in the reverse order of pushes.
    spStack.PopBack();
    miStackLevel = kNotOnStack;
    if (spLoadRequestRoot == this) {
        spLoadRequestRoot = nullptr;
        EndLoadRequest();
    }
    if (spStack.IsEmpty() && bRunPendingChecks) {
        CheckForCircularRefs();
        FlagFirstIncrementedRefs();
        spStack.Reset();
    }
    sStackCS.Leave();
}

void RZRefResourceArray::FlagFirstIncrementedRefs()
{
    for (RZRefResourceArray* pArray : spFirstIncrementedRefsArray)
        pArray->muiFlags |= kFlag_Settled;
    spFirstIncrementedRefsArray.Reset();
}

void RZRefResourceArray::CountAsCircular(RZRefResource& ref)
{
    if (ref.uiFlags & RZRefResource::kFlag_CountedCircular)
        return;
    ref.uiFlags |= RZRefResource::kFlag_CountedCircular;
    ref.SetCircular();
    ++ref.GetArray()->miCircularLoadCount;
}

void RZRefResourceArray::CountStackAsCircular(s32 iFirstLevel, s32 iLastLevel)
{
    for (s32 iLevel = iFirstLevel; iLevel <= iLastLevel; ++iLevel)
        CountAsCircular(*spStack[iLevel]);
}

// Loading

bool RZRefResourceArray::RequestLoadImmediate(RZRefResource& arrayRef,
                                              RZResDiscardablePriority_e ePriority)
{
    // Only the thread that walks finds an array on the stack, so it still holds the lock then.
    const bool bClosesCycle = !StackPush(arrayRef, true);
    ++miLoadCount;
    arrayRef.uiFlags |= RZRefResource::kFlag_Counted;
    if (bClosesCycle) {
        CountAsCircular(arrayRef);
        CountStackAsCircular(miStackLevel + 1, GetStackDepth() - 1);
        return false;
    }

    muiFlags &= ~kFlag_AwaitsCycleCheck;
    const bool bFirst = miLoadCount == 1;
    if (bFirst) {
        LoadOwner(arrayRef, ePriority);
    } else if (!(muiFlags & kFlag_Settled)) {
        // This very walk loaded it, so it may lead back to the stack and close a further cycle.
        for (RZRefResource& entry : Entries()) {
            if (RZRefResourceArray* pTarget = GetUnsettledTarget(entry))
                pTarget->IncrementMultipleCycles(entry, miStackLevel);
        }
    }
    StackPop();
    return bFirst;
}

void RZRefResourceArray::LoadOwner(RZRefResource& arrayRef, RZResDiscardablePriority_e ePriority)
{
    if (!(muiFlags & kFlag_Settled))
        spFirstIncrementedRefsArray.Push(this);

    const bool bWithSubResources = LoadsWhatItUses(arrayRef);
    if (RZResource* pRez = arrayRef.GetResource()) {
        gpResourceMgrPtr->LoadDiscardableData(pRez, ePriority);
        if (bWithSubResources)
            pRez->RequestSpecificSubResourcesLoad(ePriority);
    } else {
        arrayRef.pArrayPtr->AddRef();
    }

    if (bWithSubResources) {
        for (RZRefResource& entry : Entries()) {
            if (RZRefResourceArray* pTarget = entry.GetArray())
                pTarget->RequestLoadImmediate(entry, ePriority);
        }
    }
    arrayRef.uiFlags |= RZRefResource::kFlag_LoadedTarget;
}

RZRefResourceArray* RZRefResourceArray::GetUnsettledTarget(const RZRefResource& entry)
{
    RZRefResourceArray* pTarget = entry.GetArray();
    const bool bCounted = entry.uiFlags & RZRefResource::kFlag_Counted;
    return bCounted && pTarget && !(pTarget->muiFlags & kFlag_Settled) ? pTarget : nullptr;
}

void RZRefResourceArray::IncrementMultipleCycles(RZRefResource& arrayRef, s32 iTargetLevel)
{
    if (!StackPush(arrayRef, false)) {
        if (miStackLevel <= iTargetLevel) {
            CountAsCircular(arrayRef);
            CountStackAsCircular(miStackLevel + 1, iTargetLevel);
        }
        return;
    }

    for (RZRefResource& entry : Entries()) {
        // An edge that loaded its target without meeting a cycle leads to none.
        const bool bDeadEnd = (entry.uiFlags & RZRefResource::kFlag_LoadedTarget) &&
                              !(entry.uiFlags & RZRefResource::kFlag_Circular);
        if (RZRefResourceArray* pTarget = GetUnsettledTarget(entry); pTarget && !bDeadEnd)
            pTarget->IncrementMultipleCycles(entry, iTargetLevel);
    }
    StackPop();
}

// Unloading

void RZRefResourceArray::RequestUnloadImmediate(RZRefResource& arrayRef)
{
    // Another thread's walk may be changing the counts, so even the first look needs the lock.
    BUScopedLock lock(sStackCS);
    if ((muiFlags & kFlag_ReleasingCycle) || miLoadCount == 0 || !StackPush(arrayRef, false))
        return;

    const bool bLast = --miLoadCount == 0;
    if (bLast)
        UnloadOwner(arrayRef);
    else if (miLoadCount <= miCircularLoadCount)
        AddRefToCheckForCircular(arrayRef);
    StackPop();

    // This may destroy the array.
    if (bLast && arrayRef.IsHolder())
        arrayRef.pArrayPtr->ReleaseRef();
}

void RZRefResourceArray::UnloadOwner(RZRefResource& arrayRef)
{
    miLoadCount = 0;
    miCircularLoadCount = 0;
    muiFlags &= ~kFlag_Settled;

    for (RZRefResource& entry : Entries()) {
        // An entry that was resolved only after the load has nothing to give back.
        const bool bCounted = entry.uiFlags & RZRefResource::kFlag_Counted;
        entry.uiFlags &= RZRefResource::kFlag_Resolved;
        if (RZRefResourceArray* pTarget = entry.GetArray(); pTarget && bCounted)
            pTarget->RequestUnloadImmediate(entry);
    }

    if (RZResource* pRez = arrayRef.GetResource()) {
        if (LoadsWhatItUses(arrayRef))
            pRez->RequestSpecificSubResourcesUnload();
        gpResourceMgrPtr->UnloadDiscardableData(pRez);
    }
}

// Releasing cycles

void RZRefResourceArray::AddRefToCheckForCircular(const RZRefResource& arrayRef)
{
    if (muiFlags & kFlag_AwaitsCycleCheck)
        return;
    muiFlags |= kFlag_AwaitsCycleCheck;

    // The release of an earlier cycle could take the holder's last reference before its turn.
    if (arrayRef.IsHolder())
        arrayRef.pArrayPtr->AddMemRef();
    spCircularRefsToCheck.Push(arrayRef);
}

void RZRefResourceArray::CheckForCircularRefs()
{
    if (spCircularRefsToCheck.IsEmpty())
        return;

    // Releasing one cycle can add another, which it used, to the list.
    for (u32 i = 0; i < spCircularRefsToCheck.GetCount(); ++i) {
        const RZRefResource ref = spCircularRefsToCheck[i];
        ref.GetArray()->CheckCircularRelease(ref);
        if (ref.IsHolder())
            ref.pArrayPtr->ReleaseMem();
    }
    spCircularRefsToCheck.Reset();
}

void RZRefResourceArray::CheckCircularRelease(const RZRefResource& arrayRef)
{
    muiFlags &= ~kFlag_AwaitsCycleCheck;
    if (miLoadCount == 0)
        return;

    muiFlags |= kFlag_InCycleSet;
    spCircularRefsArray.Push(arrayRef);
    const bool bRelease = CanReleaseCycleSet();
    if (bRelease) {
        for (const RZRefResource& member : spCircularRefsArray)
            member.GetArray()->muiFlags |= kFlag_ReleasingCycle;
        for (RZRefResource& member : spCircularRefsArray)
            member.GetArray()->ReleaseCircular(member);
    }

    for (const RZRefResource& member : spCircularRefsArray) {
        member.GetArray()->muiFlags &= ~(kFlag_InCycleSet | kFlag_ReleasingCycle);
        if (bRelease && member.IsHolder())
            member.pArrayPtr->ReleaseRef();
    }
    spCircularRefsArray.Reset();
}

bool RZRefResourceArray::CanReleaseCycleSet()
{
    // Each member's search brings in those that lead back to it, so the set grows as this runs.
    bool bRelease = true;
    for (u32 i = 0; bRelease && i < spCircularRefsArray.GetCount(); ++i) {
        RZRefResource member = spCircularRefsArray[i];
        bRelease = member.GetArray()->CanReleaseCircular(member, member.GetArray());
        for (RZRefResourceArray* pVisited : spCanReleaseCheckedRefsArray)
            pVisited->muiFlags &= ~kFlag_Visited;
        spCanReleaseCheckedRefsArray.Reset();
    }
    return bRelease;
}

bool RZRefResourceArray::CanReleaseCircular(RZRefResource& arrayRef,
                                            const RZRefResourceArray* pRoot)
{
    if (muiFlags & kFlag_Visited)
        return true;
    muiFlags |= kFlag_Visited;
    spCanReleaseCheckedRefsArray.Push(this);
    if (!StackPush(arrayRef, false))
        return true;

    bool bRelease = true;
    for (RZRefResource& entry : Entries()) {
        RZRefResourceArray* pTarget = entry.GetArray();
        if (pTarget == pRoot)
            bRelease = AddStackToCycleSet();
        else if (pTarget && pTarget->miCircularLoadCount != 0)
            bRelease = pTarget->CanReleaseCircular(entry, pRoot);
        if (!bRelease)
            break;
    }
    StackPop(false);
    return bRelease;
}

bool RZRefResourceArray::AddStackToCycleSet()
{
    for (const RZRefResource* pRef : spStack) {
        RZRefResourceArray& array = *pRef->GetArray();
        if (array.miLoadCount > array.miCircularLoadCount)
            return false; // Somebody outside the cycle wants it.
        if (!(array.muiFlags & kFlag_InCycleSet)) {
            array.muiFlags |= kFlag_InCycleSet;
            spCircularRefsArray.Push(*pRef);
        }
    }
    return true;
}

void RZRefResourceArray::ReleaseCircular(RZRefResource& arrayRef)
{
    if (!StackPush(arrayRef, false))
        return;
    UnloadOwner(arrayRef);
    StackPop(false);
}
