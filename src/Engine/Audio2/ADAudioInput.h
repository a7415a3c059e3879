#pragma once

#include "BaseUtils/BUTimer.h"
#include "Platform/Types.h"

#include <atomic>

class ADAudioHandle;

/// The layout of the PCM that an input delivers: 16-bit samples, one buffer per channel.
struct ADAudioInputFormat {
    u32 uiSampleRate = 48000;
    u32 uiNbChannels = 2;
};

/// The kit's states of a buffer that an input fills.
enum ADAudioInputState_e : u32 {
    kADInputState_NoMoreData = 17,
    kADInputState_NoDataNeeded = 44,
    kADInputState_DataReady = 45,
    kADInputState_NoDataReady = 46,
};

/// One block that the kit asks an input to fill: up to uMaxFrames frames in each channel.
struct ADAudioInputBuffer {
    s16* pChannels[2];
    u32 uiNbChannels;
    u16 uMaxFrames;
    u16 uValidFrames;
    ADAudioInputState_e eState;
};

struct AudioDataCallbackParams {
    void* pUserData;
    void* pvData;      ///< Channel 0.
    void* pvDataRight; ///< Channel 1; null for mono.
    u32 uiNbChannels;
    u16 uiNbFramesMax;
};

/// Feeds PCM made by the engine (a movie's sound) into the kit as an ordinary playing sound. Made
/// and destroyed on the engine's threads; the kit pulls from it on its own thread.
class ADAudioInput {
public:
    /// False ends the sound; true with no frames plays silence and asks again after 1/60 s.
    using AudioDataCallback = bool (*)(const AudioDataCallbackParams* pParams, u16& uiValidFrames);

    ADAudioInput(const ADAudioInputFormat& format, AudioDataCallback pCallback, void* pUserData);
    ADAudioInput(const ADAudioInput&) = delete;
    ADAudioInput& operator=(const ADAudioInput&) = delete;
    ~ADAudioInput();

    /// The sound that it feeds; null once that sound has gone, after which it counts as ended.
    void SetAudioHandleOwner(ADAudioHandle* pHandle)
    {
        mpAudioHandleOwner = pHandle;
        if (!pHandle)
            mbEnded = true;
    }
    /// Its sound has gone: the kit pulls it no more. Any thread.
    [[nodiscard]] bool HasEnded() const { return mbEnded; }

    // The kit's three calls, by the playing id of the sound.
    static void AkAudioInputPluginExecuteCallback(u32 uiPlayingId, ADAudioInputBuffer& buffer);
    static void AkAudioInputPluginGetFormatCallback(u32 uiPlayingId, ADAudioInputFormat& format);
    static float AkAudioInputPluginGetGainCallback(u32 /*uiPlayingId*/) { return 1.0f; }

    void AudioInputPluginExecuteCallback(ADAudioInputBuffer& buffer);
    void AudioInputPluginGetFormatCallback(ADAudioInputFormat& format) const { format = mFormat; }

private:
    static ADAudioInput* Find(u32 uiPlayingId);

    bool mbDataReadyLastFrame = true;
    BUTimer mTmrWaitGetFrame;
    ADAudioInputFormat mFormat;
    AudioDataCallback mAudioDataCallbackFn;
    void* mpUserData;
    ADAudioHandle* mpAudioHandleOwner = nullptr;
    std::atomic<bool> mbEnded = false;
};
