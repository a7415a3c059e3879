/*
 * Gathers free space by moving one block at a time, a step for each Update. A move reserves a
 * destination, copies in the background, hands the new block to the handle, waits out the delay
 * and frees the old place. muiState, mDefragInfo and mDefragDestination describe that move and are
 * guarded by mCriticalSection, as are the handles' own Alloc and Free. Ending a move frees the
 * destination through Free, which takes the section again, so it has to be re-entrant.
 */
#include "Engine/Memory/Defrag/MMDefragHeap.h"

#include "Engine/Memory/MMMemoryMgr.h"
#include "Platform/Assert.h"

namespace {

/// How many queued blocks one frame tries to find room for.
constexpr u32 kMaxMoveBackTries = 64;

/// A block that lay in two defragmenting heaps' hands could be moved by both at once.
MemoryHeaps_e UnlessDefragmenting(MemoryHeaps_e heap)
{
    return MMDefragHeap::From(gpMemoryMgr->GetHeap(heap)) ? MMDefrag::kNoFallback : heap;
}

} // namespace

MMDefragHeap::~MMDefragHeap()
{
    // The thread stops first, because EndMove frees the destination it may still be writing to.
    mMemCpyThread.Stop();
    EndMove();
}

bool MMDefragHeap::Init(u8* pBuffer, u32 uiSize)
{
    return MMIndirectHeap::Init(pBuffer, uiSize) && mMemCpyThread.Start();
}

bool MMDefragHeap::Alloc(MMDefrag& handle)
{
    const BUScopedLock lock(mCriticalSection);
    MMDefragNode* pNode = handle.muiSize <= muiBufferSize ? AllocNode(GetRequest(handle)) : nullptr;
    if (pNode)
        handle.SetBlock(pNode, pNode->mpData);
    return pNode != nullptr;
}

void MMDefragHeap::Free(MMDefrag& handle)
{
    const BUScopedLock lock(mCriticalSection);
    if (&handle == mDefragInfo.pUser)
        Invalidate();
    // The list links the handle itself, so it must be out of the list before its owner can destroy
    // it.
    if (handle.HasFlags(MMDefrag::kFlag_WaitingToMoveBack))
        mAllocsToMoveBack.Remove(&handle);
    handle.ChangeFlags(MMDefrag::kFlag_WaitingToMoveBack | MMDefrag::kFlag_MovingBack, 0);

    if (handle.mpNode)
        FreeNode(handle.mpNode);
    else
        MMMemoryMgr::Free(handle.mpData);
}

void MMDefragHeap::QueueIfAway(MMDefrag& handle)
{
    const BUScopedLock lock(mCriticalSection);
    if (handle.HasFlags(MMDefrag::kFlag_OrdinaryHeap | MMDefrag::kFlag_MoveBack)) {
        handle.ChangeFlags(0, MMDefrag::kFlag_WaitingToMoveBack);
        mAllocsToMoveBack.PushBack(&handle);
    }
}

void MMDefragHeap::Update()
{
    const BUScopedLock lock(mCriticalSection);
    if (muiState == kMMHeapDefragState_Idle) {
        if (!StartMoveBack())
            StartMove(FindDefragNode());
    } else if (IsCopying()) {
        if (mMemCpyThread.IsCompleted())
            OnCopyCompleted();
    } else {
        // A move that needs no delay ends as its copy completes.
        BUAssert(mDefragInfo.uiDelayFrameCount > 0);
        if (--mDefragInfo.uiDelayFrameCount == 0)
            OnDelayOver();
    }
}

bool MMDefragHeap::IsCopying() const
{
    return muiState == kMMHeapDefragState_DefragInWaitMemCpy ||
           muiState == kMMHeapDefragState_DefragOutWaitMemCpy;
}

bool MMDefragHeap::StartMoveBack()
{
    u32 uiTries = 0;
    for (MMDefrag* pHandle : mAllocsToMoveBack) {
        if (!pHandle->CanMoveNow())
            continue;
        if (MMDefragNode* pNode = AllocNode(GetRequest(*pHandle))) {
            mAllocsToMoveBack.Remove(pHandle);
            pHandle->ChangeFlags(MMDefrag::kFlag_WaitingToMoveBack, MMDefrag::kFlag_MovingBack);
            StartMoveTo(*pHandle, pNode);
            return true;
        }
        // Locked or immovable blocks do not count towards the limit, only those that found no
        // room.
        if (++uiTries == kMaxMoveBackTries)
            break;
    }
    return false;
}

void MMDefragHeap::StartMove(const MMDefragCandidate& candidate)
{
    if (!candidate.pUserNode)
        return;
    MMDefrag& user = *candidate.pUserNode->mpOwner;
    MMDefragNode* pFree = candidate.pDestNode;
    if (candidate.pInPlaceAlignedData) {
        StartMoveTo(user, Reserve(pFree, candidate.pInPlaceAlignedData, user));
        return;
    }

    const u32 uiSkipped = GetRequest(user).Fit(pFree->mpData, pFree->muiDataSize);
    if (uiSkipped != kNoFit)
        StartMoveTo(user, Reserve(pFree, pFree->mpData + uiSkipped, user));
    else
        StartCopyOut(user);
}

/// Parks a block in a temporary one, so that it can come back overlapping its present place.
void MMDefragHeap::StartCopyOut(MMDefrag& user)
{
    MMDefragNode* pGap = user.mpNode->GetPrev();
    // Takes the whole gap before the temporary block is allocated, or that block could land in it
    // and keep the gap from joining the space left behind.
    mDefragInfo.pFragNode = CarveNode(pGap, pGap->mpData, pGap->muiDataSize, kDefaultAlignment);

    mDefragDestination.SetFallbackHeaps(
        UnlessDefragmenting(user.GetFallback(MMDefrag::kFirstFallbackShift)),
        UnlessDefragmenting(user.GetFallback(MMDefrag::kSecondFallbackShift)));
    // The temporary handle has no move-back flag, so QueueIfAway passes it over. If there is no
    // room, pUser is still null and EndMove just returns the gap.
    if (mDefragDestination.Alloc(user.muiSize, GetIndex(), user.muiAligment,
                                 user.muiExtraArrayBytes))
        StartCopy(user, kMMHeapDefragState_DefragInWaitMemCpy);
    else
        EndMove();
}

/// Sends a parked block to the start of the space that it left and the gaps on both sides.
void MMDefragHeap::StartCopyBack()
{
    BUAssert(mDefragInfo.pUser && mDefragInfo.pFragNode);
    MMDefrag& user = *mDefragInfo.pUser;
    // A block of 0x400 at 0x1100, with gaps of 0x100 before and 0x200 after, leaves one space from
    // 0x1000 to 0x1700. If alignment allows, it returns at 0x1000 and the free 0x300 lies together
    // behind it.
    mDefragDestination.Free();
    MMDefragNode* pSpace = FreeNode(std::exchange(mDefragInfo.pFragNode, nullptr));
    StartMoveTo(user, Reserve(pSpace, GetLowestPlace(*pSpace, user), user));
}

MMDefragNode* MMDefragHeap::Reserve(MMDefragNode* pFree, u8* pData, const MMDefrag& user)
{
    return CarveNode(pFree, pData, GetRequest(user).uiSize, user.muiAligment);
}

void MMDefragHeap::StartMoveTo(MMDefrag& user, MMDefragNode* pDestination)
{
    // SetBlock does not set the home heap, and without it Free would pass the address to the
    // memory manager instead of freeing the node.
    mDefragDestination.mpDefragHeap = this;
    mDefragDestination.SetBlock(pDestination, pDestination->mpData);
    StartCopy(user, kMMHeapDefragState_DefragOutWaitMemCpy);
}

void MMDefragHeap::StartCopy(MMDefrag& user, MMHeapDefragStates_e state)
{
    muiState = state;
    mDefragInfo.pUser = &user;
    // The copy runs without the block's lock. An access that ends meanwhile raises the handle's
    // seed, and the mismatch tells OnCopyCompleted to copy again.
    mDefragInfo.iOperationSeed = user.miOperationSeed;
    mDefragInfo.uiDataSize = user.muiSize;
    mDefragInfo.pSrcData = user.mpData;
    mDefragInfo.pDestData = mDefragDestination.mpData;
    mMemCpyThread.StartCopy(mDefragInfo);
}

void MMDefragHeap::OnCopyCompleted()
{
    // The flag is tested first because Invalidate has set pUser to null.
    if ((muiFlags & kFlag_Invalidated) || !mDefragInfo.pUser->HasFlags(MMDefrag::kFlag_Movable)) {
        EndMove();
        return;
    }

    MMDefrag& user = *mDefragInfo.pUser;
    // The main thread does not wait for a holder; the state is unchanged, so a later Update tries
    // again.
    if (!user.TryLock())
        return;
    const bool bCopyIsCurrent = user.miOperationSeed == mDefragInfo.iOperationSeed;
    if (bCopyIsCurrent)
        HandOver(user);
    // Unlock raises the seed, so it must come before StartCopy records it. A stale copy finds 8
    // against 7, Unlock makes it 9, and the new copy starts from 9; in the other order each retry
    // would look stale.
    user.Unlock();

    if (!bCopyIsCurrent)
        StartCopy(user, muiState);
    else if (mDefragInfo.uiDelayFrameCount == 0)
        OnDelayOver();
}

/// The handle changes over before the delay, or what is written during the delay would be lost.
void MMDefragHeap::HandOver(MMDefrag& user)
{
    muiState = muiState == kMMHeapDefragState_DefragInWaitMemCpy
                   ? kMMHeapDefragState_DefragInWaitDelay
                   : kMMHeapDefragState_DefragOutWaitDelay;
    // The destination handle now owns the old place, which keeps the old data readable until the
    // delay is over.
    user.SwapBlocks(mDefragDestination);

    MMDefragDataMoved move{user.mpData, mDefragDestination.mpData, user.muiSize,
                           user.GetWaitFrameCount()};
    if (user.mpUser)
        user.mpUser->DataMoved(move);
    // Read back after DataMoved, which may have changed the count.
    mDefragInfo.uiDelayFrameCount = move.uiWaitFrameCount;
}

void MMDefragHeap::OnDelayOver()
{
    if (muiState == kMMHeapDefragState_DefragInWaitDelay)
        StartCopyBack();
    else
        EndMove();
}

/// The block that is being moved is about to be freed.
void MMDefragHeap::Invalidate()
{
    mDefragInfo.pUser = nullptr;
    // The thread may still be writing, so the destination stays reserved until Update sees the
    // copy completed.
    if (IsCopying()) {
        mMemCpyThread.CancelCopy();
        muiFlags |= kFlag_Invalidated;
    } else {
        EndMove();
    }
}

/// Releases what the move holds, whether it succeeded or was given up.
void MMDefragHeap::EndMove()
{
    // This is the unused target if the move was given up, or the block's old place after the
    // hand-over.
    mDefragDestination.Free();
    if (mDefragInfo.pFragNode)
        FreeNode(mDefragInfo.pFragNode);
    if (MMDefrag* pUser = mDefragInfo.pUser) {
        pUser->ChangeFlags(MMDefrag::kFlag_MovingBack, 0);
        // A block that did not get home is queued again; one that did no longer has the
        // ordinary-heap flag.
        QueueIfAway(*pUser);
    }
    mDefragInfo = {};
    muiFlags &= ~kFlag_Invalidated;
    muiState = kMMHeapDefragState_Idle;
}
