#pragma once

#include "Platform/OS/OSMutex.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Platform/Sound/AKStreamMgr.h"
#include "Platform/Sound/SKBank.h"
#include "Platform/Sound/SKMedia.h"
#include "Platform/Sound/SKOutput.h"
#include "Platform/Sound/SKReverb.h"
#include "Platform/Sound/SKStream.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The kit's state. One instance; `mMutex` guards all of it. The game's threads only queue
// commands and read; the mixing thread applies the commands published by `RenderAudio`, renders,
// and calls the game back outside the lock.

/// A value that ramps from one to another along a curve, in mix frames.
struct SKRamp {
    float fFrom = 0.0f;
    float fTo = 0.0f;
    u64 uiStart = 0;
    u64 uiEnd = 0;
    AkCurveInterpolation eCurve = AkCurveInterpolation_Linear;

    [[nodiscard]] float At(u64 uiFrame) const
    {
        if (uiFrame >= uiEnd || uiEnd <= uiStart)
            return fTo;
        if (uiFrame <= uiStart)
            return fFrom;
        const float t = static_cast<float>(uiFrame - uiStart) / static_cast<float>(uiEnd - uiStart);
        return fFrom + (fTo - fFrom) * SKShape(eCurve, t);
    }
    void Set(float fValue, u64 uiNow, u64 uiFrames, AkCurveInterpolation eShape)
    {
        fFrom = At(uiNow);
        fTo = fValue;
        uiStart = uiNow;
        uiEnd = uiNow + uiFrames;
        eCurve = eShape;
        if (eShape == AkCurveInterpolation_Constant || uiFrames == 0)
            fFrom = fValue, uiEnd = uiNow;
    }
};

/// One loose media file (or one held in a bank), shared by the voices that play it.
struct SKMediaFile {
    AkUniqueID uiID = 0;
    std::span<const u8> bytes;
    SKMediaInfo info;
    void* pOwned = nullptr; ///< The game's block, handed back through `FreeHook`.
    u32 uiUsers = 0;        ///< Voices that read it.
    bool bReleased = false; ///< Forgotten by the game; freed with its last voice.
};

struct SKListener {
    AkListenerPosition position{.OrientationFront = {0, 0, 1},
                                .OrientationTop = {0, 1, 0},
                                .Position = {},
                                .OrientationSide = {1, 0, 0}};
    bool bSpatialized = true;
    float fOffsetDB[2] = {0.0f, 0.0f}; ///< Front left, front right.
};

struct SKGameObject {
    AkGameObjectID uiID = AK_INVALID_GAME_OBJECT;
    bool bRegistered = true;
    AkUInt32 uiListenerMask = 1;
    AkSoundPosition position;
    float fObstruction[AK_NUM_LISTENERS] = {};
    float fOcclusion[AK_NUM_LISTENERS] = {};
    AkAuxSendValue sends[AK_MAX_AUX_PER_OBJ];
    u32 uiSendCount = 0;
    std::unordered_map<AkSwitchGroupID, AkSwitchStateID> switches;
    std::unordered_map<AkRtpcID, SKRamp> parameters;
    u32 uiVoices = 0;
};

struct SKPlaying {
    AkPlayingID uiID = 0;
    AkUniqueID uiEventID = 0;
    AkGameObjectID uiObject = AK_INVALID_GAME_OBJECT;
    AkUInt32 uiFlags = 0;
    AkCallbackFunc pfnCallback = nullptr;
    void* pCookie = nullptr;
    u32 uiVoices = 0;
    bool bStarted = false; ///< Its actions have run.
};

struct SKBusState;

/// A voice's decoded samples, appended at the back and dropped from the front. Dropping moves
/// nothing: the few samples still ahead of the position move to the front only when the back has
/// no room left, so a block's decoding writes straight into place. Mixing thread only.
class SKSourceSamples {
public:
    [[nodiscard]] const float* Data() const { return mSamples.data() + muiHead; }
    [[nodiscard]] size_t Size() const { return muiEnd - muiHead; }
    /// Room for `uiCount` more samples at the back, until the next call; `Commit` keeps those
    /// that were written.
    float* Reserve(size_t uiCount)
    {
        if (muiEnd + uiCount > mSamples.size()) {
            std::copy(mSamples.begin() + static_cast<std::ptrdiff_t>(muiHead),
                      mSamples.begin() + static_cast<std::ptrdiff_t>(muiEnd), mSamples.begin());
            muiEnd -= muiHead;
            muiHead = 0;
            if (muiEnd + uiCount > mSamples.size())
                mSamples.resize(std::max({muiEnd + uiCount, 2 * mSamples.size(), kMinRoom}));
        }
        return mSamples.data() + muiEnd;
    }
    void Commit(size_t uiCount) { muiEnd += uiCount; }
    void DropFront(size_t uiCount) { muiHead += uiCount; }

private:
    static constexpr size_t kMinRoom = 4096;
    std::vector<float> mSamples;
    size_t muiHead = 0; ///< Of the first sample kept.
    size_t muiEnd = 0;  ///< After the last.
};

/// What a voice's last gains, ratio and filter were worked out from, and what they came to: a
/// block whose inputs are the same bits takes the results as they were, as the same sums of the
/// same values would give them again. Mixing thread only.
struct SKVoiceMemo {
    struct Heard {
        AkVector position;
        AkVector side;
        bool bSpatialized = false;
        float fOffsetDB[2] = {};
        float fObstruction = 0.0f;
        float fOcclusion = 0.0f;
    };
    bool bGains = false; ///< The gains below are there.
    float fVolumeDB = 0.0f;
    float fLowPass = 0.0f;
    float fInputGain = 0.0f;
    bool bPositional = false;
    const SKAttenuation* pAttenuation = nullptr;
    AkVector position; ///< The object's, when positional.
    AkUInt32 uiListenerMask = 0;
    Heard heard[AK_NUM_LISTENERS]; ///< Of the listeners in the mask.
    float fChannel[2] = {};
    float fSend = 0.0f;
    float fGainsLowPass = 0.0f;

    bool bRatio = false;
    u32 uiRate = 0;
    float fPitchCents = 0.0f;
    double dRatio = 0.0;

    bool bFilter = false;
    float fFilterLowPass = 0.0f;
    float fAlpha = 0.0f;

    bool bThreshold = false;
    float fThresholdDB = 0.0f;
    float fThreshold = 0.0f;
};

/// One sound being played: a leaf of the node tree that an event's play action reached.
struct SKVoice {
    SKPlaying* pPlaying = nullptr;
    SKGameObject* pObject = nullptr;
    const SKBank* pBank = nullptr;
    std::vector<const SKNode*> path; ///< From the played node down to this leaf.
    const SKNode* pSwitch = nullptr; ///< A continuous switch above it, and the child it chose.
    const SKNode* pChosen = nullptr;

    SKMediaFile* pMedia = nullptr;
    std::unique_ptr<SKStream> stream;
    std::unique_ptr<SKMemorySource> memory;
    std::unique_ptr<SKDecoder> decoder;
    SKMediaInfo info; ///< Of what it plays (audio input: rate and channels only).
    bool bInfoKnown = false;

    // Audio input.
    bool bInput = false;
    bool bInputFormat = false;
    bool bInputEnded = false;
    float fInputGain = 1.0f;

    // Playback, in source frames.
    SKSourceSamples source;  ///< Decoded frames, interleaved by `info.uiChannels`.
    u64 uiSourceBase = 0;    ///< Absolute frame of `source`'s first frame.
    double dPosition = 0.0;  ///< Absolute frame being played.
    u64 uiDecodedEnd = 0;    ///< Absolute frame after the last decoded one.
    u32 uiPasses = 1;        ///< 0 loops until stopped or broken.
    u64 uiSilenceFrames = 0; ///< Silence nodes: their length in mix frames.
    u32 uiNextMarker = 0;
    u64 uiMarkerPass = 0;
    bool bStarted = false; ///< The duration callback was sent.
    bool bEnded = false;
    bool bDamageSaid = false; ///< Its stream's damage has gone to the game.

    SKRamp fade{.fFrom = 1.0f, .fTo = 1.0f};
    bool bPaused = false; ///< After its fade: frozen.
    bool bPausing = false;
    bool bStopping = false; ///< Ends when its fade reaches 0.

    float fLow[2] = {};              ///< Low-pass filter state.
    float fGain[2] = {-1.0f, -1.0f}; ///< Last block's gains; negative before the first.
    float fSendGain[AK_MAX_AUX_PER_OBJ] = {-1.0f, -1.0f, -1.0f};
    SKVoiceMemo memo;
};

struct SKBusState final : AK::IAkMixerInputContext {
    AkUniqueID uiID = 0;
    const SKBus* pDesc = nullptr; ///< Null for the master bus, or a bus of no loaded bank.
    SKBusState* pParent = nullptr;
    u32 uiDepth = 0;
    std::unique_ptr<SKReverb> reverb;
    AkBusCallbackFunc pfnCallback = nullptr;
    std::vector<float> mix; ///< The block, stereo interleaved.
    bool bActive = false;   ///< Something reached it in this block.

    [[nodiscard]] AkUniqueID GetBusID() const override { return uiID; }
};

enum SKCommandType_e : u8 {
    kSKCmd_Register,
    kSKCmd_Unregister,
    kSKCmd_UnregisterAll,
    kSKCmd_Position,
    kSKCmd_Listeners,
    kSKCmd_Occlusion,
    kSKCmd_Sends,
    kSKCmd_Post,
    kSKCmd_Action,
    kSKCmd_StopAll,
    kSKCmd_StopPlaying,
    kSKCmd_Parameter,
    kSKCmd_Switch,
    kSKCmd_State,
    kSKCmd_ListenerPosition,
    kSKCmd_ListenerSpatialization,
};

struct SKCommand {
    SKCommandType_e eType = kSKCmd_Register;
    AkGameObjectID uiObject = AK_INVALID_GAME_OBJECT;
    u32 uiA = 0; ///< Event, group, parameter, listener, mask or action, as the type needs.
    u32 uiB = 0; ///< Value or playing id.
    float fValue = 0.0f;
    AkTimeMs iMs = 0;
    AkCurveInterpolation eCurve = AkCurveInterpolation_Linear;
    AkSoundPosition position;
    AkListenerPosition listener;
    AkAuxSendValue sends[AK_MAX_AUX_PER_OBJ];
    float fOffsets[2] = {};
    bool bFlag = false;
    AkUInt32 uiFlags = 0; ///< A post's callback flags.
    AkCallbackFunc pfnCallback = nullptr;
    void* pCookie = nullptr;
};

/// A callback gathered during a block, made after the lock is let go.
struct SKPendingCallback {
    AkCallbackType eType = AK_EndOfEvent;
    AkCallbackFunc pfnCallback = nullptr;
    void* pCookie = nullptr;
    AkGameObjectID uiObject = AK_INVALID_GAME_OBJECT;
    AkPlayingID uiPlaying = 0;
    AkUniqueID uiEvent = 0;
    float fDuration = 0.0f;
    AkUniqueID uiMedia = 0;
    u32 uiMarker = 0;
    u32 uiMarkerFrame = 0;
    std::string label;
    bool bHasLabel = false;
};

struct SKKit {
    OSMutex mMutex;
    bool bMemory = false;
    bool bInited = false;
    bool bMusic = false;
    bool bStreamMgr = false;
    AkInitSettings settings;

    // Game side.
    std::vector<SKCommand> pending;   ///< Queued since the last `RenderAudio`.
    std::vector<SKCommand> published; ///< Handed to the mixer.
    std::unordered_map<AkGameObjectID, bool> registered;
    AkPlayingID uiNextPlayingID = 1;

    // Content.
    std::vector<std::unique_ptr<SKBank>> banks;
    std::vector<std::unique_ptr<SKBank>> retiredBanks;      ///< Their voices end in the next block.
    std::vector<std::unique_ptr<SKMediaFile>> retiredMedia; ///< Theirs, freed with them.
    struct EventOf {
        const SKEvent* pEvent = nullptr;
        const SKBank* pBank = nullptr;
    };
    std::unordered_map<AkUniqueID, EventOf> events;
    std::unordered_map<AkUniqueID, const SKBankMedia*> bankMedia;
    std::unordered_map<AkUniqueID, std::unique_ptr<SKMediaFile>> looseMedia;
    std::vector<std::unique_ptr<SKMediaFile>> releasedMedia;
    std::unordered_map<AkUniqueID, std::unique_ptr<SKMediaFile>> embeddedMedia;
    std::unordered_map<AkRtpcID, float> parameterDefaults;

    // Mixer side.
    std::unordered_map<AkGameObjectID, std::unique_ptr<SKGameObject>> objects;
    std::unordered_map<AkPlayingID, std::unique_ptr<SKPlaying>> playings;
    std::vector<std::unique_ptr<SKVoice>> voices;
    std::unordered_map<AkStateGroupID, AkStateID> states;
    std::unordered_map<AkRtpcID, SKRamp> globalParameters;
    SKListener listeners[AK_NUM_LISTENERS];
    std::map<AkUniqueID, std::unique_ptr<SKBusState>> buses; ///< 0 is the master bus.
    std::unordered_map<AkUniqueID, AkBusCallbackFunc> busCallbacks;
    float fVolumeThresholdDB = -96.0f;
    u32 uiRandom = 1;

    // Streaming.
    AK::StreamMgr::IAkFileLocationResolver* pResolver = nullptr;
    AK::StreamMgr::IAkIOHookDeferred* pDevice = nullptr;
    AkDeviceID uiDeviceID = AK_INVALID_DEVICE_ID;
    AkDeviceSettings device;
    u32 uiStreams = 0; ///< Streams open now.
    std::vector<std::unique_ptr<SKStream>> closingStreams;

    // Audio input.
    AkAudioInputPluginExecuteCallbackFunc pfnInputExecute = nullptr;
    AkAudioInputPluginGetFormatCallbackFunc pfnInputFormat = nullptr;
    AkAudioInputPluginGetGainCallbackFunc pfnInputGain = nullptr;

    // Time and output.
    OSThread* pMixer = nullptr;
    bool bStop = false;
    OSTime iStartTime = 0;
    u64 uiMixedFrames = 0; ///< Frames rendered since set-up.
    u64 uiMixerLooks = 0;  ///< Times the mixer has woken to see what is due, since set-up.
    OSTime iLastBlockTime = 0;
    SKOutput output;
    std::vector<SKPendingCallback> callbacks;
    std::vector<std::string> damage; ///< Lines on streams that are damaged, said after the block.
    std::vector<float> scratch;      ///< A voice's resampled block, for the mixing thread.
    /// Mixes through the plain loops alone, not the SSE2 ones, works out every voice's gains, ratio
    /// and filter every block, remembering none, and runs every reverb through every block, silent
    /// or not: the tests compare the two.
    bool bPlainLoops = false;
};

SKKit& SKGetKit();

/// Scoped hold of the kit's lock.
class SKLock {
public:
    SKLock() { OSLockMutex(&SKGetKit().mMutex); }
    ~SKLock() { OSUnlockMutex(&SKGetKit().mMutex); }
    SKLock(const SKLock&) = delete;
    SKLock& operator=(const SKLock&) = delete;
};

// Mixer (SKMixer.cpp).
bool SKStartMixer(SKKit& kit);
void SKStopMixer(SKKit& kit);
/// Renders frames now, on the calling thread; the mixer thread does this in its loop.
void SKRenderFrames(SKKit& kit, u32 uiFrames);
/// Rebuilds the buses from the loaded banks, keeping the state of those that stay.
void SKRebuildBuses(SKKit& kit);

// Voices (SKVoice.cpp).
void SKStartVoices(SKKit& kit, SKPlaying& playing, SKGameObject& object, const SKNode& node,
                   const SKBank& bank);
/// Mixes one voice's block into its bus and the object's sends.
void SKMixVoice(SKKit& kit, SKVoice& voice, u32 uiFrames);
[[nodiscard]] float SKParameterValue(const SKKit& kit, const SKGameObject& object, AkRtpcID uiID);
void SKReleaseMedia(SKKit& kit, SKMediaFile* pMedia);
/// What is wrong with the file of a streamed voice: "streamed sound <id>: <why>", or nothing.
[[nodiscard]] std::string SKStreamDamage(const SKVoice& voice);
