#pragma once

#include "API/APIAudio2Types.h"
#include "BaseUtils/Containers/BUPool.h"

class ADAudioInput;
class ADAudioObject;
class RZAudioEvent;

enum ADAudioHandleFlags_e : int {
    kADHandleFlag_Ended = 0x1,       ///< Set by the kit's thread at the end of the event.
    kADHandleFlag_VOAnimation = 0x4, ///< A voice-over animation was started for it.
};

/// One posted sound event: its event resource, the emitter that plays it, the kit's playing id and
/// the durations that the kit reports. Owned by the audio manager; made and destroyed on the main
/// thread, while the kit's threads set its ended bit and its durations. Times are in seconds.
class ADAudioHandle {
public:
    BU_POOLED(ADAudioHandle, 16, 256, 64, kMemoryHeap_Main);

    /// Joins the emitter's list of handles and, with an input, owns that input.
    ADAudioHandle(ADAudioObject* pAudioObject, float fMaxDistance, GameObjHandle hNotify,
                  ADAudioInput* pInput);
    ADAudioHandle(const ADAudioHandle&) = delete;
    ADAudioHandle& operator=(const ADAudioHandle&) = delete;
    /// Leaves the emitter, the play-id table and the handle table, and lets go of the event.
    ~ADAudioHandle();

    /// Takes a usage of the event and asks for its samples' data. False if there is no such event.
    [[nodiscard]] bool Init(ResourceHandle hEvent);
    /// Once the kit has started the event.
    void SetPlayingId(u32 uiPlayingId);

    [[nodiscard]] GameObjHandle GetGameObjOwner() const;
    [[nodiscard]] float GetCurSoundDuration() const { return mfCurSoundDuration; }
    [[nodiscard]] ADAudioInput* GetAudioInput() const { return mpAudioInput; }
    [[nodiscard]] int GetFlags() const { return miFlags; }
    [[nodiscard]] bool HasEnded() const { return miFlags & kADHandleFlag_Ended; }
    void SetEnded();
    /// Seconds into the sound that plays now, and also into those that it played before.
    [[nodiscard]] float GetCurSoundTime() const;
    [[nodiscard]] float GetCumulTime() const;

    /// The kit reports the duration of each new sound of the event.
    void AddSoundDuration(float fSeconds);

    // For the play-id table.
    [[nodiscard]] u32 GetKey() const { return muiWwisePlayingId; }
    [[nodiscard]] ADAudioHandle* GetNext() const { return mpNext; }
    void SetNext(ADAudioHandle* pNext) { mpNext = pNext; }

    AudioHandle mhHandle = kAudioHandleInvalid;
    ADAudioObject* mpAudioObject;
    RZAudioEvent* mpAudioEventRes = nullptr;
    u32 muiAudioEventCRC = 0xFFFFFFFF;
    u32 muiWwisePlayingId = 0;
    float mfMaxDistance;
    u32 muiSubtitlesSentCount = 0;
    float mfCurSoundDuration = 0.0f;
    float mfCumulPreviousSoundsDuration = 0.0f;
    volatile int miFlags = 0; ///< ADAudioHandleFlags_e
    GameObjHandle mhGameObjToNotify;
    ADTriggerFlags_e muiAPIFlags{};
    u32 muiEngineFrameStarted = 0;
    ADAudioInput* mpAudioInput;
    ADAudioHandle* mpPrevHandle = nullptr;
    ADAudioHandle* mpNextHandle = nullptr;
    ADAudioHandle* mpNext = nullptr;

private:
    [[nodiscard]] float GetPlayPositionMs() const;
    void ReleaseSamples();
};
