/*
 * Checks which heap serves a request and what happens when that heap runs out. Allocations enter
 * through the manager, BUAlloc, operator new or a container, and HeapOf then reads the serving
 * heap back from the block's node. The choice depends on the size, the heap asked for, the calling
 * thread's stack of scoped heaps and whether the host should serve instead. Small blocks have a
 * heap of their own, which extra heaps supplement when it is full.
 */
#include "MemoryFixture.h"

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Memory/MMNode.h"
#include "Platform/OS/OSHostCall.h"
#include "Support/TestThread.h"

#include <algorithm>
#include <random>
#include <thread>

namespace {

using MemoryMgr = MemoryFixture;

constexpr MemoryHeaps_e kHost = kMemoryHeap_User;
constexpr MemoryHeaps_e kExtraHeap = kMemoryHeap_All;

MemoryHeaps_e HeapOf(void* pData)
{
    // Only an arena address has a node in front of it to read, so the range test must come first.
    return OSIsArenaAddress(pData) ? MMNode::GetNodeFromData(pData)->GetHeap()->GetIndex() : kHost;
}

MemoryHeaps_e HeapOfNew(size_t uiSize = 1000)
{
    void* pData = ::operator new(uiSize);
    // The heap is looked up before this, while the block's node is still valid.
    const MemoryHeaps_e heap = HeapOf(pData);
    ::operator delete(pData);
    return heap;
}

TEST_F(MemoryMgr, SendsEachRequestToItsHeap)
{
    // 256 bytes is the last size that Main passes on to Small, while Custom, PostFX and Network
    // keep even 16 bytes. Small and Medium requests of 8 MiB end up in Main.
    const struct {
        u32 uiSize;
        MemoryHeaps_e asked;
        MemoryHeaps_e serving;
    } cases[] = {
        {256, kMemoryHeap_Main, kMemoryHeap_Small},
        {257, kMemoryHeap_Main, kMemoryHeap_Main},
        {16, kMemoryHeap_Custom, kMemoryHeap_Custom},
        {16, kMemoryHeap_PostFX, kMemoryHeap_PostFX},
        {16, kMemoryHeap_Network, kMemoryHeap_Network},
        {1000, kMemoryHeap_Medium, kExtraHeap},
        {8 << 20, kMemoryHeap_Small, kMemoryHeap_Main},
        {8 << 20, kMemoryHeap_Medium, kMemoryHeap_Main},
    };
    for (const auto& [uiSize, asked, serving] : cases) {
        u8* pData = static_cast<u8*>(gpMemoryMgr->Alloc(uiSize, 32, asked, 4));
        EXPECT_EQ(HeapOf(pData), serving) << uiSize << " bytes of heap " << asked;
        EXPECT_TRUE(IsAligned(pData + 4, 32));
    }
    EXPECT_EQ(gpMemoryMgr->Alloc(16, 16, kMemoryHeap_Debug), nullptr);
    EXPECT_TRUE(gpMemoryMgr->Check());
}

TEST_F(MemoryMgr, NewFollowsTheHeapStackOfItsOwnThread)
{
    {
        const BUScopedHeap outer(kMemoryHeap_Custom);
        {
            const BUScopedHeap inner(kMemoryHeap_Network);
            EXPECT_EQ(HeapOfNew(), kMemoryHeap_Network);
        }
        EXPECT_EQ(HeapOfNew(), kMemoryHeap_Custom);
        // Starts while Custom is still on this thread's stack; getting Main shows that the stack
        // is not inherited.
        const TestThread other(10, [] { EXPECT_EQ(HeapOfNew(), kMemoryHeap_Main); });
    }
    EXPECT_EQ(HeapOfNew(), kMemoryHeap_Main);
}

TEST_F(MemoryMgr, TheHostServesPlatformCallsAndItsOwnThreads)
{
    const OSPlatformCall call;
    EXPECT_EQ(HeapOfNew(), kHost);
    // The new thread makes no OSPlatformCall of its own, yet the host serves it because it is a
    // plain std::thread.
    std::thread([] { EXPECT_EQ(HeapOfNew(), kHost); }).join();
}

TEST_F(MemoryMgr, AnExtraSmallHeapComesWhenNeededAndGoesWhenEmpty)
{
    BUArray<void*> blocks(100'000, 0);
    // Read after the array is made, so that the array's own storage is not part of the baseline.
    const u32 uiMainBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Main);
    // The count covers extra heaps only: it is 0 while just the regular Small heap exists.
    while (gpMemoryMgr->GetSmallHeapCount() < 2)
        blocks.Append(gpMemoryMgr->Alloc(200));
    EXPECT_GT(gpMemoryMgr->GetUsedSize(kMemoryHeap_Main), uiMainBefore + 2 * 0x10000);

    // The last block is the one that brought in the second extra heap, so it keeps that heap alive
    // while the first empties. The null left in its place is harmless to Free.
    void* pSurvivor = std::exchange(blocks.GetLast(), nullptr);
    std::ranges::for_each(blocks, MMMemoryMgr::Free);
    gpMemoryMgr->Update();
    EXPECT_EQ(gpMemoryMgr->GetSmallHeapCount(), 1u);
    // With room in the regular heap again, new blocks go there and not to the remaining extra
    // heap.
    EXPECT_EQ(HeapOfNew(200), kMemoryHeap_Small);

    MMMemoryMgr::Free(pSurvivor);
    gpMemoryMgr->Update();
    EXPECT_EQ(gpMemoryMgr->GetSmallHeapCount(), 0u);
    EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Main), uiMainBefore);
    EXPECT_TRUE(gpMemoryMgr->Check());
}

TEST_F(MemoryMgr, ReusedSmallBlocksKeepTheirContentsAndLeaveNoTrace)
{
    BUHeapArray<std::span<u8>> blocks(250);
    const u32 uiBefore = gpMemoryMgr->GetUsedSize(kMemoryHeap_Small);
    std::mt19937 random(1);
    for (int iStep = 0; iStep < 20000; ++iStep) {
        // Indices stay below 250, so each fits a byte and serves as its block's own fill value.
        const u8 uiIndex = random() % blocks.GetCount();
        std::span<u8>& block = blocks[uiIndex];
        ASSERT_EQ(std::ranges::count(block, uiIndex), std::ssize(block));
        MMMemoryMgr::Free(block.data());

        // Covers 0 to 256, the whole range that the Small heap serves.
        const u32 uiSize = random() % 257;
        const u32 uiAlign = 8u << random() % 3;
        block = {static_cast<u8*>(BUAlloc(uiSize, uiAlign)), uiSize};
        ASSERT_TRUE(IsAligned(block.data(), uiAlign));
        std::ranges::fill(block, uiIndex);
        ASSERT_TRUE(iStep % 100 != 0 || gpMemoryMgr->Check());
    }
    for (const std::span<u8> block : blocks)
        MMMemoryMgr::Free(block.data());
    EXPECT_EQ(gpMemoryMgr->GetUsedSize(kMemoryHeap_Small), uiBefore);

    EXPECT_DEATH(
        {
            void* pData = BUAlloc(32);
            BUFree(pData);
            BUFree(pData);
        },
        "already free");
}

TEST_F(MemoryMgr, FreedSmallBlocksMergeBeforeAnExtraHeapIsMade)
{
    // Each round fills three quarters of the heap. If the freed 64-byte blocks stayed split, the
    // 256-byte round would find only the last quarter and need an extra heap.
    const u32 uiMostOfTheHeap = gpMemoryMgr->GetHeap(kMemoryHeap_Small)->GetSize() / 4 * 3;
    for (const u32 uiSize : {64, 256}) {
        BUHeapArray<void*> blocks(uiMostOfTheHeap / (uiSize + MMNode::GetHeapOverhead()));
        std::ranges::generate(blocks, [uiSize] { return BUAlloc(uiSize); });
        std::ranges::for_each(blocks, BUFree);
    }
    EXPECT_EQ(gpMemoryMgr->GetSmallHeapCount(), 0u);
}

TEST_F(MemoryMgr, ExhaustionGivesNullButStopsThoseWhoCannotAsk)
{
    constexpr u32 kTooMuch = 3'000'000;
    EXPECT_EQ(gpMemoryMgr->Alloc(kTooMuch, 16, kMemoryHeap_PostFX), nullptr);
    // Cut to 32 bits this size would be 16 and would succeed, so null proves that the full size is
    // compared.
    EXPECT_EQ(gpMemoryMgr->Alloc((size_t{1} << 32) + 16), nullptr);

    const auto InPostFX = [](auto allocate) {
        const BUScopedHeap heap(kMemoryHeap_PostFX);
        allocate();
    };
    // new, BUArray and BUPool have no null result to offer their callers, so they stop the program
    // and name the heap.
    EXPECT_DEATH(InPostFX([] { HeapOfNew(kTooMuch); }), "\"PostFX\" cannot supply 3000000 bytes");
    EXPECT_DEATH(InPostFX([] { BUArray<u8>(kTooMuch, 0); }), "\"PostFX\" cannot supply 3000000");
    EXPECT_DEATH(BUPool<int>(1, kMemoryHeap_Network).Init(kTooMuch), "\"Network\" cannot supply");
}

} // namespace
