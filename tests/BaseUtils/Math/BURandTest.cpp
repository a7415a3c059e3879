/*
 * Checks that BURand keeps its state in the record found in the thread's slot, apart from the
 * sequence BUSharedRand draws on, and that the Perlin noise tables are built from the former.
 */
#include "BaseUtils/Noise/BURand.h"
#include "BaseUtils/Multithread/BUThreadData.h"
#include "BaseUtils/Noise/BUPerlinNoise.h"
#include "Platform/Host/HostOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(Rand, EachThreadRecordHasItsOwnSequence)
{
    HostSwitchOn({});
    BUThreadData first, second;
    for (const s32 iExpected : {38, 7719}) {
        for (BUThreadData* pData : {&first, &second}) {
            OSSetThreadSpecific(kBUThreadSlot_Data, pData);
            // A draw from the shared sequence in between must not advance the record's own.
            BUSharedRand();
            EXPECT_EQ(BURand(), iExpected);
        }
    }
    // The slot must not go on pointing at records that end with this scope.
    OSSetThreadSpecific(kBUThreadSlot_Data, nullptr);
}

TEST(Rand, TheSharedSequenceIsTheCStandardsExample)
{
    BUSharedRand();
    BUSeedSharedRand(1);
    EXPECT_EQ(BUSharedRand(), 16838);
    EXPECT_EQ(BUSharedRand(), 5758);
}

TEST(PerlinNoise, ShufflesAWholeTable)
{
    HostSwitchOn({});
    BUThreadData data;
    OSSetThreadSpecific(kBUThreadSlot_Data, &data);
    BUPerlinNoise::Init();

    const u32* pTable = BUPerlinNoise::suiPermutations;
    EXPECT_EQ(std::set(pTable, pTable + 256).size(), 256u);
    EXPECT_FALSE(std::is_sorted(pTable, pTable + 256));
    // 38 is the first draw of a fresh record, mapped from 0..32767 to -1..1.
    EXPECT_FLOAT_EQ(BUPerlinNoise::sfGradients[0], 2.0f * 38 / 32767 - 1.0f);

    BUPerlinNoise::Terminate();
    EXPECT_EQ(BUPerlinNoise::suiPermutations, nullptr);
    OSSetThreadSpecific(kBUThreadSlot_Data, nullptr);
}
