/*
 * Carries events from host threads and signal handlers to the holder of the processor. Raise only
 * sets flags and, under the real clock, opens the idle gate; ServeInterrupts later runs the
 * handlers of the raised lines. When no thread can run, AwaitInterrupt lets time pass until a line
 * is raised, by sleeping at that gate or by moving the virtual clock.
 */
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSKernel.h"

#include <algorithm>

namespace OSKernel {
namespace {

constexpr OSTime kLongestIdleWait = OSSecondsToTicks(1);

constinit OSInterruptLine* spLines = nullptr;
constinit OSGate sIdleGate;
bool sbServing = false;
int siExpectedInterrupts = 0;

bool IsAnyLineRaised()
{
    for (const OSInterruptLine* pLine = spLines; pLine; pLine = pLine->pNext) {
        if (pLine->bRaised)
            return true;
    }
    return false;
}

} // namespace

void Connect(OSInterruptLine& line)
{
    if (line.bConnected)
        return;
    line.bConnected = true;
    // Lines are never taken off this list, so a connected line must not be destroyed.
    line.pNext = spLines;
    spLines = &line;
}

void Raise(OSInterruptLine& line)
{
    line.bRaised = true;
    gOSProcessor.bAttention = true;
    if (!OSIsClockVirtual())
        sIdleGate.Open();
}

void ServeInterrupts()
{
    // Cleared first, so that a line raised from here on is noticed at the next switch point.
    if (!gOSProcessor.bAttention.exchange(false))
        return;

    const OSPlatformCall platformCall;
    const bool bWasEnabled = OSDisableInterrupts();
    // Handlers run with interrupts masked, so they never get here again.
    BUAssert(!sbServing);
    sbServing = true;
    for (OSInterruptLine* pLine = spLines; pLine; pLine = pLine->pNext) {
        // The flag is cleared before the handler runs, so a raise during the handler is kept for
        // another round.
        if (pLine->bRaised && pLine->bRaised.exchange(false))
            pLine->pfnHandler(pLine->pContext);
    }
    sbServing = false;
    gOSProcessor.bInterruptsEnabled = bWasEnabled;
}

bool IsServingInterrupts()
{
    return sbServing;
}

void ExpectInterrupt()
{
    ++siExpectedInterrupts;
}

void ExpectedInterruptCame()
{
    BUAssert(siExpectedInterrupts > 0);
    --siExpectedInterrupts;
}

bool AwaitInterrupt()
{
    while (!IsAnyLineRaised()) {
        const OSTime iAlarmTime = GetNextAlarmTime();
        if (iAlarmTime == kNever && siExpectedInterrupts == 0)
            return false;
        if (OSIsClockVirtual())
            AdvanceVirtualClock(iAlarmTime);
        else
            sIdleGate.PassOrTimeOut(std::min(iAlarmTime - OSPeekTime(), kLongestIdleWait));
        CheckAlarms(OSPeekTime());
    }
    // Raise marks the line before it sets this flag, so the line may be seen here first; without
    // the flag ServeInterrupts would return at once.
    gOSProcessor.bAttention = true;
    return true;
}

} // namespace OSKernel
