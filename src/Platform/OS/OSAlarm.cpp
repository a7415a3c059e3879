/*
 * Fires alarms from a timer interrupt, taking them from a list linked through the alarms
 * themselves. Under the real clock a thread knows just the earliest time and raises sTimerLine
 * when it comes. Under a virtual clock ArmTimer checks the list directly instead.
 */
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSKernel.h"

#include <thread>
#include <utility>

using OSKernel::kNever;

namespace {

void FireDueAlarms(void*);

constinit OSAlarm* spAlarms = nullptr; ///< Sorted by time.
constinit OSInterruptLine sTimerLine = {FireDueAlarms};

/// The hardware timer of the real clock. It raises the timer interrupt, which spares the switch
/// points from reading the clock.
class HostTimer {
public:
    void Set(OSTime iTime)
    {
        // A later time needs no wake-up: the thread wakes at the old time, reads the new one and
        // waits again. Going from 50 to 100 just stores; from 100 to 50 opens the gate.
        if (iTime >= miTime.exchange(iTime))
            return;
        if (!std::exchange(mbStarted, true)) {
            const OSPlatformCall platformCall;
            std::thread([this] { Run(); }).detach();
        }
        mGate.Open();
    }

private:
    void Run()
    {
        for (;;) {
            // A due time is swapped for kNever before the interrupt is raised, so it raises once.
            // If Set stored another time meanwhile, the swap fails and the loop starts over.
            OSTime iTime = miTime;
            if (iTime == kNever)
                mGate.Pass();
            else if (const OSTime iLeft = iTime - OSPeekTime(); iLeft > 0)
                mGate.PassOrTimeOut(iLeft);
            else if (miTime.compare_exchange_strong(iTime, kNever))
                OSKernel::Raise(sTimerLine);
        }
    }

    std::atomic<OSTime> miTime = kNever;
    OSGate mGate;
    bool mbStarted = false;
};

constinit HostTimer sHostTimer;

void ArmTimer()
{
    if (OSIsClockVirtual())
        OSKernel::CheckAlarms(OSPeekTime());
    else
        sHostTimer.Set(OSKernel::GetNextAlarmTime());
}

void FireDueAlarms(void*)
{
    const OSTime iNow = OSPeekTime();
    while (spAlarms && spAlarms->iFireTime <= iNow) {
        // Off the list and without its handler before the call, the alarm can be set again by that
        // handler.
        OSAlarm& alarm = *std::exchange(spAlarms, spAlarms->pNext);
        BUAssert(alarm.pfnHandler); // Cancelling takes an alarm off the list with its handler.
        std::exchange(alarm.pfnHandler, nullptr)(alarm.pContext);
    }
    ArmTimer();
}

} // namespace

OSTime OSKernel::GetNextAlarmTime()
{
    return spAlarms ? spAlarms->iFireTime : kNever;
}

void OSKernel::CheckAlarms(OSTime iNow)
{
    if (GetNextAlarmTime() <= iNow)
        Raise(sTimerLine);
}

void OSSetAlarm(OSAlarm* pAlarm, OSTime iDelay, OSAlarmHandler pfnHandler, void* pContext)
{
    OSSetAlarmAt(pAlarm, OSPeekTime() + iDelay, pfnHandler, pContext);
}

void OSSetAlarmAt(OSAlarm* pAlarm, OSTime iTime, OSAlarmHandler pfnHandler, void* pContext)
{
    OSKernel::AssertOnProcessor();
    BUAssert(pfnHandler);
    OSCancelAlarm(pAlarm);
    OSAlarm** ppLink = &spAlarms;
    // Passing equal times keeps the order of setting: a new alarm for 20 goes behind those already
    // at 20.
    while (*ppLink && (*ppLink)->iFireTime <= iTime)
        ppLink = &(*ppLink)->pNext;
    *pAlarm = {pfnHandler, pContext, iTime, *ppLink};
    *ppLink = pAlarm;

    OSKernel::Connect(sTimerLine);
    ArmTimer();
}

// Leaves the timer armed: if it goes off for a cancelled alarm, FireDueAlarms finds nothing due
// and arms it for the next.
void OSCancelAlarm(OSAlarm* pAlarm)
{
    OSKernel::AssertOnProcessor();
    if (!std::exchange(pAlarm->pfnHandler, nullptr))
        return;
    OSAlarm** ppLink = &spAlarms;
    while (*ppLink != pAlarm) {
        // An alarm with a handler is on the list until it fires.
        BUAssert(*ppLink);
        ppLink = &(*ppLink)->pNext;
    }
    *ppLink = pAlarm->pNext;
}
