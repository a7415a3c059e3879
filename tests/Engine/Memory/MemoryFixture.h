#pragma once

#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Host/HostOptions.h"

#include <gtest/gtest.h>

/// A console that is switched on and has its heaps, but no engine.
class MemoryFixture : public testing::Test {
protected:
    MemoryFixture()
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        HostSwitchOn();
        BUTakeThreadId();
        InitMMGR();
        MTThreadMgr::SetThreadData(&gMTThreadData, "Main");
    }
};

inline bool IsAligned(const void* pAddress, size_t uiAlign)
{
    return reinterpret_cast<std::uintptr_t>(pAddress) % uiAlign == 0;
}
