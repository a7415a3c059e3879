#include "Engine/Graphics/wii/GRDynBufferMgr.h"

#include "BaseUtils/BUTimer.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSCache.h"

namespace {

/// Seconds without enough progress after which the whole pipeline is drained.
constexpr float kPatience = 0.066f;

constexpr u32 ToBlocks(u32 uiSize)
{
    return BUAlignUp(uiSize, GRDynBufferMgr::kBlockSize) / GRDynBufferMgr::kBlockSize;
}

} // namespace

void GRDynBufferMgr::Init()
{
    mpBuffer.AllocateUninitialised(kBlockCount * kBlockSize, kMemoryHeap_Custom, kBlockSize);
}

u8* GRDynBufferMgr::Allocate(u32 uiSizeNeeded)
{
    if (uiSizeNeeded > kMaxAllocSize)
        return nullptr;
    u8* pStart = InternalAlloc(ToBlocks(uiSizeNeeded));
    DCInvalidateRange(pStart, BUAlignUp(uiSizeNeeded, kOSCacheLineSize));
    GXInvalidateVtxCache();
    return pStart;
}

void GRDynBufferMgr::Release(u32 uiSizeUsed)
{
    // A refused request has opened nothing.
    if (mbAllocated)
        InternalRelease(BUMin(ToBlocks(uiSizeUsed), muiAllocSizeInBlocks));
}

u8* GRDynBufferMgr::InternalAlloc(u32 uiBlocks)
{
    // Less than half the ring, or the wait for room could last for ever; and one open at a time,
    // or the first would be handed out again.
    BUAssert(uiBlocks < kBlockCount / 2 && !mbAllocated);
    if (MustWait(uiBlocks))
        WaitForRoom(uiBlocks);

    muiAllocPtr = muiWritePtr + uiBlocks <= kBlockCount ? muiWritePtr : 0;
    muiAllocSizeInBlocks = uiBlocks;
    mbAllocated = true;
    return &mpBuffer[muiAllocPtr * kBlockSize];
}

void GRDynBufferMgr::InternalRelease(u32 uiBlocks)
{
    muiWritePtr = (muiAllocPtr + uiBlocks) % kBlockCount;
    GXSetDrawSync(static_cast<u16>(muiWritePtr));
    mbAllocated = false;
}

bool GRDynBufferMgr::MustWait(u32 uiBlocks) const
{
    // The writer must stay short of the reader, or a full ring would look empty. That also holds
    // for an allocation that ends with the last block, which takes the writer to block 0.
    const u32 uiRead = muiReadPtr;
    const u32 uiEnd = muiWritePtr + uiBlocks;
    if (uiRead > muiWritePtr)
        return uiEnd >= uiRead;
    if (uiEnd == kBlockCount)
        return uiRead == 0;
    return uiEnd > kBlockCount && uiBlocks >= uiRead;
}

void GRDynBufferMgr::WaitForRoom(u32 uiBlocks)
{
    GXFlush();
    gpRSMgrPtr->mbCanUseFastCallDL = true;

    const BUTimer waited(true);
    while (MustWait(uiBlocks)) {
        if (waited.GetTime() >= kPatience) {
            GXDrawDone();
            muiReadPtr = muiWritePtr;
        }
    }
}
