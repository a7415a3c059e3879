#pragma once

#include "Engine/Network/NWJSONSerializer.h"
#include "Platform/Online/zrEventBuffer.h"

/// Builds the logic's analytics events, one JSON object each, compresses them and queues them on
/// the kit's event buffer, which uploads them through the lobby's event log when flushed. Owned by
/// the network manager; main thread only. Every writing operation answers the writer's success.
///
/// An event: {"version": "comscore1.0", "metadata": {...}, "event_data_keys": [...],
/// "event_data_values": [...]}, the logic filling the members in the order it calls.
class NWComScoreEventSystem {
public:
    static constexpr u32 kBufferSize = 0x20000;
    static constexpr u32 kEventBufferCapacity = 5;
    static constexpr float kDefaultFlushInterval = 300.0f;

    NWComScoreEventSystem() = default;
    ~NWComScoreEventSystem();
    NWComScoreEventSystem(const NWComScoreEventSystem&) = delete;
    NWComScoreEventSystem& operator=(const NWComScoreEventSystem&) = delete;

    /// Takes the two buffers, once, and points the writer at the first.
    void Init();
    /// The lobby is connected: events go to its log from now on.
    void Resume(zrEventLog* pEventLog);
    /// The lobby is lost.
    void Suspend() { mEventBuffer.close(); }
    /// Counts down by the frame's real time and uploads when the interval has passed or the queue
    /// is full. Only while connected.
    void FlushEvents();
    void SetFlushInterval(float fSeconds) { mfFlushInterval = fSeconds; }

    bool BeginEvent();
    bool EndEvent() { return mJSONSerializer.writeEndObject(); }
    bool BeginMetaData() { return mJSONSerializer.writeBeginObject("metadata"); }
    bool EndMetaData() { return mJSONSerializer.writeEndObject(); }
    bool BeginDataKeys() { return mJSONSerializer.writeBeginArray("event_data_keys"); }
    bool EndDataKeys() { return mJSONSerializer.writeEndArray(); }
    bool BeginDataValues() { return mJSONSerializer.writeBeginArray("event_data_values"); }
    bool EndDataValues() { return mJSONSerializer.writeEndArray(); }
    bool BeginArray() { return mJSONSerializer.writeBeginArray(); }
    bool EndArray() { return mJSONSerializer.writeEndArray(); }

    bool WriteKeyBool(const char* szKey, bool b) { return mJSONSerializer.writeBoolean(szKey, b); }
    bool WriteKeyString(const char* szKey, const char* sz)
    {
        return mJSONSerializer.writeString(szKey, sz);
    }
    bool WriteKeyUInt8(const char* szKey, u8 v) { return mJSONSerializer.writeUByte8(szKey, v); }
    bool WriteKeyUInt32(const char* szKey, u32 v) { return mJSONSerializer.writeUInt32(szKey, v); }
    bool WriteKeyUInt64(const char* szKey, u64 v) { return mJSONSerializer.writeUInt64(szKey, v); }
    bool WriteKeyInt8(const char* szKey, s8 v) { return mJSONSerializer.writeByte8(szKey, v); }
    bool WriteKeyInt32(const char* szKey, s32 v) { return mJSONSerializer.writeInt32(szKey, v); }
    bool WriteKeyInt64(const char* szKey, s64 v) { return mJSONSerializer.writeInt64(szKey, v); }
    bool WriteBool(bool b) { return mJSONSerializer.writeBoolean(b); }
    bool WriteString(const char* sz) { return mJSONSerializer.writeString(sz); }
    bool WriteUInt8(u8 v) { return mJSONSerializer.writeUByte8(v); }
    bool WriteUInt32(u32 v) { return mJSONSerializer.writeUInt32(v); }
    bool WriteUInt64(u64 v) { return mJSONSerializer.writeUInt64(v); }
    bool WriteInt8(s8 v) { return mJSONSerializer.writeByte8(v); }
    bool WriteInt32(s32 v) { return mJSONSerializer.writeInt32(v); }
    bool WriteInt64(s64 v) { return mJSONSerializer.writeInt64(v); }

    /// Compresses the text written so far, queues it under `uiCategory` and starts a new event.
    /// An event that does not compress is dropped.
    void PushEvent(u32 uiCategory);

    [[nodiscard]] const zrEventBuffer& GetEventBuffer() const { return mEventBuffer; }
    [[nodiscard]] const char* GetText() const { return gpuiJSONBuffer; }

    zrEventBuffer mEventBuffer;
    NWJSONSerializer mJSONSerializer;
    float mfFlushInterval = kDefaultFlushInterval;
    float mfTimeUntilFlush = 0.0f;

private:
    static inline char* gpuiJSONBuffer = nullptr;
    static inline u8* gpuiJSONBufferCompressed = nullptr;
};
