/*
 * Numbers the television modes and the logic targets from zero, and packs a calendar time into
 * eight bytes: a two-byte year, then six single bytes.
 */
#pragma once

#include "Platform/Types.h"

enum TVModes_e : u32 {
    kTVMode_Unknown,
    kTVMode_NTSC,
    kTVMode_PAL,
    kTVMode_EURGB60,
    kTVMode_PALM,
};

enum GameLogicTargets_e : u32 {
    kGameLogicTarget_debug,
    kGameLogicTarget_release,
};

/// The console's calendar clock.
struct SysTime {
    u16 uiYear;
    u8 uiMonth;     ///< 1 is January.
    u8 uiDay;       ///< From 1.
    u8 uiDayOfWeek; ///< 1 is Sunday.
    u8 uiHour;
    u8 uiMin;
    u8 uiSec;
};
static_assert(sizeof(SysTime) == 8);
