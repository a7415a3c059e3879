/*
 * Compares the locked cache window and the asynchronous copy with a plain model of the expected
 * memory. One test walks a buffer chunk by chunk through the window, changing every byte it sees.
 * The other compares whole destination arrays, so a stray write shows as well as a missing one.
 */
#include "Engine/wii/GELockedCache_wii.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace {

TEST(LockedCache, TheWindowShowsEveryByteAndWritesBackOnlyOnRequest)
{
    constexpr u32 kChunkSize = 100; // Neighbouring chunks share cache blocks.
    for (const bool bWriteBack : {false, true}) {
        // An exact fit, so that the sanitizer sees a prefetch past the end.
        std::vector<u8> memory(3 + 4 * kChunkSize + 17);
        std::iota(memory.begin(), memory.end(), u8{0});
        std::vector<u8> expected = memory;

        // From offset 3, 417 of the 420 bytes remain: four full chunks and a last one of 17.
        size_t uiAt = 3;
        void* pWindow = SetupLockedCache(&memory[uiAt], kChunkSize, memory.size() - uiAt);
        while (uiAt < memory.size()) {
            for (u32 i = 0; i < kChunkSize && uiAt < memory.size(); ++i, ++uiAt) {
                ASSERT_EQ(static_cast<u8*>(pWindow)[i]++, expected[uiAt]) << uiAt;
                expected[uiAt] += bWriteBack;
            }
            // The last swap gets the end pointer, as the final 17 changed bytes still need their
            // write-back.
            pWindow = SwapLockedCache(memory.data() + uiAt, bWriteBack);
        }
        FinalizeLockedCache();
        EXPECT_EQ(memory, expected);
    }
}

TEST(LockedCache, ACopyMovesItsBytesAndNoOthers)
{
    alignas(32) static std::array<u8, 32768> sSource, sDestination, sExpected;
    // Values stop at 250, so 0xFF marks a byte the copy left alone.
    for (size_t i = 0; i < sSource.size(); ++i)
        sSource[i] = static_cast<u8>(i % 251);

    for (const u32 uiSize : {5u, 32u, 4096u, 4100u, 30001u}) {
        for (const size_t uiOffset : {0u, 4u}) {
            sDestination.fill(0xFF);
            sExpected.fill(0xFF);
            std::copy_n(sSource.begin(), uiSize, sExpected.begin() + uiOffset);

            GELCMemcpyAsyncStart(uiSize);
            GELCMemcpyAsync(&sDestination[uiOffset], sSource.data());
            GELCMemcpyAsyncWait();
            EXPECT_TRUE(sDestination == sExpected) << uiSize << " bytes at " << uiOffset;
        }
    }
}

} // namespace
