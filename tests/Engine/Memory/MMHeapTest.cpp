/*
 * Puts one MMHeap through random use, merging, fit selection, refusals and damage, judging it by
 * returned addresses and used sizes. Every test gets its own 1 MiB heap, whose region comes from
 * BUAlloc, so the base fixture must have set up the memory manager first. The expected numbers
 * rest on 16-byte headers, data sizes rounded up to 16, and 256 bytes that count as used even in
 * an empty heap.
 */
#include "MemoryFixture.h"

#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSPoison.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

class Heap : public MemoryFixture {
protected:
    static constexpr u32 kSize = 1 << 20;

    Heap() { EXPECT_TRUE(heap.Init(static_cast<u8*>(BUAlloc(kSize)), kSize)); }

    u8* Alloc(u32 uiSize, u32 uiAlign = 16, u32 uiExtra = 0)
    {
        return static_cast<u8*>(heap.Alloc(uiSize, uiAlign, uiExtra));
    }

    /// Leaves free blocks of these sizes between used ones, the last at the head of its list.
    std::vector<u8*> MakeHoles(const std::vector<u32>& sizes)
    {
        std::vector<u8*> holes;
        for (const u32 uiSize : sizes) {
            holes.push_back(Alloc(uiSize));
            // Keeps neighbouring holes apart; without a used block between them they would merge
            // when freed.
            Alloc(16);
        }
        std::ranges::for_each(holes, MMHeap::Free);
        return holes;
    }

    MMHeap& heap = *new MMHeap(kHeapType_Default, kMemoryHeap_User);
};

TEST_F(Heap, RandomUseKeepsContentsAndEndsEmpty)
{
    struct Block {
        u8* pData = nullptr;
        u32 uiSize = 0;
        u8 uiFill = 0;
    };
    std::vector<Block> blocks(300);
    std::mt19937 random(1);
    for (int iStep = 0; iStep < 30000; ++iStep) {
        Block& block = blocks[random() % blocks.size()];
        // An entry not yet allocated is null with size 0, so its count is 0 and passes.
        ASSERT_EQ(std::count(block.pData, block.pData + block.uiSize, block.uiFill), block.uiSize);
        const u32 uiSize = random() % (random() % 8 == 0 ? 20000 : 300);
        if (block.pData && random() % 3 == 0) {
            // Realloc hands back no new pointer: the block stays where it is, and only growth may
            // be refused, leaving the old size and contents valid.
            const bool bResized = MMHeap::Realloc(block.pData, uiSize);
            ASSERT_TRUE(bResized || uiSize > block.uiSize);
            if (bResized && uiSize > block.uiSize)
                std::memset(block.pData + block.uiSize, block.uiFill, uiSize - block.uiSize);
            block.uiSize = bResized ? uiSize : block.uiSize;
        } else {
            MMHeap::Free(block.pData);
            // % binds before <<, so alignments run from 4 to 128; pData + uiExtra has to meet
            // them, not pData.
            const u32 uiAlign = 4u << random() % 6;
            const u32 uiExtra = random() % 4 == 0 ? 4 * (random() % 12) : 0;
            block = {Alloc(uiSize, uiAlign, uiExtra), uiSize, static_cast<u8>(iStep)};
            ASSERT_TRUE(block.pData && IsAligned(block.pData + uiExtra, uiAlign));
            std::memset(block.pData, block.uiFill, uiSize);
        }
        ASSERT_TRUE(iStep % 16 != 0 || heap.Check()) << iStep;
    }
    for (const Block& block : blocks)
        MMHeap::Free(block.pData);
    EXPECT_EQ(heap.GetUsedSize(), 256u);
    EXPECT_TRUE(heap.Check());
    EXPECT_TRUE(Alloc(kSize - 512)) << "everything has merged again";
}

TEST_F(Heap, AFreedBlockMergesWithBothNeighbours)
{
    u8* blocks[] = {Alloc(96), Alloc(90), Alloc(96), Alloc(96)};
    MMHeap::Free(blocks[0]);
    MMHeap::Free(blocks[2]);
    const u32 uiBefore = heap.GetUsedSize();
    MMHeap::Free(blocks[1]);
    // Block 1 asked for 90 bytes but holds 96, and merging both ways also removes two 16-byte
    // headers.
    EXPECT_EQ(heap.GetUsedSize(), uiBefore - 96 - 32);
    EXPECT_EQ(heap.GetUsedSizePeak(), 256u + 4 * (96 + 16));
    EXPECT_EQ(Alloc(3 * 96 + 32), blocks[0]);
}

TEST_F(Heap, SmallBlocksTakeTheFirstFit)
{
    const auto holes = MakeHoles({208, 256, 144});
    // The list runs 144, 256, 208: 144 is too small, and 256 is taken although 208 would be
    // tighter.
    EXPECT_EQ(Alloc(200), holes[1]);
}

TEST_F(Heap, LargeBlocksTakeTheBestFit)
{
    const auto holes = MakeHoles({8000, 6000, 7008, 5008});
    // The list runs 5008, 7008, 6000, 8000; a first fit would have stopped at 7008.
    EXPECT_EQ(Alloc(5500), holes[1]);
}

TEST_F(Heap, RefusesWhatCannotFit)
{
    for (const u32 uiSize : {kSize, 0x80000000, 0xFFFFFFFF})
        EXPECT_EQ(Alloc(uiSize), nullptr) << uiSize;

    // Aligning skips more than the hole holds.
    u8* pHole = MakeHoles({32})[0];
    // Always above the hole's own alignment, so its start cannot qualify: 4 trailing zero bits
    // give 4096, 12 give 8192.
    const u32 uiAlign = 2u << std::max(11, std::countr_zero(std::uintptr_t(pHole)));
    EXPECT_GT(Alloc(16, uiAlign), pHole + 32);
    EXPECT_TRUE(heap.Check());
}

TEST_F(Heap, CheckNoticesADamagedHeader)
{
    Alloc(32);
    u8* pHeader = Alloc(32) - 16;
    OSUnpoison(pHeader, 16);
    for (const int iWord : {0, 1, 3}) {
        pHeader[4 * iWord] ^= 64;
        EXPECT_FALSE(heap.Check()) << iWord;
        pHeader[4 * iWord] ^= 64;
    }
    EXPECT_TRUE(heap.Check());
}

TEST_F(Heap, ReportsFreedMemoryAndStopsAtASecondFree)
{
    // Static because the observer is a plain function pointer, so its lambda cannot capture.
    static std::span<const u8> reported;
    u8* pData = Alloc(100);
    OSSetMemoryObserver([](const void* pStart, size_t uiSize) {
        reported = {static_cast<const u8*>(pStart), uiSize};
    });
    MMHeap::Free(pData);
    OSSetMemoryObserver(nullptr);
    EXPECT_EQ(reported.data(), pData);
    EXPECT_EQ(reported.size(), 100u);
    EXPECT_DEATH(MMHeap::Free(pData), "already free");
}

#ifdef OS_HAS_POISON
TEST_F(Heap, TheSanitizerCatchesOverrunsAndUseAfterFree)
{
    volatile u8* pOdd = Alloc(21);
    volatile u8* pExact = Alloc(32);
    u8* pFreed = Alloc(32);
    MMHeap::Free(pFreed);
    // In order: the padding behind 21 bytes, the next block's header, the block's own header, and
    // freed data.
    for (volatile u8* pBad :
         {pOdd + 21, pExact + 32, pExact - 1, static_cast<volatile u8*>(pFreed)})
        EXPECT_DEATH(*pBad = 1, "use-after-poison");
}
#endif

} // namespace
