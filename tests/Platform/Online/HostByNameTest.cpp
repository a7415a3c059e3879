/*
 * Pumps a localhost lookup until it leaves the pending state, then checks its addresses, with
 * refused starts tried along the way.
 */
#include "Platform/Online/zrGetHostByName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(GetHostByName, FindsLoopbackWithoutWaitingAndRefusesASecondStart)
{
    zrGetHostByName lookup;
    EXPECT_FALSE(lookup.start("", 5.0f));
    ASSERT_TRUE(lookup.start("localhost", 5.0f));
    EXPECT_FALSE(lookup.start("localhost", 5.0f));
    // 500 rounds of 2 ms bound the wait near one second, so a stuck lookup fails below.
    for (int i = 0; i < 500 && lookup.getStatus() == ZR_LOOKUP_PENDING; ++i) {
        lookup.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(lookup.getStatus(), ZR_LOOKUP_SUCCEEDED);
    ASSERT_GE(lookup.getNumAddresses(), 1u);
    EXPECT_EQ(lookup.getAddressAt(0), 0x7F000001u);
    EXPECT_EQ(lookup.getAddressAt(lookup.getNumAddresses()), 0u);
}
