#pragma once

#include "Platform/Sound/AKTypes.h"

#include <cstddef>

// The sound kit: a mixer of our own that plays the events of loaded banks on game objects, for
// four listeners, into one 48 kHz stereo mix.
//
// Threads. The game calls the kit from any engine thread; calls that change what plays are
// queued and take effect at the next `RenderAudio`, so that nothing posted in a frame is heard,
// or reported, before that frame's `RenderAudio`. The mix is rendered in blocks on the kit's own
// engine thread ("Sound Kit Mixer"), scheduled by the OS layer like any other; every callback of
// the game (events, audio input, bus volumes, the memory hooks) runs there, never inside a call
// of the game and never in the host's audio callback, which only drains the mix. Under the
// virtual clock the mixer renders exactly the samples that simulated time has passed.

struct AkMemSettings {
    AkUInt32 uMaxNumPools = 64;
};

enum AkSoundOutputMode : AkUInt32 {
    AkSoundOutputMode_Stereo = 0, ///< Mono and stereo televisions.
    AkSoundOutputMode_Surround = 2,
};

struct AkInitSettings {
    AkUInt32 uDefaultPoolSize = 0x200000; ///< Bytes; the kit's own memory is the host's.
    AkUInt32 uCommandQueueSize = 0x40000; ///< Bytes of queued calls between two renders.
    AkUInt32 uMaxVoices = 256;            ///< Voices mixed at once; later ones stay virtual.
};

struct AkPlatformInitSettings {
    AkUInt32 uLEngineDefaultPoolSize = 0x40000;
    AkSoundOutputMode eOutputMode = AkSoundOutputMode_Stereo; ///< The mix is stereo either way.
};

struct AkMusicSettings {
    AkReal32 fStreamingLookAheadRatio = 1.0f;
};

namespace AK {

// ---- Memory hooks: supplied by the game ----
//
// The kit's own memory is the host's. These are the game's: `FreeHook` receives each media block
// that `GEWwiseLoadSingleMedia` was given, once the kit no longer reads it (which may be after
// `GEWwiseReleaseSingleMedia`, while a voice still plays it). They run on the mixing thread or in
// the kit call that releases the media. The kit has weak stand-ins (the host's allocator) so that
// it links alone.
void* AllocHook(std::size_t uiSize);
void FreeHook(void* pMemory);
void* AllocMEM2Hook(std::size_t uiSize);
void FreeMEM2Hook(void* pMemory);

namespace MemoryMgr {
[[nodiscard]] AKRESULT Init(AkMemSettings* pSettings);
void Term();
[[nodiscard]] bool IsInitialized();
} // namespace MemoryMgr

namespace SoundEngine {

// ---- Set-up ----

void GetDefaultInitSettings(AkInitSettings& settings);
void GetDefaultPlatformInitSettings(AkPlatformInitSettings& settings);

/// Starts the mixer and opens the host's audio device, unless the console runs headless or
/// muted; without a device it runs muted and says so once on standard error. The memory manager
/// must be up. A second call answers `AK_AlreadyInitialized`.
[[nodiscard]] AKRESULT Init(AkInitSettings* pSettings, AkPlatformInitSettings* pPlatformSettings);
[[nodiscard]] bool IsInitialized();
/// Stops every sound, joins the mixer, closes the device and finishes the recording, if any.
void Term();

/// The built-in plug-ins (silence, the two reverbs, audio input) need no callbacks; any other
/// id is refused.
[[nodiscard]] AKRESULT RegisterPlugin(AkPluginType eType, AkUInt32 uiCompanyID, AkUInt32 uiPluginID,
                                      AkCreatePluginCallback pfnCreate = nullptr,
                                      AkCreateParamCallback pfnParams = nullptr);

/// Hands the queued calls to the mixer. Once per game frame; it never waits for file reads.
AKRESULT RenderAudio();

// ---- Banks and media ----

/// Copies the bank image (the caller's buffer may be scratch) and makes its contents playable.
/// A bad image is refused with `AK_InvalidFile` and a reason (`GetLastError`); a bank whose id
/// is loaded already answers `AK_Success` and keeps the first.
[[nodiscard]] AKRESULT LoadBank(const void* pInMemoryBank, AkUInt32 uiSize, AkBankID& outBankID);
/// Stops the bank's voices and forgets it. The memory pointer is the one that was loaded; the
/// kit holds its own copy, so it only serves to find a bank whose id is unknown.
AKRESULT UnloadBank(AkBankID bankID, const void* pInMemoryBank);

/// Registers one loose media file (a RIFF WAVE image) under its id; the kit reads it in place
/// and hands it to `FreeHook` when it no longer needs it. `uiCodec` is the codec of the file's
/// format tag; refused codecs and bad files answer `AK_InvalidFile` with a reason, and the
/// block stays the caller's.
[[nodiscard]] AKRESULT GEWwiseLoadSingleMedia(AkUInt32 uiCodec, AkBankID bankID, AkUniqueID mediaID,
                                              void* pData, AkUInt32 uiSize, bool bFromStream,
                                              bool bPrefetch, bool bHasLFE);
AKRESULT GEWwiseReleaseSingleMedia(AkUniqueID mediaID);

/// Why the calling thread's last refused bank, media or stream was refused; "" if none was.
[[nodiscard]] const char* GetLastError();

// ---- Game objects ----

/// Before an object's first event, switch or position. The mask says which listeners hear it.
AKRESULT RegisterGameObj(AkGameObjectID gameObjectID, AkUInt32 uiListenerMask = 0x1);
/// Its sounds go on to their end, at its last position.
AKRESULT UnregisterGameObj(AkGameObjectID gameObjectID);
AKRESULT UnregisterAllGameObj();
AKRESULT SetPosition(AkGameObjectID gameObjectID, const AkSoundPosition& position);
AKRESULT SetActiveListeners(AkGameObjectID gameObjectID, AkUInt32 uiListenerMask);
/// Both values 0 to 1, as heard by one listener: obstruction dulls the direct sound, occlusion
/// both the direct and the sent sound, each as a volume and a low-pass filter.
AKRESULT SetObjectObstructionAndOcclusion(AkGameObjectID gameObjectID, AkUInt32 uiListener,
                                          AkReal32 fObstruction, AkReal32 fOcclusion);
/// At most `AK_MAX_AUX_PER_OBJ` sends; they replace the object's previous ones.
AKRESULT SetGameObjectAuxSendValues(AkGameObjectID gameObjectID, const AkAuxSendValue* pSends,
                                    AkUInt32 uiCount);

// ---- Events ----

struct AkExternalSourceInfo {
    AkUInt32 iExternalSrcCookie = 0;
    AkUInt32 idCodec = 0;
    const char* szFile = nullptr;
    void* pInMemory = nullptr;
    AkUInt32 uiMemorySize = 0;
    AkFileID idFile = 0;
};

/// Plays an event on a registered object. Returns the playing id, 0 when the event or the object
/// is unknown. The callback is asked for with the flags (`AkCallbackType` bits); the first
/// callback comes from the mixer after the next `RenderAudio`, never from this call. External
/// sources are not supported: pass none.
[[nodiscard]] AkPlayingID PostEvent(AkUniqueID eventID, AkGameObjectID gameObjectID,
                                    AkUInt32 uiFlags = 0, AkCallbackFunc pfnCallback = nullptr,
                                    void* pCookie = nullptr, AkUInt32 uiExternals = 0,
                                    AkExternalSourceInfo* pExternalSources = nullptr,
                                    AkPlayingID playingID = AK_INVALID_PLAYING_ID);

/// Acts on what that event plays on that object (every object for `AK_INVALID_GAME_OBJECT`),
/// or, with a playing id, only on that post. The fade is in milliseconds.
AKRESULT ExecuteActionOnEvent(AkUniqueID eventID, AkActionOnEventType eAction,
                              AkGameObjectID gameObjectID = AK_INVALID_GAME_OBJECT,
                              AkTimeMs iTransitionDuration = 0,
                              AkCurveInterpolation eFadeCurve = AkCurveInterpolation_Linear,
                              AkPlayingID playingID = AK_INVALID_PLAYING_ID);

/// Stops at once every sound of one object, or of all for `AK_INVALID_GAME_OBJECT`.
void StopAll(AkGameObjectID gameObjectID = AK_INVALID_GAME_OBJECT);
void StopPlayingID(AkPlayingID playingID, AkTimeMs iTransitionDuration = 0,
                   AkCurveInterpolation eFadeCurve = AkCurveInterpolation_Linear);

/// Milliseconds into the media that the post plays now (the first sound that still plays). The
/// post must have asked for `AK_EnableGetSourcePlayPosition`; `AK_Fail` before its first sound
/// has started or after its last has ended. Extrapolated, the position includes the time since
/// the last mixed block.
AKRESULT GetSourcePlayPosition(AkPlayingID playingID, AkTimeMs* pPosition,
                               bool bExtrapolate = true);

// ---- Game syncs ----

/// For one object, or globally for `AK_INVALID_GAME_OBJECT`; ramps from the current value over
/// the time in milliseconds along the curve.
AKRESULT SetRTPCValue(AkRtpcID rtpcID, AkRtpcValue fValue,
                      AkGameObjectID gameObjectID = AK_INVALID_GAME_OBJECT,
                      AkTimeMs iValueChangeDuration = 0,
                      AkCurveInterpolation eFadeCurve = AkCurveInterpolation_Linear,
                      bool bBypassInternalValueInterpolation = false);
AKRESULT SetSwitch(AkSwitchGroupID switchGroup, AkSwitchStateID switchState,
                   AkGameObjectID gameObjectID);
AKRESULT SetState(AkStateGroupID stateGroup, AkStateID state);
/// Voices quieter than this (dB, at most 0) are not mixed; their time still runs.
AKRESULT SetVolumeThreshold(AkReal32 fVolumeThresholdDB);

// ---- Listeners and buses ----

AKRESULT SetListenerPosition(const AkListenerPosition& position, AkUInt32 uiIndex = 0);
/// Whether the listener pans by position, and an offset in dB per channel of the configuration
/// (null for none). The mix is stereo: only the front-left and front-right offsets are heard.
AKRESULT SetListenerSpatialization(AkUInt32 uiIndex, bool bSpatialized,
                                   AkChannelConfig channelConfig,
                                   AK::SpeakerVolumes::VectorPtr pVolumeOffsets = nullptr);
/// Called before each block with the gains of that bus into its parent; null unregisters.
AKRESULT RegisterBusVolumeCallback(AkUniqueID busID, AkBusCallbackFunc pfnCallback);

namespace Query {

struct GameObjDst {
    AkGameObjectID m_gameObjID = AK_INVALID_GAME_OBJECT;
    AkReal32 m_dst = 0.0f; ///< World units; 0 means no limit.
};

/// A list that the kit fills and the caller owns; it frees itself.
class AkRadiusList {
public:
    AkRadiusList() = default;
    AkRadiusList(AkRadiusList&& other) noexcept { Swap(other); }
    AkRadiusList& operator=(AkRadiusList&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~AkRadiusList() { Term(); }

    [[nodiscard]] AkUInt32 Length() const { return muiLength; }
    GameObjDst& operator[](AkUInt32 i) { return mpItems[i]; }
    const GameObjDst& operator[](AkUInt32 i) const { return mpItems[i]; }
    GameObjDst* begin() { return mpItems; }
    GameObjDst* end() { return mpItems + muiLength; }
    void RemoveAll() { muiLength = 0; }
    void Term();
    bool AddLast(const GameObjDst& item);
    void Swap(AkRadiusList& other) noexcept;

private:
    GameObjDst* mpItems = nullptr;
    AkUInt32 muiLength = 0;
    AkUInt32 muiCapacity = 0;
};

/// Each registered object's audible radius: the largest attenuation distance of the sounds that
/// play on it (0 for a sound without limit). Safe from any thread, and before set-up, when it
/// answers `AK_NotInitialized` with an empty list.
AKRESULT GetMaxRadius(AkRadiusList& list);

} // namespace Query

namespace Wii {
/// The remote controllers' speakers have no counterpart on this host: these keep their answers
/// and play nothing there.
AKRESULT ActivateRemoteSpeakers();
AKRESULT DeactivateRemoteSpeakers(bool bWaitForCompletion);
AKRESULT SetActiveControllers(AkGameObjectID gameObjectID, AkUInt32 uiControllerMask);
} // namespace Wii

} // namespace SoundEngine

namespace MusicEngine {
void GetDefaultInitSettings(AkMusicSettings& settings);
[[nodiscard]] AKRESULT Init(AkMusicSettings* pSettings);
void Term();
} // namespace MusicEngine

} // namespace AK

/// The callbacks of the audio-input source; without them an input plays silence.
void SetAudioInputCallbacks(AkAudioInputPluginExecuteCallbackFunc pfnExecute,
                            AkAudioInputPluginGetFormatCallbackFunc pfnGetFormat,
                            AkAudioInputPluginGetGainCallbackFunc pfnGetGain);
