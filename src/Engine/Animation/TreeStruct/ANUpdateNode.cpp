/*
 * Lends out the memory that one evaluation of an animation tree works in: update nodes and scratch
 * poses, both handed out and taken back as stacks. ANBuffersInfo holds the poses for an update and
 * ANTreeUpdate the nodes of a pass; both draw on the calling thread's work buffer, so what was
 * taken last has to go back first. ANAutoBuffer ties a pose to a node for one step. A cue may
 * bring a pose of its own instead, and ANBufferAnimCue tracks whose that is.
 */
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"

#include "BaseUtils/BUMemory.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Platform/Assert.h"

#include <cstring>

void ANUpdateNode::InitNode(const ANUpdateNode& parent, float fAnimWeight, float fMoveWeight,
                            ANAnimBuffer* pLeft, bool bSample)
{
    mpLeftBranchBuffer = pLeft;
    mpBuffer = nullptr;
    mpJobFinalize = nullptr;
    // A node's memory is raw or used before, so each field is set here except mppChildren, which
    // may not be read beyond this count.
    muiChildrenCount = 0;
    // Only EndAllowed and FirstStep pass down: a parent with 0x71 gives 0x50, or 0x70 with bSample
    // false. NotSampled is not inherited, so a caller that skips sampling has to say so again for
    // each child.
    muiUpdateFlags = (parent.muiUpdateFlags & kANUpdate_Inherited) |
                     (bSample ? ANUpdateFlags_e{} : kANUpdate_NotSampled);
    mfDeltaT = parent.mfDeltaT;
    muiUpdateState = parent.muiUpdateState;
    mpParentBlender = parent.mpBlender;
    mfAnimWeight = fAnimWeight;
    mfMoveWeight = fMoveWeight;
    muiJobInfo = 0;
    mpBlender = nullptr;
    mpTreeBlender = nullptr;
    mpAnimCue = nullptr;
    mpTreeAnimCue = nullptr;
    mfBlendValue = 0.0f;
    mfCurrentTime = mfPreviousTime = mfDuration = mfRemainingTime = 0.0f;
}

// The scratch poses of an update

void ANBuffersInfo::Init(const ANAnimationHandler& handler)
{
    // Each Init has its Terminate before the next, or the work buffer would be given back out of
    // order.
    BUAssert(muiAvailableBuffersCount == 0 && muiOverflowCount == 0 && !mppOverflow);
    mBufferSizes = handler.GetBufferSizes();
    const MMWorkBuffer& work = MMWorkBuffer::ForThisThread();
    const u32 uiFree = work.GetSize() - work.GetUsedSize();
    // Whole poses only: room for 3.7 of them gives 3, and room for less than one gives 0, after
    // which GetBuffer goes straight to the heap.
    u32 uiCount = BUMin(uiFree / mBufferSizes.uiTotalSize, kMaxBuffers);
    if (!Buffer::GetBuffersFromWork(mBufferSizes, mppAvailableBuffers, uiCount))
        uiCount = 0;
    muiAvailableBuffersCount = uiCount;
    muiCurrentBuffer = 0;
}

ANAnimBuffer* ANBuffersInfo::GetBuffer()
{
    // One cursor runs over both stores: with 5 work poses, cursor 6 means heap pose 1.
    ANAnimBuffer* pBuffer = muiCurrentBuffer < muiAvailableBuffersCount
                                ? mppAvailableBuffers[muiCurrentBuffer]
                                : GetOverflowBuffer(muiCurrentBuffer - muiAvailableBuffersCount);
    if (!pBuffer)
        return nullptr;
    ++muiCurrentBuffer;
    // Giving back merely lowers the cursor, so the last user's pose may still be in the buffer.
    if (pBuffer->uiBufferFlags & kANBufferFlag_HasContent)
        ANJobsBlend::ResetUpdate(pBuffer);
    return pBuffer;
}

// Heap poses stay in the array when given back and are reused by index. The cursor climbs by one
// at a time, so uiIndex is at most muiOverflowCount and a new pose lands exactly at uiIndex.
ANAnimBuffer* ANBuffersInfo::GetOverflowBuffer(u32 uiIndex)
{
    if (uiIndex < muiOverflowCount)
        return mppOverflow[uiIndex];
    if (muiOverflowCount == muiOverflowCapacity) {
        const u32 uiCapacity = BUMax<u32>(2 * muiOverflowCapacity, kMaxBuffers);
        auto** ppGrown = static_cast<ANAnimBuffer**>(BUAlloc(uiCapacity * sizeof(ANAnimBuffer*)));
        if (mppOverflow) {
            std::memcpy(ppGrown, mppOverflow, muiOverflowCount * sizeof(ANAnimBuffer*));
            BUFree(mppOverflow);
        }
        mppOverflow = ppGrown;
        muiOverflowCapacity = uiCapacity;
    }
    ANAnimBuffer* pBuffer = Buffer::GetBufferFromMemory(false, mBufferSizes);
    if (pBuffer)
        mppOverflow[muiOverflowCount++] = pBuffer;
    return pBuffer;
}

void ANBuffersInfo::ReleaseOverflow()
{
    for (u32 i = 0; i < muiOverflowCount; ++i)
        Buffer::ReleaseBuffer(mppOverflow[i]);
    if (mppOverflow)
        BUFree(mppOverflow);
    mppOverflow = nullptr;
    muiOverflowCount = muiOverflowCapacity = 0;
}

void ANBuffersInfo::Terminate()
{
    Buffer::ReleaseBuffersFromWork(mBufferSizes, mppAvailableBuffers, muiAvailableBuffersCount);
    ReleaseOverflow();
    muiAvailableBuffersCount = 0;
    muiCurrentBuffer = 0;
}

// A node's claim

void ANAutoBuffer::InitFromBlender(ANBuffersInfo& infos, ANUpdateNode& node, ANBlender* pBlender)
{
    pNode = pBlender;
    pBuffersInfo = &infos;
    if (node.mpBuffer) {
        pBuffer = node.mpBuffer;
        return;
    }
    pBuffer = node.mpBuffer = infos.GetBuffer();
    bReleaseBuffer = bReleaseWorkBuffer = pBuffer != nullptr;
}

void ANAutoBuffer::InitFromAnimCue(ANAnimationHandler& handler, ANBuffersInfo& infos,
                                   ANUpdateNode& node, ANAnimCue* pCue, ANAnimBuffer* pFallback)
{
    pNode = pCue;
    pBuffersInfo = &infos;
    if (node.mpBuffer) {
        pBuffer = node.mpBuffer;
        return;
    }
    // The cue's own pose comes first, then pFallback, then a scratch pose. Only the last moves the
    // cursor, so only it sets bReleaseWorkBuffer; the fallback just has to be taken off the cue
    // again.
    pBuffer = pCue->GetUpdateBuffer(handler);
    if (!pBuffer) {
        pBuffer = pFallback;
        if (!pBuffer) {
            pBuffer = infos.GetBuffer();
            bReleaseWorkBuffer = pBuffer != nullptr;
        }
        bReleaseBuffer = pBuffer != nullptr;
        // Lent to the cue too, so that its GetUpdateBuffer gives the same pose until Terminate.
        if (pBuffer)
            pCue->mBuffer.SetWorkBuffer(pBuffer);
    }
    node.mpBuffer = pBuffer;
}

ANAnimBuffer* ANAutoBuffer::VerifyBlenderBuffer(ANUpdateNode& node)
{
    return node.mpBuffer;
}

void ANAutoBuffer::Terminate()
{
    if (!bReleaseBuffer)
        return;
    // A buffer of the pass is given back once, and after those taken since.
    BUAssert(!bReleaseWorkBuffer || pBuffersInfo->muiCurrentBuffer > 0);
    // Lowering the cursor gives back whichever pose was handed out last, whatever pBuffer is, so
    // claims have to end in reverse order.
    if (bReleaseWorkBuffer && pBuffersInfo->muiCurrentBuffer > 0)
        --pBuffersInfo->muiCurrentBuffer;
    bReleaseBuffer = bReleaseWorkBuffer = false;
    pBuffer = nullptr;
    if (pNode && pNode->GetType() == kANNodeType_AnimCue)
        static_cast<ANAnimCue*>(pNode)->mBuffer.ReleaseWorkBuffer();
}

// One pass

ANTreeUpdate::ANTreeUpdate(float, ANBuffersInfo* pInfos, u32 uiTreeNodes)
    : uiCapacity(kMaxNodes + uiTreeNodes), pBuffersInfo(pInfos)
{
    MMWorkBuffer& work = MMWorkBuffer::ForThisThread();
    pNodesUpdate = static_cast<ANUpdateNode*>(work.Get(uiCapacity * sizeof(ANUpdateNode)));
    if (!pNodesUpdate && uiCapacity > kMaxNodes) {
        // Terminate frees by uiCapacity, so it has to match what was lent. A tree of 40 nodes asks
        // for 168 and settles for 128 if those do not fit.
        uiCapacity = kMaxNodes;
        pNodesUpdate = static_cast<ANUpdateNode*>(work.Get(uiCapacity * sizeof(ANUpdateNode)));
    }
    uiNodesCount = pNodesUpdate ? uiCapacity : 0;
}

ANUpdateNode* ANTreeUpdate::GetNextNode()
{
    return uiCurrentNode < uiNodesCount ? &pNodesUpdate[uiCurrentNode++] : nullptr;
}

void ANTreeUpdate::ReleaseUpdateNode(ANUpdateNode& node)
{
    // A node that GetNextNode gave out.
    BUAssert(&node >= pNodesUpdate && &node < pNodesUpdate + uiNodesCount);
    const u32 uiIndex = static_cast<u32>(&node - pNodesUpdate);
    // With the cursor at 7, releasing node 4 pops 6, 5 and 4. Releasing node 6 after that does
    // nothing, as the cursor is already below it.
    while (uiCurrentNode > uiIndex) {
        if (pNodesUpdate[--uiCurrentNode].mpAnimCue && uiActiveAnimationCount > 0)
            --uiActiveAnimationCount;
    }
}

void ANTreeUpdate::Terminate()
{
    if (pNodesUpdate)
        MMWorkBuffer::ForThisThread().Free(uiCapacity * sizeof(ANUpdateNode), pNodesUpdate);
    pNodesUpdate = nullptr;
    uiNodesCount = uiCurrentNode = 0;
}

// A cue's buffers

ANBufferAnimCue::~ANBufferAnimCue()
{
    // Only a sync buffer made by GetSyncSourceBuffer belongs to the cue; one with mpAnimOwner set
    // is the slot's, and a lent one is merely borrowed.
    if (mpBuffer && (mpBuffer->uiMemoryFlags & kANBufferMemory_Sync) && !mpAnimOwner)
        Buffer::ReleaseBuffer(mpBuffer);
}

void ANBufferAnimCue::SetWorkBuffer(ANAnimBuffer* pBuffer)
{
    mpBuffer = pBuffer;
    muiBufferCueFlags |= kFlag_Lent;
}

void ANBufferAnimCue::ReleaseWorkBuffer()
{
    if (!(muiBufferCueFlags & kFlag_Lent))
        return;
    mpBuffer = nullptr;
    muiBufferCueFlags &= ~kFlag_Lent;
}

ANAnimBuffer* ANBufferAnimCue::GetUpdateBuffer(ANAnimationHandler& handler, ANAnimCue& cue)
{
    ANAnimSlot* pSlot = cue.GetCurrentAnim();
    if (pSlot && pSlot->HasFlag(kAnimCueFlag_SyncSource))
        return GetSyncSourceBuffer(handler);
    if (!pSlot)
        return nullptr;

    // A slot's pose is kept only while that slot is still the current one. Otherwise the pointer
    // is dropped without a release, since the pose belongs to the slot.
    const bool bKeep = mpBuffer && ((mpBuffer->uiMemoryFlags & kANBufferMemory_Sync) ||
                                    (muiBufferCueFlags & kFlag_Lent) || mpAnimOwner == pSlot);
    if (!bKeep) {
        mpBuffer = nullptr;
        mpAnimOwner = nullptr;
    }
    if (mpBuffer)
        return mpBuffer;

    if (pSlot->IsAnimTree())
        mpBuffer = static_cast<ANAnimationTree*>(pSlot)->GetTree()->GetBuffer(handler);
    else if (pSlot->GetType() == kAnimation_AnimationStatic)
        mpBuffer = static_cast<ANAnimStatic*>(pSlot)->GetBuffer();
    if (mpBuffer)
        mpAnimOwner = pSlot;
    return mpBuffer;
}

ANAnimBuffer* ANBufferAnimCue::GetSyncSourceBuffer(ANAnimationHandler& handler)
{
    if (mpBuffer && (mpBuffer->uiMemoryFlags & kANBufferMemory_Sync)) {
        if (!(mpBuffer->uiMemoryFlags & kANBufferMemory_Claimed)) {
            mpBuffer->uiMemoryFlags |= kANBufferMemory_Claimed;
            muiBufferCueFlags &= ~kFlag_SyncClaimedByOther;
        } else {
            muiBufferCueFlags |= kFlag_SyncClaimedByOther;
        }
        return mpBuffer;
    }
    mpBuffer = Buffer::GetBufferFromMemory(handler, true);
    mpBuffer->uiMemoryFlags |= kANBufferMemory_Sync;
    // With no owner and not lent, the buffer is the cue's own: the destructor releases it and
    // ReleaseWorkBuffer leaves it in place.
    mpAnimOwner = nullptr;
    muiBufferCueFlags &= ~kFlag_Lent;
    return mpBuffer;
}

void ANBufferAnimCue::ReleaseBuffer()
{
    if (!mpBuffer || (muiBufferCueFlags & kFlag_Lent))
        return;
    if (!(muiBufferCueFlags & kFlag_SyncClaimedByOther))
        mpBuffer->uiMemoryFlags &= ~kANBufferMemory_Claimed;
    // A sync buffer stays with the cue for later use; a slot's pose is asked for anew next time.
    if (!(mpBuffer->uiMemoryFlags & kANBufferMemory_Sync)) {
        mpBuffer = nullptr;
        mpAnimOwner = nullptr;
    }
}
