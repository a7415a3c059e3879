#include "Engine/wii/GELockedCache_wii.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSLockedCache.h"

#include <algorithm>

namespace {

u32 GetOffsetInBlock(const void* pAddress)
{
    return reinterpret_cast<std::uintptr_t>(pAddress) % kLCBlockSize;
}

/// The streaming window. Each buffer mirrors one chunk and nothing around it: a copy of its
/// neighbours' bytes would be stale by the time it was written back.
class DoubleBufferedCacheInfo {
public:
    void* Setup(u8* pData, u32 uiChunkSize, size_t uiTotalSize)
    {
        LCQueueWait(0);
        CreateDoubleBufferedCache(pData, uiChunkSize, uiTotalSize);
        FillWithNextChunk(mBuffers[1]);
        return Open(pData);
    }

    void* Swap(const u8* pData, bool bWriteBack)
    {
        Buffer& released = mBuffers[uiActiveData];
        if (bWriteBack) {
            WaitForDMAs();
            uiQueuedCommands += LCStoreData(released.pMemory, released.GetCopy(), released.uiSize);
        }
        FillWithNextChunk(released);
        uiActiveData ^= 1;
        return Open(pData);
    }

private:
    /// Room for a chunk to begin and end anywhere within a block.
    static constexpr u32 kBufferSlack = 3 * kLCBlockSize - 1;

    struct Buffer {
        /// The copy keeps the alignment that the chunk has in memory.
        [[nodiscard]] u8* GetCopy() const { return pCache + GetOffsetInBlock(pMemory); }

        u8* pCache;
        u8* pMemory;
        u32 uiSize;
        u32 uiIssueID; ///< The command count at which the fill is complete.
    };

    void CreateDoubleBufferedCache(u8* pData, u32 uiChunkSize, size_t uiTotalSize)
    {
        if (uiChunkSize > kLCSize / 2 - 2 * kLCBlockSize)
            HostFatal("two chunks of %u bytes do not fit the locked cache", uiChunkSize);

        uiDataSize = uiChunkSize;
        uiCacheSize = (uiChunkSize + kBufferSlack) / kLCBlockSize * kLCBlockSize;
        pNextUnalignedMemoryPtr = pData;
        uiBytesLeft = uiTotalSize;
        uiQueuedCommands = 0;
        uiActiveData = 0;
        mBuffers[0].pCache = LCGetBase();
        mBuffers[1].pCache = LCGetBase() + uiCacheSize;
        FillWithNextChunk(mBuffers[0]);
    }

    void FillWithNextChunk(Buffer& buffer)
    {
        buffer.pMemory = pNextUnalignedMemoryPtr;
        buffer.uiSize = static_cast<u32>(std::min<size_t>(uiDataSize, uiBytesLeft));
        pNextUnalignedMemoryPtr += buffer.uiSize;
        uiBytesLeft -= buffer.uiSize;

        WaitForDMAs();
        if (buffer.uiSize > 0)
            uiQueuedCommands += LCLoadData(buffer.GetCopy(), buffer.pMemory, buffer.uiSize);
        buffer.uiIssueID = uiQueuedCommands;
    }

    /// Waits until the active buffer is filled; later commands may still be queued.
    void* Open(const u8* pData) const
    {
        const Buffer& active = mBuffers[uiActiveData];
        // The caller walks the array chunk by chunk: what it opens lies in the mirrored one.
        BUAssert(pData >= active.pMemory && pData <= active.pMemory + active.uiSize);
        LCQueueWait(uiQueuedCommands - active.uiIssueID);
        return active.GetCopy() + (pData - active.pMemory);
    }

    /// Makes room in the queue for one buffer's commands.
    void WaitForDMAs() const
    {
        const u32 uiLength = LCQueueLength();
        if (uiLength + LCGetCommandCount(uiCacheSize) > kLCQueueCapacity)
            LCQueueWait(kLCQueueCapacity - uiLength);
    }

    u32 uiDataSize;
    u32 uiCacheSize;
    u8* pNextUnalignedMemoryPtr;
    size_t uiBytesLeft;
    u32 uiQueuedCommands;
    Buffer mBuffers[2];
    u8 uiActiveData;
};

/// The asynchronous copy: each transfer goes into one of several cache buffers and out again.
class GELCMemcpyInfo {
public:
    void Start(u32 uiBytes)
    {
        Wait();
        uiSizeUnaligned = uiBytes % kLCBlockSize;
        uiSize = uiBytes - uiSizeUnaligned;
        uiFullBlockTransfertCount = uiSize / kLCMaxCommandSize;
        uiLastTransfertBlockCount = uiSize % kLCMaxCommandSize / kLCBlockSize;

        const u32 uiBufferSize = std::clamp(uiSize, kLCBlockSize, kLCMaxCommandSize);
        const u32 uiRoom = uiSizeUnaligned ? kTailOffset : kLCSize;
        uiMaxTransfertCount = std::min(uiRoom / uiBufferSize, kMaxBuffers);
        for (u32 i = 0; i < uiMaxTransfertCount; ++i)
            uiBaseAddr[i] = i * uiBufferSize;
        uiNextTransfert = 0;
    }

    void Copy(u8* pDestination, const u8* pSource)
    {
        if (GetOffsetInBlock(pDestination) != 0 || GetOffsetInBlock(pSource) != 0) {
            std::memcpy(pDestination, pSource, uiSize + uiSizeUnaligned);
            DCFlushRange(pDestination, uiSize + uiSizeUnaligned);
            return;
        }

        bPending = true;
        u32 uiDone = 0;
        for (u32 i = 0; i < uiFullBlockTransfertCount; ++i, uiDone += kLCMaxCommandSize)
            Transfer(pDestination + uiDone, pSource + uiDone, kLCMaxCommandSize / kLCBlockSize);
        Transfer(pDestination + uiDone, pSource + uiDone, uiLastTransfertBlockCount);

        if (uiSizeUnaligned) {
            u8* pTail = LCGetBase() + kTailOffset;
            LCLoadData(pTail, pSource + uiSize, uiSizeUnaligned);
            LCStoreData(pDestination + uiSize, pTail, uiSizeUnaligned);
        }
    }

    void Wait()
    {
        if (bPending)
            LCQueueWait(0);
        bPending = false;
    }

private:
    static constexpr u32 kMaxBuffers = 7;
    static constexpr u32 kTailOffset = kLCSize - 2 * kLCBlockSize;

    void Transfer(u8* pDestination, const u8* pSource, u32 uiBlocks)
    {
        BUAssert(uiMaxTransfertCount > 0 && uiNextTransfert < uiMaxTransfertCount); // Start ran.
        u8* pBuffer = LCGetBase() + uiBaseAddr[uiNextTransfert];
        uiNextTransfert = (uiNextTransfert + 1) % uiMaxTransfertCount;
        // Each of the other buffers may still have a load and a store queued.
        LCQueueWait(2 * (uiMaxTransfertCount - 1));
        if (uiBlocks > 0) {
            LCLoadBlocks(pBuffer, pSource, uiBlocks);
            LCStoreBlocks(pDestination, pBuffer, uiBlocks);
        }
    }

    bool bPending;
    u32 uiBaseAddr[kMaxBuffers]; ///< Offsets into the locked cache.
    u32 uiNextTransfert;
    u32 uiSize;          ///< The part in whole blocks.
    u32 uiSizeUnaligned; ///< The bytes after it.
    u32 uiFullBlockTransfertCount;
    u32 uiLastTransfertBlockCount;
    u32 uiMaxTransfertCount;
};

DoubleBufferedCacheInfo sVertInfo;
GELCMemcpyInfo sMemCpyInfo;

} // namespace

void* SetupLockedCache(const void* pData, u32 uiChunkSize, size_t uiTotalSize)
{
    // The array is written only if its owner asks for a write-back.
    return sVertInfo.Setup(static_cast<u8*>(const_cast<void*>(pData)), uiChunkSize, uiTotalSize);
}

void* SwapLockedCache(const void* pData, bool bWriteBack)
{
    return sVertInfo.Swap(static_cast<const u8*>(pData), bWriteBack);
}

void FinalizeLockedCache()
{
    LCQueueWait(0);
}

void GELCMemcpyAsyncStart(u32 uiSize)
{
    sMemCpyInfo.Start(uiSize);
}

void GELCMemcpyAsync(void* pDestination, const void* pSource)
{
    sMemCpyInfo.Copy(static_cast<u8*>(pDestination), static_cast<const u8*>(pSource));
}

void GELCMemcpyAsyncWait()
{
    sMemCpyInfo.Wait();
}
