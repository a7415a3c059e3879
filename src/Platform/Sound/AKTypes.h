#pragma once

#include "Platform/Types.h"

// The sound kit's vocabulary: ids, results, positions, formats and the records that its callbacks
// are given. Every id is a 32-bit value that the game makes from a name's CRC; 0 is never a valid
// id, and all ones names no object.

using AkUInt8 = u8;
using AkUInt16 = u16;
using AkUInt32 = u32;
using AkUInt64 = u64;
using AkInt8 = s8;
using AkInt16 = s16;
using AkInt32 = s32;
using AkInt64 = s64;
using AkReal32 = float;

using AkUniqueID = AkUInt32;     ///< Event, sound, bus, container: the CRC of its name.
using AkGameObjectID = AkUInt32; ///< Chosen by the game; `AK_INVALID_GAME_OBJECT` names none.
using AkPlayingID = AkUInt32;    ///< One posted event; 0 means that the post failed.
using AkBankID = AkUInt32;
using AkFileID = AkUInt32;
using AkDeviceID = AkUInt32;
using AkRtpcID = AkUInt32;
using AkRtpcValue = AkReal32;
using AkSwitchGroupID = AkUInt32;
using AkSwitchStateID = AkUInt32;
using AkStateGroupID = AkUInt32;
using AkStateID = AkUInt32;
using AkAuxBusID = AkUInt32;
using AkPluginID = AkUInt32;
using AkTimeMs = AkInt32; ///< Milliseconds.
using AkPriority = AkInt8;

constexpr AkGameObjectID AK_INVALID_GAME_OBJECT = 0xFFFFFFFF; ///< Also "every object" or "global".
constexpr AkPlayingID AK_INVALID_PLAYING_ID = 0;
constexpr AkUniqueID AK_INVALID_UNIQUE_ID = 0;
constexpr AkDeviceID AK_INVALID_DEVICE_ID = 0xFFFFFFFF;
constexpr AkAuxBusID AK_INVALID_AUX_ID = 0xFFFFFFFF;

constexpr AkUInt32 AK_NUM_LISTENERS = 4;
constexpr AkUInt32 AK_MAX_AUX_PER_OBJ = 3;
constexpr AkUInt32 AK_SAMPLE_RATE = 48000; ///< The mix's rate; media of other rates are resampled.

/// Results. Calls count as successful when they answer `AK_Success`.
enum AKRESULT : AkInt32 {
    AK_NotImplemented = 0,
    AK_Success = 1,
    AK_Fail = 2,
    AK_PartialSuccess = 3,
    AK_NotCompatible = 4,
    AK_AlreadyInitialized = 5,
    AK_InvalidFile = 7,
    AK_IDNotFound = 15,
    AK_NoMoreData = 17, ///< An input source has delivered its last frame.
    AK_InvalidParameter = 31,
    AK_InsufficientMemory = 52,
    AK_Cancelled = 53,
    AK_NoDataNeeded = 44, ///< An input source's buffer that needs no frames this time.
    AK_DataReady = 45,    ///< An input source's buffer filled with `uValidFrames` frames.
    AK_NoDataReady = 46,  ///< An input source had nothing yet.
    AK_NotInitialized = 60,
    AK_Busy = 77,
};

/// The shapes of fades and of parameter ramps, over t in [0, 1].
enum AkCurveInterpolation : AkUInt32 {
    AkCurveInterpolation_Log3 = 0,
    AkCurveInterpolation_Sine = 1,
    AkCurveInterpolation_Log1 = 2,
    AkCurveInterpolation_InvSCurve = 3,
    AkCurveInterpolation_Linear = 4,
    AkCurveInterpolation_SCurve = 5,
    AkCurveInterpolation_Exp1 = 6,
    AkCurveInterpolation_SineRecip = 7,
    AkCurveInterpolation_Exp3 = 8,
    AkCurveInterpolation_Constant = 9, ///< Jumps to the end at once.
};
constexpr AkUInt32 AkCurveInterpolation_Count = 10;

enum AkActionOnEventType : AkUInt32 {
    AkActionOnEventType_Stop = 0,
    AkActionOnEventType_Pause = 1,
    AkActionOnEventType_Resume = 2,
    AkActionOnEventType_Break = 3, ///< Lets the current loop iteration end, then stops.
};

struct AkVector {
    AkReal32 X = 0.0f;
    AkReal32 Y = 0.0f;
    AkReal32 Z = 0.0f;
};

/// An emitter's place and facing, in world units.
struct AkSoundPosition {
    AkVector Position;
    AkVector Orientation;
};

/// A listener's place and axes. `OrientationSide` points to the listener's left ear: the game
/// passes up × front, and negates it to mirror the picture.
struct AkListenerPosition {
    AkVector OrientationFront;
    AkVector OrientationTop;
    AkVector Position;
    AkVector OrientationSide;
};

/// One auxiliary send of an object: the reverb bus and its level (linear, 0 to 1).
struct AkAuxSendValue {
    AkAuxBusID auxBusID = AK_INVALID_AUX_ID;
    AkReal32 fControlValue = 0.0f;
};

// Speakers, as bits of a channel mask.
constexpr AkUInt32 AK_SPEAKER_FRONT_LEFT = 0x1;
constexpr AkUInt32 AK_SPEAKER_FRONT_RIGHT = 0x2;
constexpr AkUInt32 AK_SPEAKER_FRONT_CENTER = 0x4;
constexpr AkUInt32 AK_SPEAKER_LOW_FREQUENCY = 0x8;
constexpr AkUInt32 AK_SPEAKER_BACK_LEFT = 0x10;
constexpr AkUInt32 AK_SPEAKER_BACK_RIGHT = 0x20;
constexpr AkUInt32 AK_SPEAKER_SIDE_LEFT = 0x200;
constexpr AkUInt32 AK_SPEAKER_SIDE_RIGHT = 0x400;
constexpr AkUInt32 AK_SPEAKER_SETUP_MONO = AK_SPEAKER_FRONT_CENTER;
constexpr AkUInt32 AK_SPEAKER_SETUP_STEREO = AK_SPEAKER_FRONT_LEFT | AK_SPEAKER_FRONT_RIGHT;
constexpr AkUInt32 AK_SPEAKER_SETUP_5POINT1 = 0x60F;
constexpr AkUInt32 AK_SPEAKER_SETUP_7POINT1 = 0x63F;

enum AkChannelConfigType : AkUInt32 {
    AK_ChannelConfigType_Anonymous = 0,
    AK_ChannelConfigType_Standard = 1,
};

struct AkChannelConfig {
    AkUInt32 uNumChannels = 0;
    AkChannelConfigType eConfigType = AK_ChannelConfigType_Anonymous;
    AkUInt32 uChannelMask = 0;

    /// One channel per bit of the mask.
    void SetStandard(AkUInt32 uMask)
    {
        uNumChannels = static_cast<AkUInt32>(__builtin_popcount(uMask));
        eConfigType = AK_ChannelConfigType_Standard;
        uChannelMask = uMask;
    }
    void Clear() { *this = {}; }
    [[nodiscard]] bool IsValid() const { return uNumChannels != 0; }
};

constexpr AkUInt32 AK_INT = 0;   ///< Sample type: signed integers.
constexpr AkUInt32 AK_FLOAT = 1; ///< Sample type: floats.
constexpr AkUInt32 AK_INTERLEAVED = 0;
constexpr AkUInt32 AK_NONINTERLEAVED = 1; ///< One buffer per channel.

/// The layout of PCM that an input source delivers.
struct AkAudioFormat {
    AkUInt32 uSampleRate = 0;
    AkChannelConfig channelConfig;
    AkUInt32 uBitsPerSample = 0;
    AkUInt32 uBlockAlign = 0; ///< Bytes of one frame of every channel.
    AkUInt32 uTypeID = AK_INT;
    AkUInt32 uInterleaveID = AK_INTERLEAVED;

    void SetAll(AkUInt32 uRate, AkChannelConfig config, AkUInt32 uBits, AkUInt32 uAlign,
                AkUInt32 uType, AkUInt32 uInterleave)
    {
        uSampleRate = uRate;
        channelConfig = config;
        uBitsPerSample = uBits;
        uBlockAlign = uAlign;
        uTypeID = uType;
        uInterleaveID = uInterleave;
    }
    [[nodiscard]] AkUInt32 GetNumChannels() const { return channelConfig.uNumChannels; }
};

/// The buffer that an audio-input source fills: one array of 16-bit samples per channel, room for
/// `uMaxFrames` frames. The source sets `uValidFrames` and `eState` (`AK_DataReady`,
/// `AK_NoDataReady` or `AK_NoMoreData`); the kit sets `AK_NoDataNeeded` when it wants nothing.
class AkAudioBuffer {
public:
    AKRESULT eState = AK_DataReady;
    AkUInt16 uMaxFrames = 0;
    AkUInt16 uValidFrames = 0;

    [[nodiscard]] AkUInt32 NumChannels() const { return muiNumChannels; }
    [[nodiscard]] AkUInt16 MaxFrames() const { return uMaxFrames; }
    /// Channel i's samples (16-bit, `uMaxFrames` of them); null beyond the channel count.
    [[nodiscard]] void* GetChannel(AkUInt32 i) const
    {
        return i < muiNumChannels ? mpChannels[i] : nullptr;
    }

    /// The kit's side: points the buffer at its channel arrays.
    void AttachChannels(void* pLeft, void* pRight, AkUInt32 uiNumChannels, AkUInt16 uiMaxFrames)
    {
        mpChannels[0] = pLeft;
        mpChannels[1] = pRight;
        muiNumChannels = uiNumChannels;
        uMaxFrames = uiMaxFrames;
    }

private:
    void* mpChannels[2] = {nullptr, nullptr};
    AkUInt32 muiNumChannels = 0;
};

// ---- Event callbacks ----

/// The kinds of callback of a posted event; as flags, what `PostEvent` is asked to report.
enum AkCallbackType : AkUInt32 {
    AK_EndOfEvent = 0x1, ///< Every sound of the event has ended; the last callback of an event.
    AK_Marker = 0x4,     ///< A sound passed a cue point of its media.
    AK_Duration = 0x8,   ///< A sound started; its duration in milliseconds.
    AK_MusicSyncUserCue = 0x2000,              ///< A sound passed a cue point, given by name.
    AK_EnableGetSourcePlayPosition = 0x100000, ///< Only a flag: lets the play position be asked.
};

struct AkCallbackInfo {
    void* pCookie = nullptr; ///< As given to `PostEvent`.
    AkGameObjectID gameObjID = AK_INVALID_GAME_OBJECT;
};

struct AkEventCallbackInfo : AkCallbackInfo {
    AkPlayingID playingID = AK_INVALID_PLAYING_ID;
    AkUniqueID eventID = AK_INVALID_UNIQUE_ID;
};

struct AkMarkerCallbackInfo : AkEventCallbackInfo {
    AkUInt32 uIdentifier = 0;
    AkUInt32 uPosition = 0;         ///< Sample frame of the cue in its media.
    const char* strLabel = nullptr; ///< The cue's label; null when it has none.
};

struct AkDurationCallbackInfo : AkEventCallbackInfo {
    AkReal32 fDuration = 0.0f;          ///< Milliseconds of one pass at the current pitch.
    AkReal32 fEstimatedDuration = 0.0f; ///< The same, for a looping sound all its passes.
    AkUniqueID audioNodeID = AK_INVALID_UNIQUE_ID;
    AkUniqueID mediaID = AK_INVALID_UNIQUE_ID;
    bool bStreaming = false;
};

struct AkMusicSyncCallbackInfo : AkCallbackInfo {
    AkPlayingID playingID = AK_INVALID_PLAYING_ID;
    AkCallbackType musicSyncType = AK_MusicSyncUserCue;
    const char* pszUserCueName = nullptr;
};

/// Runs on the kit's mixing thread, an engine thread, never inside a kit call of the game.
using AkCallbackFunc = void (*)(AkCallbackType eType, AkCallbackInfo* pInfo);

// ---- Bus volume callback ----

namespace AK {
namespace SpeakerVolumes {
using VectorPtr = AkReal32*; ///< One value per channel.
using MatrixPtr = AkReal32*; ///< Row per input channel, each as long as the output's count.
} // namespace SpeakerVolumes

/// What a bus callback may ask about the bus that it is called for.
class IAkMixerInputContext {
public:
    [[nodiscard]] virtual AkUniqueID GetBusID() const = 0;

protected:
    ~IAkMixerInputContext() = default;
};
} // namespace AK

/// Given to a bus's volume callback before each block: the gains (linear) from each of the bus's
/// input channels to each output channel, which the callback may change.
struct AkSpeakerVolumeMatrixCallbackInfo {
    AK::SpeakerVolumes::MatrixPtr pVolumes = nullptr;
    AkChannelConfig inputConfig;
    AkChannelConfig outputConfig;
    AK::IAkMixerInputContext* pContext = nullptr;
};

using AkBusCallbackFunc = void (*)(AkSpeakerVolumeMatrixCallbackInfo* pInfo);

// ---- Audio input ----

/// Fills the buffer of the input source of that playing id (mixing thread).
using AkAudioInputPluginExecuteCallbackFunc = void (*)(AkPlayingID playingID,
                                                       AkAudioBuffer* pBuffer);
/// Gives the PCM layout of that playing id's input, once, before its first buffer.
using AkAudioInputPluginGetFormatCallbackFunc = void (*)(AkPlayingID playingID,
                                                         AkAudioFormat& format);
/// Gives the linear gain of that playing id's input, before each buffer.
using AkAudioInputPluginGetGainCallbackFunc = AkReal32 (*)(AkPlayingID playingID);

// ---- Plug-ins ----

enum AkPluginType : AkUInt32 {
    AkPluginTypeNone = 0,
    AkPluginTypeCodec = 1,
    AkPluginTypeSource = 2,
    AkPluginTypeEffect = 3,
};

constexpr AkUInt32 AKCOMPANYID_BUILTIN = 0;
constexpr AkPluginID AKPLUGINID_SILENCE = 101;    ///< Source: silence for a set length.
constexpr AkPluginID AKPLUGINID_ROOMVERB = 111;   ///< Effect: the high-quality reverb.
constexpr AkPluginID AKPLUGINID_REVERB = 112;     ///< Effect: the standard reverb.
constexpr AkPluginID AKPLUGINID_AUDIOINPUT = 200; ///< Source: PCM from the game.

using AkCreatePluginCallback = void* (*)();
using AkCreateParamCallback = void* (*)();

// ---- Media codecs (also the codec ids of streamed files) ----

constexpr AkUInt32 AKCODECID_BANK = 0;    ///< Not media: a bank image.
constexpr AkUInt32 AKCODECID_WAVE = 1;    ///< RIFF WAVE: 16-bit PCM, or Vorbis (extensible tag).
constexpr AkUInt32 AKCODECID_TAG0166 = 3; ///< Refused.
constexpr AkUInt32 AKCODECID_TAGFFFF = 4; ///< Refused.
constexpr AkUInt32 AKCODECID_TAG0002 = 5; ///< Refused.
