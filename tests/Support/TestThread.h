#pragma once

#include "BaseUtils/Multithread/BUThread.h"

#include <functional>

/// An engine thread that runs a function. It starts at once, and is joined when it goes.
class TestThread : public BUThread {
public:
    TestThread(int iPriority, std::function<void()> body, const char* pszName = "Test")
        : mBody(std::move(body))
    {
        StartThread(iPriority, kStackSize, pszName);
    }

    ~TestThread() override { JoinThread(); }

    u32 MainThreadEntryFn() override
    {
        mBody();
        return 0;
    }

private:
    static constexpr u32 kStackSize = 32768;

    std::function<void()> mBody;
};
