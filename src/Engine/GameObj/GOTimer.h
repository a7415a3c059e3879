#pragma once

#include "BaseUtils/Containers/BUPool.h"

/// Sends its object kMessage_Timer whenever its interval has passed, at most once in a frame.
/// The object owns it; the logic knows it by its handle.
class GOTimer {
public:
    BU_POOLED(GOTimer, 8, 256, 64, kMemoryHeap_Main);

    enum Flags_e : u32 {
        kFlag_Running = 0x1,
        kFlag_Unscaled = 0x2, ///< Follows no time scale.
        kFlag_Once = 0x4,
        kFlag_Killed = 0x80000000, ///< Its object's next update removes it.
    };

    explicit GOTimer(u32 uiTag);
    GOTimer(const GOTimer&) = delete;
    ~GOTimer();

    void SetFlags(u32 uiFlags, bool bSet)
    {
        muiFlags = bSet ? muiFlags | uiFlags : muiFlags & ~uiFlags;
    }

    /// In seconds. One that is not above zero becomes a very short one.
    void SetInterval(float fInterval);

    /// True if it fires. Without an interval it only counts.
    [[nodiscard]] bool Advance(float fScaledDeltaT, float fUnscaledDeltaT);

    u32 muiTag;
    float mfElapsed = 0.0f;
    float mfInterval = 0.0f;
    u32 muiFlags = 0;
    u32 muiHandle; ///< 0 if there was none left.
    GOTimer* mpNext = nullptr;
};
