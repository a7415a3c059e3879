/*
 * Manages the life of a shared resource through a usage count, a handle and a spin-locked list of
 * package references. Release frees the handle and stamps the frame when the count reaches 0, and
 * IsDeleteDelayOver measures from that stamp. Removing the last package reference takes the
 * resource from the manager's table and passes it to the delete queue. The loading methods hand
 * chunks on to the reference array and the param block manager.
 */
#include "Engine/Resources/RZResource.h"

#include "BaseUtils/BUAssert.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr OSTime kRefListRetryTicks = 64;

} // namespace

RZResource::RZResource(u32 uiType, u32 uiCRC, bool bRegister)
    : muiCRC(uiCRC), muiType(static_cast<u16>(uiType))
{
    if (!bRegister)
        return;
    if (uiCRC == kRZNoCRC)
        TakeHandle();
    else
        gpResourceMgrPtr->Register(this);
}

RZResource::~RZResource()
{
    ReleaseParamBlocks();
    FreeHandle();
}

s32 RZResource::Get()
{
    return AtomicIncrement(&miRefCount);
}

s32 RZResource::Release()
{
    // Once the count is 0, the next thread to run may destroy the resource.
    const OSInterruptLock lock;
    // Every release matches a Get.
    BUAssert(miRefCount > 0);
    if (--miRefCount == 0 && muiHandle != kResourceHandleInvalid) {
        StampLastUse();
        FreeHandle();
    }
    return miRefCount;
}

void RZResource::AddRef(RZRef* pRef)
{
    if (!LockRefList())
        return;
    pRef->pNext = mpRefList;
    mpRefList = pRef;
    UnlockRefList();
}

void RZResource::RemoveRef(RZRef* pRef)
{
    if (!LockRefList())
        return;

    // ppLink is the link that leads to pRef, either mpRefList or some node's pNext, so the head
    // needs no case of its own. A pRef that is not in the list changes nothing.
    RZRef** ppLink = &mpRefList;
    while (*ppLink && *ppLink != pRef)
        ppLink = &(*ppLink)->pNext;
    if (*ppLink)
        *ppLink = std::exchange(pRef->pNext, nullptr);

    if (!mpRefList) {
        UnloadMaterials_HACK_UNTIL_RZMaterial();
        gpResourceMgrPtr->Unregister(this);
        FreeHandle();
        gpResourceMgrPtr->AddResToDelete(this);
    }
    UnlockRefList();
}

bool RZResource::IsResLoaded(bool bWithSubResources) const
{
    // kRZFlag_Loaded can still be set while an unload is queued or running, so those flags
    // overrule it.
    if (!HasResFlag(kRZFlag_Loaded) || HasResFlag(kRZFlag_QueuedUnload | kRZFlag_ProcessingUnload))
        return false;
    if (!bWithSubResources)
        return IsSpecificSubResourcesLoaded(false);
    return mRefResourceArray.IsSubResourcesLoaded(RZRefResource(const_cast<RZResource*>(this)));
}

bool RZResource::LoadRefResourceArray(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GenSub_RefResourceArray)
        return false;
    if (!mRefResourceArray.Load(chunk, stream, muiType, muiCRC))
        stream.mbFailed = true;
    // Also true after a failed read, since the chunk was of this kind; the failure travels in
    // mbFailed.
    return true;
}

void RZResource::LoadParamBlock(LDChunk& chunk, BUStream& stream)
{
    gpParamBlockMgrPtr->Load(chunk, stream, true, mpParamBlocks);
}

s32 RZResource::AddResFlags(s32 iFlags)
{
    return AtomicOr(&miResFlags, iFlags);
}

s32 RZResource::RemoveResFlags(s32 iFlags)
{
    return AtomicAnd(&miResFlags, ~iFlags);
}

void RZResource::StampLastUse()
{
    muiLastFrameUsed = gpGraphicsMgrPtr->muiRenderedFrame;
}

bool RZResource::IsDeleteDelayOver() const
{
    // As a difference, this also holds in the first frames and when the count wraps.
    const u32 uiFramesUnused = gpGraphicsMgrPtr->muiRenderedFrame - muiLastFrameUsed;
    // With a delay of 3 and a last use in frame 0xFFFFFFFE, frame 1 gives 3, which is not yet
    // over, and frame 2 gives 4, which is.
    return uiFramesUnused > static_cast<u32>(miDeleteDelay);
}

bool RZResource::TakeHandle()
{
    const ResourceHandle hResource = RZResourceMgrBC::sHandles.GetHandle(this);
    muiHandle = hResource != 0 ? hResource : kResourceHandleInvalid;
    return hResource != 0;
}

void RZResource::FreeHandle()
{
    // The exchange clears the member first, so a later call, such as the destructor's after
    // Release, cannot free the same handle twice.
    RZResourceMgrBC::sHandles.FreeHandle(std::exchange(muiHandle, kResourceHandleInvalid));
}

void RZResource::ReleaseParamBlocks()
{
    if (mpParamBlocks)
        std::exchange(mpParamBlocks, nullptr)->Release();
}

bool RZResource::LockRefList()
{
    while (!BUThread::TrySpinLock(&miLocked)) {
        // A resource without usages is on its way out, and its list no longer matters.
        if (miRefCount == 0)
            return false;
        // Sleeping instead of spinning on lets the lock's holder run and unlock.
        OSSleepTicks(kRefListRetryTicks);
    }
    return true;
}

void RZResource::UnlockRefList()
{
    BUThread::SpinUnlock(&miLocked);
}
