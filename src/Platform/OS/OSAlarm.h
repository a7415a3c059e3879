#pragma once

#include "Platform/OS/OSTime.h"

using OSAlarmHandler = void (*)(void* pContext);

/// Calls a handler in interrupt context at a set time. Alarms that are due together fire in the
/// order they were set. An alarm must be cancelled, or have fired, before its memory goes.
struct OSAlarm {
    OSAlarmHandler pfnHandler = nullptr; ///< Null while the alarm is not set.
    void* pContext = nullptr;
    OSTime iFireTime = 0;
    OSAlarm* pNext = nullptr;
};

/// Setting an alarm that is already set moves it. A handler may set its own alarm again.
void OSSetAlarm(OSAlarm* pAlarm, OSTime iDelay, OSAlarmHandler pfnHandler, void* pContext);
void OSSetAlarmAt(OSAlarm* pAlarm, OSTime iTime, OSAlarmHandler pfnHandler, void* pContext);
void OSCancelAlarm(OSAlarm* pAlarm);
