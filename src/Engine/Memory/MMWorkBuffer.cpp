/*
 * Hands out one thread's scratch memory by moving a single offset up in Get and down in Free. What
 * does not fit goes to BUAlloc, and Free tells the two kinds apart by address. Unclaimed bytes are
 * kept poisoned.
 */
#include "Engine/Memory/MMWorkBuffer.h"

#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSPoison.h"

MMWorkBuffer& MMWorkBuffer::ForThisThread()
{
    return gpMemoryMgr ? *gpMemoryMgr->GetWorkBuffer() : MTThreadMgr::GetThreadData()->workBuf;
}

void MMWorkBuffer::Init(u8* pBlock, u32 uiSize)
{
    // The old block goes back to its lender, who must find it accessible again.
    OSUnpoison(mpBuf, muiSize);
    mpBuf = pBlock;
    muiSize = uiSize;
    muiUsedSize = 0;
    mbNoBackupAllocations = false;
    OSPoison(mpBuf, muiSize);
}

void* MMWorkBuffer::Get(size_t uiSize)
{
    const size_t uiRounded = BUAlignUp(uiSize, kDefaultAlignment);
    if (!mpBuf || uiRounded > muiSize - muiUsedSize)
        return mbNoBackupAllocations ? nullptr : BUAlloc(uiSize);

    u8* pData = mpBuf + muiUsedSize;
    muiUsedSize += static_cast<u32>(uiRounded);
    // Only the bytes asked for: a claim of 20 takes up 32, and the last 12 stay poisoned to expose
    // an overrun.
    OSUnpoison(pData, uiSize);
    return pData;
}

void MMWorkBuffer::Free(size_t uiSize, void* pData)
{
    if (!pData)
        return;
    // An empty claim on a full buffer points at its very end.
    if (pData < mpBuf || pData > mpBuf + muiSize) {
        BUFree(pData);
        return;
    }
    const size_t uiRounded = BUAlignUp(uiSize, kDefaultAlignment);
    // Claims come back last first, so this one lies at the top.
    BUAssert(uiRounded <= muiUsedSize && pData == mpBuf + muiUsedSize - uiRounded);
    muiUsedSize -= static_cast<u32>(uiRounded);
    OSPoison(pData, uiRounded);
}
