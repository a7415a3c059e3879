/*
 * Exercises a defragmenting heap of 64 KB whose blocks move while their users hold handles to
 * them. Each Block fills its memory with one value and records the callbacks it gets, so a test
 * can tell where the data went and whether it arrived whole. Moves progress over several calls of
 * the memory manager's Update() and a copy thread, which is why the tests count frames between
 * their steps.
 */
#include "MemoryFixture.h"

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Memory/Defrag/MMDefragHeap.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr MemoryHeaps_e kHeap = kMemoryHeap_Debug;
constexpr u32 kSize = 0x10000;

/// A block filled with one value, which remembers what it was told.
struct Block final : MMDefragUser {
    bool Alloc(u32 uiSize, u32 uiNewAlign = 16, u16 uiNewExtra = 0)
    {
        uiAlign = uiNewAlign;
        uiExtra = uiNewExtra;
        if (!handle.Alloc(uiSize, kHeap, uiAlign, uiExtra))
            return false;
        Rewrite();
        return true;
    }

    void Rewrite()
    {
        // Shared by all blocks, so that neighbours get different values and data copied from the
        // wrong block is noticed. It wraps around after 255.
        static u8 suiLastFill = 0;
        std::memset(handle.Lock(), uiFill = ++suiLastFill, handle.GetSize());
        handle.Unlock();
    }

    bool IsIntactAt(const u8* pData) const
    {
        return std::count(pData, pData + handle.GetSize(), uiFill) == handle.GetSize();
    }

    bool IsIntact() const
    {
        const u8* pData = handle.GetData();
        // A block without memory passes, which lets a test check the whole array. The alignment
        // applies to the address behind the extra bytes, not to the start of the block.
        return !pData || (IsAligned(pData + uiExtra, uiAlign) && IsIntactAt(pData));
    }

    void AllocFailed(MMDefragAllocFailed& failure) override
    {
        offers.push_back(failure.uiNewHeapToTry);
    }
    void DataMoved(MMDefragDataMoved& move) override { moves.push_back(move); }

    MMDefrag handle{this};
    u32 uiAlign = 16;
    u16 uiExtra = 0;
    u8 uiFill = 0;
    std::vector<MemoryHeaps_e> offers;
    std::vector<MMDefragDataMoved> moves;
};

class DefragHeap : public MemoryFixture {
protected:
    DefragHeap()
    {
        EXPECT_TRUE(heap.Init(memory.data(), kSize));
        gpMemoryMgr->AddHeap(heap);
    }

    void RunFrames(int iCount = 1)
    {
        for (int i = 0; i < iCount; ++i) {
            gpMemoryMgr->Update();
            // Gives the copy thread time to run before the next update.
            OSSleepMilliseconds(1);
        }
    }

    /// Lays `blocks` out from the heap's start. A negative size leaves a gap.
    void Lay(const std::vector<int>& sizes)
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            ASSERT_TRUE(blocks[i].Alloc(std::abs(sizes[i])));
        // Gaps are freed after the last allocation; freed earlier, they could be filled by the
        // blocks that follow.
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] < 0)
                blocks[i].handle.Free();
        }
    }

    ptrdiff_t OffsetOf(const Block& block) const { return block.handle.GetData() - memory.data(); }

    BUHeapArray<u8> memory{kSize, kMemoryHeap_Main, 256};
    MMDefragHeap heap{kHeap};
    // Last in the class, so the handles are destroyed before the heap, and the heap before its
    // memory.
    Block blocks[40];
};

TEST_F(DefragHeap, GathersItsFreeSpace)
{
    Lay({-1024, 4096, -2048, 8192, 512, -16384, 1024, -4096, 16384});
    // All that the five kept blocks leave: 65536 - 30208 = 35328 bytes. The largest gap has 16384
    // at first, so the allocation succeeds only once the free space is in one piece.
    constexpr u32 kFree = kSize - 4096 - 8192 - 512 - 1024 - 16384;
    Block large;
    EXPECT_FALSE(large.Alloc(kFree));
    RunFrames(100);
    EXPECT_TRUE(large.Alloc(kFree));
    EXPECT_TRUE(std::ranges::all_of(blocks, &Block::IsIntact));
}

TEST_F(DefragHeap, MovesFirstTheBlockThatAloneKeepsTwoGapsApart)
{
    // Block 4 lies alone between the gaps of 128 and 64 bytes, while blocks 1 and 2 together
    // separate those of 256 and 128.
    Lay({-256, 1024, 1024, -128, 1024, -64, 1024, 1024});
    RunFrames(2);
    EXPECT_EQ(blocks[4].moves.size(), 1u);
}

TEST_F(DefragHeap, TheOldDataOutlivesAMoveByTheUsersDelay)
{
    Lay({-1024, 512});
    Block& block = blocks[1];
    block.handle.SetWaitFrameCount(3);
    RunFrames(2);
    ASSERT_EQ(block.moves.size(), 1u);
    EXPECT_EQ(block.moves[0].pNewData, memory.data());
    EXPECT_EQ(block.moves[0].pOldData, memory.data() + 1024);

    RunFrames(2);
    EXPECT_TRUE(block.IsIntactAt(block.moves[0].pOldData));
    // Both copies count as used until the delay is over.
    EXPECT_EQ(heap.GetUsedSize(), 2 * 512u);
    block.Rewrite();
    RunFrames();
    EXPECT_EQ(heap.GetUsedSize(), 512u);
    EXPECT_TRUE(block.IsIntact());
}

TEST_F(DefragHeap, ABlockStaysWhileItIsPinnedOrHeldAndLosesNoWrite)
{
    Lay({-1024, 512});
    Block& block = blocks[1];
    RunFrames();
    block.handle.SetMovable(false);
    RunFrames(5);
    EXPECT_EQ(heap.GetState(), kMMHeapDefragState_Idle);

    block.handle.SetMovable(true);
    RunFrames();
    u8* pHeld = block.handle.Lock();
    RunFrames(5);
    EXPECT_EQ(OffsetOf(block), 1024);

    // The value is new, so a copy made before this write would fail the check below.
    std::memset(pHeld, ++block.uiFill, 512);
    block.handle.Unlock();
    RunFrames(2);
    EXPECT_EQ(OffsetOf(block), 0);
    EXPECT_TRUE(block.IsIntact());
}

TEST_F(DefragHeap, FallsBackInOrderAndBringsTheBlockHome)
{
    Lay({kSize});
    Block& guest = blocks[1];
    EXPECT_FALSE(guest.Alloc(1000));

    const u32 uiCustomBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom);
    MMHeapBC& postFX = *gpMemoryMgr->GetHeap(kMemoryHeap_PostFX);
    // Leaves at most 512 bytes there, too few for the guest, which must go on to the second
    // fallback.
    ASSERT_TRUE(gpMemoryMgr->Alloc(postFX.GetSize() - 512, 16, kMemoryHeap_PostFX));
    guest.handle.SetFallbackHeaps(kMemoryHeap_PostFX, kMemoryHeap_Custom, true);
    ASSERT_TRUE(guest.Alloc(1000));
    EXPECT_EQ(guest.offers,
              (std::vector{MMDefrag::kNoFallback, kMemoryHeap_PostFX, kMemoryHeap_Custom}));
    RunFrames(5);
    EXPECT_TRUE(guest.handle.IsInOrdinaryHeap());

    blocks[0].handle.Free();
    RunFrames(2);
    EXPECT_EQ(OffsetOf(guest), 0);
    EXPECT_TRUE(guest.IsIntact());
    EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom), uiCustomBefore);
}

TEST_F(DefragHeap, ABlockThatFitsNoGapGoesOutAndComesBackLower)
{
    // With its array header the block needs more than the 1040 bytes of the largest gap.
    constexpr u16 kHeader = 32;
    Lay({256});
    Block& block = blocks[1];
    block.handle.SetFallbackHeaps(kMemoryHeap_Custom);
    ASSERT_TRUE(block.Alloc(1024, 16, kHeader));
    // These two fill the heap to its last byte. Freeing blocks 0 and 2 then leaves gaps of 256 and
    // 1040 bytes around the block; once it is out, they join into 256 + 1024 + 1040 = 2320.
    ASSERT_TRUE(blocks[2].Alloc(1040) && blocks[3].Alloc(kSize - 256 - 1024 - 1040));
    blocks[0].handle.Free();
    blocks[2].handle.Free();

    RunFrames(2);
    EXPECT_TRUE(block.handle.IsInOrdinaryHeap());
    block.Rewrite();
    RunFrames(2);
    EXPECT_EQ(OffsetOf(block), 0);
    EXPECT_TRUE(block.IsIntact());
    EXPECT_TRUE(heap.Check());
}

TEST_F(DefragHeap, RandomUseInMidMoveKeepsContentsAndLeaksNothing)
{
    const u32 uiCustomBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom);
    std::mt19937 random(1);
    u32 uiStatesSeen = 0;
    for (int iStep = 0; iStep < 10000; ++iStep) {
        Block& block = blocks[random() % std::size(blocks)];
        ASSERT_TRUE(block.IsIntact()) << iStep;
        if (block.handle.GetData() && random() % 2 == 0) {
            block.Rewrite();
        } else {
            const u32 uiAlign = 8u << random() % 5;
            const u16 uiExtra = random() % 2 == 0 ? 4 * (random() % 100) : 0;
            block.handle.SetFallbackHeaps(kMemoryHeap_Custom, MMDefrag::kNoFallback, random() % 2);
            block.handle.SetWaitFrameCount(random() % 3);
            // The handle may still own a block here, even one in mid-move, which the new one
            // replaces. A size of 0 must succeed too.
            ASSERT_TRUE(block.Alloc(random() % 4000, uiAlign, uiExtra));
        }

        // Without the sleep the copy thread has not run by the next step.
        random() % 2 == 0 ? RunFrames() : gpMemoryMgr->Update();
        uiStatesSeen |= 1 << heap.GetState();
        ASSERT_TRUE(heap.Check()) << iStep;
    }
    EXPECT_EQ(uiStatesSeen, 0b11111u);

    for (Block& block : blocks)
        block.handle.Free();
    // Two frames cover the longest delay set above, so old copies are released before the sizes
    // are compared.
    RunFrames(2);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Custom), uiCustomBefore);
}

} // namespace
