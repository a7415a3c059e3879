#pragma once

#include "Platform/Online/zrLobbyService.h"

#include <deque>
#include <vector>

/// Holds analytics events (each a deflated JSON object) until `flush` uploads them through the
/// lobby's event log. Events recorded while unbound are held for the next binding; before the
/// first `init`, or when full, a new event is dropped. Main thread only.
class zrEventBuffer {
public:
    /// Binds to `pLog` (may be null) with room for `uiCapacity` events of `uiBytes` in all.
    void init(zrEventLog* pLog, u32 uiCapacity, u32 uiBytes);
    /// False when the event was dropped.
    bool recordEvent(u32 uiCategory, const void* pData, u32 uiSize);
    /// Uploads every held event; false without a log.
    bool flush();
    /// Unbinds from the log; held events stay for the next `init`.
    void close() { mpLog = nullptr; }

    [[nodiscard]] u32 getNumEvents() const { return u32(mEvents.size()); }
    [[nodiscard]] u32 getCapacity() const { return muiCapacity; }
    [[nodiscard]] bool isBound() const { return mpLog != nullptr; }

private:
    struct Event {
        u32 uiCategory = 0;
        std::vector<u8> bytes;
    };

    std::deque<Event> mEvents;
    std::vector<zrReference<zrRemoteTask>> mUploads;
    zrEventLog* mpLog = nullptr;
    u32 muiCapacity = 0;
    u32 muiBytes = 0;
    u32 muiHeld = 0;
};
