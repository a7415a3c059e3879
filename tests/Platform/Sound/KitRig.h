#pragma once

#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Support/TempDir.h"

#include <string>
#include <vector>

/// One callback as the kit made it.
struct KitCall {
    AkCallbackType eType = AK_EndOfEvent;
    AkPlayingID uiPlaying = 0;
    float fDuration = 0.0f;
    std::string label;
    AkUInt32 uiMarker = 0;
};

/// The kit on a console of its own, under the virtual clock, recording its mix: objects 1 to 4,
/// a listener at the origin facing +z with +y up.
class KitRig {
public:
    KitRig();
    ~KitRig();

    /// Loads a bank; fails the test if the kit refuses it.
    void Load(const DWSoundBank& bank);
    /// Registers media under an id, in a block that the kit will hand back (`ppBlock`: where).
    AKRESULT LoadMedia(AkUniqueID uiID, const std::vector<u8>& file, void** ppBlock = nullptr);
    AkPlayingID Post(AkUniqueID uiEvent, AkGameObjectID uiObject = 1,
                     AkUInt32 uiFlags = AK_EndOfEvent | AK_Duration | AK_Marker |
                                        AK_EnableGetSourcePlayPosition);
    /// Hands the queued calls to the mixer and lets simulated time pass.
    void Run(double dSeconds);
    /// Ends the kit and reads back the recording (stereo frames, interleaved).
    std::vector<float> Finish();

    [[nodiscard]] const std::vector<KitCall>& Calls() const { return mCalls; }
    /// One file for the process, which switches the console on once.
    [[nodiscard]] static std::string RecordingPath();
    /// Switches the console on, recording, under the virtual clock unless `bRealClock`, unless it
    /// is on: before the first rig, to choose other options.
    static void SwitchOn(HostOptions options, bool bRealClock = false);

    static void OnCallback(AkCallbackType eType, AkCallbackInfo* pInfo);

private:
    std::vector<KitCall> mCalls;
    bool mbFinished = false;
};

/// The media blocks that the kit has handed back through its free hook, in order.
std::vector<void*>& FreedMedia();

/// A clip of one channel at 48 kHz.
DWSoundClip KitClip(u32 uiFrames, float (*pfnSample)(u32 uiFrame));

/// A bank with one 2D sound (node 100) of the media 500 played by event 10, on a bus (900).
DWSoundBank KitBank();

/// Reads a WAV file of 32-bit floats, as the kit writes it.
std::vector<float> ReadFloatWave(const std::string& path);

[[nodiscard]] double Rms(const std::vector<float>& mix, u32 uiChannel, u32 uiFrom, u32 uiTo);
[[nodiscard]] u32 FirstSound(const std::vector<float>& mix);
