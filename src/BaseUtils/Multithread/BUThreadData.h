#pragma once

#include "Platform/OS/OSThread.h"

/// What the engine keeps in the OS's thread-specific slots.
enum BUThreadSlot_e : int { kBUThreadSlot_Id, kBUThreadSlot_Data };

constexpr u32 kBUNoThreadId = 0xFFFFFFFF;

/// The last engine thread id handed out.
extern volatile int giNextThreadID;

/// Gives the calling thread the next id and returns it. The main thread does so first, and gets 1.
u32 BUTakeThreadId();

[[nodiscard]] inline u32 BUGetThreadId(bool = false)
{
    return static_cast<u32>(
        reinterpret_cast<std::uintptr_t>(OSGetThreadSpecific(kBUThreadSlot_Id)));
}

/// The base of the record that each thread carries.
struct BUThreadData {
    u32 uiRandomSeed = 0;
};

/// Reaches the calling thread's record.
class BUThreadDataMgr {
public:
    [[nodiscard]] static BUThreadData* GetThreadData()
    {
        return static_cast<BUThreadData*>(OSGetThreadSpecific(kBUThreadSlot_Data));
    }

    /// Installs the record, if any, with a fresh random seed.
    static void SetThreadData(BUThreadData* pData);
};
