#pragma once

#include "Platform/Disc/DVD.h"
#include "Platform/OS/OSTime.h"

// What a player, or bad luck, can do to the drive. For tests; the engine never calls these.

/// Puts the drive into a condition, or out of it with kDVDStatus_Ready. Reads wait for the end of a
/// condition, except that a fatal error fails them.
void DVDSetCondition(DVDStatus_e eCondition);

inline void DVDEjectDisc()
{
    DVDSetCondition(kDVDStatus_NoDisc);
}

inline void DVDInsertDisc()
{
    DVDSetCondition(kDVDStatus_Ready);
}

/// Makes every read from now on take that much longer.
void DVDSetLatency(OSTime iTicks);

/// Makes the Nth read from now on fail, counting from 1. With 0, none fails.
void DVDFailRead(u32 uiNth);

struct DVDCounters {
    u32 uiReads; ///< Transfers started.
    u64 uiBytesRead;
    u64 uiLastOffset;
    u32 uiOpenFiles;
};

[[nodiscard]] DVDCounters DVDGetCounters();
