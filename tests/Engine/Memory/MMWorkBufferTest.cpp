/*
 * Checks that a work buffer lends memory in stack order, turns to the heap when full, and belongs
 * to one thread. Sizes are rounded up to 16 bytes, and heap overflow is left out of the buffer's
 * used size.
 */
#include "MemoryFixture.h"

#include "Support/TestThread.h"

namespace {

using WorkBuffer = MemoryFixture;

TEST_F(WorkBuffer, LendsLikeAStackAndOverflowsToTheHeap)
{
    alignas(16) u8 block[48];
    MMWorkBuffer buffer;
    buffer.Init(block, sizeof(block));
    EXPECT_EQ(buffer.Get(1), block);
    // 1 byte took 16 and 17 take 32, which fills all 48.
    EXPECT_EQ(buffer.Get(17), block + 16);

    const u32 uiHeapBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Main);
    void* pOverflow = buffer.Get(1000);
    const u32 uiHeapDuring = gpMemoryMgr->GetUsedSize(kMemoryHeap_Main);
    buffer.Free(1000, pOverflow);
    EXPECT_GE(uiHeapDuring, uiHeapBefore + 1000);
    EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Main), uiHeapBefore);
    EXPECT_EQ(buffer.GetUsedSize(), 48u);

    buffer.mbNoBackupAllocations = true;
    EXPECT_EQ(buffer.Get(1), nullptr);
    buffer.Free(1, nullptr);
    buffer.Free(0, buffer.Get(0));
    buffer.Free(17, block + 16);
    // Landing here again shows that the null and zero-size frees moved nothing.
    EXPECT_EQ(buffer.Get(32), block + 16);
    buffer.Destroy();
}

TEST_F(WorkBuffer, EachThreadClaimsFromItsOwn)
{
    gpMemoryMgr->InitWorkBuffer();
    const MMWorkBuffer& mainBuffer = MMWorkBuffer::ForThisThread();
    {
        const MMAutoWorkBuffer<u32> claim(10);
        const TestThread loader(10, [] {
            alignas(16) u8 block[64];
            gpMemoryMgr->InitLoadingWorkBuffer(BUGetThreadId(), block, sizeof(block));
            EXPECT_EQ(MMAutoWorkBuffer<>(64).data(), block);
            // The loading buffer is bound to the loader's thread id, so a thread started by the
            // loader does not get it.
            TestThread(8, [&block] { EXPECT_NE(MMAutoWorkBuffer<>(64).data(), block); });
            gpMemoryMgr->DestroyLoadingWorkBuffer();
            EXPECT_NE(MMAutoWorkBuffer<>(64).data(), block);
        });
        // 10 u32 make 40 bytes, rounded to 48; the loader's claims are not counted here.
        EXPECT_EQ(mainBuffer.GetUsedSize(), 48u);
    }
    EXPECT_EQ(mainBuffer.GetUsedSize(), 0u);
}

} // namespace
