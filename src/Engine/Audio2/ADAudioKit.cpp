/*
 * Wraps the Wwise sound engine in free functions that take engine types, and routes its callbacks
 * to the audio manager and the audio inputs. Init brings the layers up in order of dependency:
 * memory, streaming, sound engine, music engine, plug-ins. Term takes them down from the other
 * end. Between the two, most calls pass straight through, with vectors, curves and handles
 * converted on the way. Emitter and sound handles travel through the kit as object id and cookie,
 * and the event callback looks them up again when they come back.
 */
#include "Engine/Audio2/ADAudioKit.h"

#include "BaseUtils/BUMemory.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioInput.h"
#include "Engine/Audio2/ADWwiseFileReader.h"
#include "Platform/OS/SCSettings.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Platform/Sound/AKStreamMgr.h"

#include <algorithm>

namespace {

AkVector ToAk(const BUVector3& v)
{
    return {v.x, v.y, v.z};
}

// A plain cast without a range check, so callers must pass the numeric values of the kit's own
// curve enum.
AkCurveInterpolation ToCurve(u32 uiCurve)
{
    return static_cast<AkCurveInterpolation>(uiCurve);
}

/// Every event callback of the kit: its object id is an emitter's handle, its cookie the handle of
/// the sound. An object that has gone is ignored; a handle that has gone is passed as null.
void OnEventCallback(AkCallbackType eType, AkCallbackInfo* pInfo)
{
    ADAudioObject* pObject = gpAudio2MgrPtr->GetObject(pInfo->gameObjID);
    if (!pObject)
        return;
    // The cookie carries the handle's value, not an address; this reverses the cast made in
    // PostEvent.
    const auto hHandle = static_cast<AudioHandle>(reinterpret_cast<uintptr_t>(pInfo->pCookie));
    ADAudioHandle* pHandle = gpAudio2MgrPtr->GetHandle(hHandle);
    switch (eType) {
    case AK_EndOfEvent: pObject->CallbackEndOfEvent(pHandle); break;
    case AK_Duration:
        // The kit reports milliseconds while handles count in seconds: 2500 ms is passed on as
        // 2.5.
        gpAudio2MgrPtr->AkCallbackDuration(
            pObject, pHandle, static_cast<AkDurationCallbackInfo*>(pInfo)->fDuration / 1000.0f);
        break;
    case AK_Marker:
        gpAudio2MgrPtr->AkCallbackMarker(pObject, pHandle,
                                         static_cast<AkMarkerCallbackInfo*>(pInfo)->strLabel);
        break;
    case AK_MusicSyncUserCue:
        // User cues of the music engine take the same route as markers in a sound, with the cue's
        // name as the label.
        gpAudio2MgrPtr->AkCallbackMarker(
            pObject, pHandle, static_cast<AkMusicSyncCallbackInfo*>(pInfo)->pszUserCueName);
        break;
    default: break;
    }
}

void OnBusVolume(AkSpeakerVolumeMatrixCallbackInfo* pInfo)
{
    // Only a 5.1 output with a bus context goes further; otherwise the volumes stay as the kit
    // computed them.
    if (pInfo->outputConfig.uChannelMask != AK_SPEAKER_SETUP_5POINT1 || !pInfo->pContext)
        return;
    gpAudio2MgrPtr->ApplyReverbVolumes(pInfo->pContext->GetBusID(),
                                       pInfo->outputConfig.uChannelMask, pInfo->pVolumes,
                                       pInfo->outputConfig.uNumChannels);
}

void OnInputExecute(AkPlayingID playingID, AkAudioBuffer* pBuffer)
{
    // The channel pointers refer to the kit's own memory, so samples are written in place. The
    // frame count and the state are copies and have to be written back after the call.
    ADAudioInputBuffer buffer{
        {static_cast<s16*>(pBuffer->GetChannel(0)), static_cast<s16*>(pBuffer->GetChannel(1))},
        pBuffer->NumChannels(),
        pBuffer->MaxFrames(),
        pBuffer->uValidFrames,
        static_cast<ADAudioInputState_e>(pBuffer->eState)};
    ADAudioInput::AkAudioInputPluginExecuteCallback(playingID, buffer);
    pBuffer->uValidFrames = buffer.uValidFrames;
    // The state is cast in both directions, so ADAudioInputState_e must keep the same numbers as
    // the kit's result codes.
    pBuffer->eState = static_cast<AKRESULT>(buffer.eState);
}

void OnInputFormat(AkPlayingID playingID, AkAudioFormat& format)
{
    // Starts with the default format, so an id without an input is described to the kit as 48000
    // Hz stereo.
    ADAudioInputFormat input;
    ADAudioInput::AkAudioInputPluginGetFormatCallback(playingID, input);
    AkChannelConfig config;
    config.SetStandard(input.uiNbChannels == 1 ? AK_SPEAKER_SETUP_MONO : AK_SPEAKER_SETUP_STEREO);
    // The fourth argument is the size of one frame across all channels: 2 bytes per 16-bit sample
    // gives 2 for mono and 4 for stereo.
    format.SetAll(input.uiSampleRate, config, 16, 2 * input.uiNbChannels, AK_INT,
                  AK_NONINTERLEAVED);
}

AkReal32 OnInputGain(AkPlayingID playingID)
{
    return ADAudioInput::AkAudioInputPluginGetGainCallback(playingID);
}

} // namespace

namespace ADKit {

// Stops with false at the first layer that does not start. A plug-in that fails to register does
// not make it fail.
bool Init(ADWwiseFileReader& reader, u32 uiNbStreams)
{
    AkMemSettings memSettings;
    memSettings.uMaxNumPools = 64;
    // The memory manager comes first because the other layers allocate from it.
    if (AK::MemoryMgr::Init(&memSettings) != AK_Success)
        return false;
    AkStreamMgrSettings streamSettings;
    AK::StreamMgr::GetDefaultSettings(streamSettings);
    // A null result from Create is accepted if a stream manager already exists.
    if (!AK::StreamMgr::Create(streamSettings) && !AK::IAkStreamMgr::Get())
        return false;
    if (!InitStreamingDevice(reader, uiNbStreams))
        return false;

    AkInitSettings initSettings;
    AkPlatformInitSettings platformSettings;
    // The defaults fill the whole structures, so the overrides have to come after these calls or
    // they would be lost.
    AK::SoundEngine::GetDefaultInitSettings(initSettings);
    AK::SoundEngine::GetDefaultPlatformInitSettings(platformSettings);
    initSettings.uDefaultPoolSize = 1887436;
    platformSettings.uLEngineDefaultPoolSize = 0x80000;
    // Mono shares the stereo output mode, and a sound mode not listed here keeps the platform's
    // default.
    switch (SCGetSoundMode()) {
    case kSCSoundMode_Mono:
    case kSCSoundMode_Stereo: platformSettings.eOutputMode = AkSoundOutputMode_Stereo; break;
    case kSCSoundMode_Surround: platformSettings.eOutputMode = AkSoundOutputMode_Surround; break;
    default: break;
    }
    // 1 MiB for the commands that API calls queue up until the next RenderAudio.
    initSettings.uCommandQueueSize = 0x100000;
    // The remote controllers of this host are always ready, so there is nothing to wait for.
    if (AK::SoundEngine::Init(&initSettings, &platformSettings) != AK_Success)
        return false;
    // The music engine is built on the sound engine, so it starts after it and is shut down before
    // it in Term.
    AkMusicSettings musicSettings;
    AK::MusicEngine::GetDefaultInitSettings(musicSettings);
    if (AK::MusicEngine::Init(&musicSettings) != AK_Success)
        return false;

    (void)AK::SoundEngine::RegisterPlugin(AkPluginTypeEffect, AKCOMPANYID_BUILTIN,
                                          AKPLUGINID_ROOMVERB);
    (void)AK::SoundEngine::RegisterPlugin(AkPluginTypeEffect, AKCOMPANYID_BUILTIN,
                                          AKPLUGINID_REVERB);
    // The result matters here because the callbacks are installed only once the input source is
    // registered.
    if (AK::SoundEngine::RegisterPlugin(AkPluginTypeSource, AKCOMPANYID_BUILTIN,
                                        AKPLUGINID_AUDIOINPUT) == AK_Success)
        SetAudioInputCallbacks(OnInputExecute, OnInputFormat, OnInputGain);
    (void)AK::SoundEngine::RegisterPlugin(AkPluginTypeSource, AKCOMPANYID_BUILTIN,
                                          AKPLUGINID_SILENCE);
    return true;
}

bool InitStreamingDevice(ADWwiseFileReader& reader, u32 uiNbStreams)
{
    constexpr AkUInt32 kStreamBufferSize = 0x18000;
    // Stays in force until the function returns, so it covers the device setup in reader.Init.
    const BUScopedHeap heap(kMemoryHeap_Custom);
    AkDeviceSettings settings;
    AK::StreamMgr::GetDefaultDeviceSettings(settings);
    settings.uSchedulerTypeFlags = AK_SCHEDULER_DEFERRED_LINED_UP;
    settings.uGranularity = ADWwiseFileReader::kGranularity;
    // Raises the alignment to at least 16 but never lowers it: a default of 4 becomes 16, and one
    // of 32 stays.
    settings.uIOMemoryAlignment = std::max<AkUInt32>(settings.uIOMemoryAlignment, 16);
    // Each stream gets 96 KiB, so 8 streams make a pool of 768 KiB.
    settings.uIOMemorySize = uiNbStreams * kStreamBufferSize;
    return reader.Init(settings, false) == AK_Success;
}

void Term(ADWwiseFileReader& reader)
{
    // Pending transfers are cancelled before anything is torn down, so that none is left to
    // complete into buffers that are gone.
    reader.CancelAllPendingIO(true);
    AK::MusicEngine::Term();
    AK::SoundEngine::Term();
    (void)reader.Term();
    if (AK::IAkStreamMgr* pStreamMgr = AK::IAkStreamMgr::Get())
        pStreamMgr->Destroy();
    // Last, since the layers above return their memory to it while they shut down.
    AK::MemoryMgr::Term();
}

void RenderAudio()
{
    // Calls such as PostEvent and SetRTPCValue are only queued; the kit acts on them once this
    // runs, normally once a frame.
    AK::SoundEngine::RenderAudio();
}

void RegisterGameObj(AudioObjectHandle hObject)
{
    // The mask has one bit per listener, so a new object is heard by listener 0 alone until
    // SetActiveListeners changes that.
    AK::SoundEngine::RegisterGameObj(hObject, 0x1);
}

void UnregisterGameObj(AudioObjectHandle hObject)
{
    AK::SoundEngine::UnregisterGameObj(hObject);
}

void SetPosition(AudioObjectHandle hObject, const BUVector3& vPos, const BUVector3& vOri)
{
    AK::SoundEngine::SetPosition(hObject, {ToAk(vPos), ToAk(vOri)});
}

void SetActiveListeners(AudioObjectHandle hObject, u32 uiMask)
{
    AK::SoundEngine::SetActiveListeners(hObject, uiMask);
}

void SetObstructionAndOcclusion(AudioObjectHandle hObject, u32 uiListener, float fObstruction,
                                float fOcclusion)
{
    AK::SoundEngine::SetObjectObstructionAndOcclusion(hObject, uiListener, fObstruction,
                                                      fOcclusion);
}

void SetAuxSends(AudioObjectHandle hObject, const AuxSend* pSends, u32 uiCount)
{
    AkAuxSendValue sends[AK_MAX_AUX_PER_OBJ];
    for (u32 i = 0; i < uiCount && i < AK_MAX_AUX_PER_OBJ; ++i)
        sends[i] = {pSends[i].auxBusID, pSends[i].fControlValue};
    AK::SoundEngine::SetGameObjectAuxSendValues(hObject, sends, uiCount);
}

void SetActiveControllers(AudioObjectHandle hObject, u32 uiMask)
{
    AK::SoundEngine::Wii::SetActiveControllers(hObject, uiMask);
}

// The flags select which cases of OnEventCallback arrive: without AK_EndOfEvent, for instance, the
// end is not reported. The handle goes along by value as the cookie, so a late callback can still
// be looked up after the sound has gone. The result is the playing id, or 0 if the kit did not
// accept the event.
u32 PostEvent(u32 uiEventId, AudioObjectHandle hObject, u32 uiCallbackFlags, AudioHandle hCookie)
{
    return AK::SoundEngine::PostEvent(uiEventId, hObject, uiCallbackFlags, OnEventCallback,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(hCookie)), 0,
                                      nullptr, 0);
}

// The action is cast unchecked, so it must be a value of the kit's own enum.
void ExecuteActionOnEvent(u32 uiEventId, u32 uiAction, AudioObjectHandle hObject, int iMs,
                          u32 uiCurve, u32 uiPlayingId)
{
    AK::SoundEngine::ExecuteActionOnEvent(uiEventId, static_cast<AkActionOnEventType>(uiAction),
                                          hObject, iMs, ToCurve(uiCurve), uiPlayingId);
}

void StopAll(AudioObjectHandle hObject)
{
    AK::SoundEngine::StopAll(hObject);
}

void StopPlayingID(u32 uiPlayingId, int iMs, u32 uiCurve)
{
    AK::SoundEngine::StopPlayingID(uiPlayingId, iMs, ToCurve(uiCurve));
}

// Writes fMs only on success, so the caller's value survives a failure. With bExtrapolate the kit
// adds an estimate of the time since its last update, which can run ahead of what has been played.
bool GetSourcePlayPosition(u32 uiPlayingId, float& fMs, bool bExtrapolate)
{
    AkTimeMs iMs = 0;
    if (AK::SoundEngine::GetSourcePlayPosition(uiPlayingId, &iMs, bExtrapolate) != AK_Success)
        return false;
    fMs = static_cast<float>(iMs);
    return true;
}

// Appends to the list without clearing it, so entries from an earlier call stay. A failed query
// leaves it unchanged.
bool GetMaxRadius(BUArray<ObjectRadius>& list)
{
    AK::SoundEngine::Query::AkRadiusList radii;
    if (AK::SoundEngine::Query::GetMaxRadius(radii) != AK_Success)
        return false;
    for (const AK::SoundEngine::Query::GameObjDst& entry : radii)
        list.Append({entry.m_gameObjID, entry.m_dst});
    return true;
}

void SetRTPCValue(u32 uiRTPC, float fValue, AudioObjectHandle hObject, int iMs, u32 uiCurve)
{
    // The final false leaves the kit's own smoothing of the parameter switched on.
    AK::SoundEngine::SetRTPCValue(uiRTPC, fValue, hObject, iMs, ToCurve(uiCurve), false);
}

void SetSwitch(u32 uiGroup, u32 uiValue, AudioObjectHandle hObject)
{
    AK::SoundEngine::SetSwitch(uiGroup, uiValue, hObject);
}

void SetState(u32 uiGroup, u32 uiValue)
{
    AK::SoundEngine::SetState(uiGroup, uiValue);
}

void SetVolumeThreshold(float fDecibels)
{
    AK::SoundEngine::SetVolumeThreshold(fDecibels);
}

void SetListenerPosition(u32 uiIndex, const BUVector3& vPos, const BUVector3& vFront,
                         const BUVector3& vTop, const BUVector3& vSide)
{
    // The kit's structure wants front and top before the position, unlike the parameters here. All
    // four have the same type, so a swapped pair would still compile.
    AK::SoundEngine::SetListenerPosition({ToAk(vFront), ToAk(vTop), ToAk(vPos), ToAk(vSide)},
                                         uiIndex);
}

void SetListenerSpatialization(u32 uiIndex, const float* pfVolumes)
{
    AkChannelConfig config;
    config.SetStandard(AK_SPEAKER_SETUP_7POINT1);
    // A 7.1 layout has 8 channels, so pfVolumes must point to 8 values. The cast is needed because
    // the kit's parameter is not const.
    AK::SoundEngine::SetListenerSpatialization(uiIndex, true, config,
                                               const_cast<float*>(pfVolumes));
}

void RegisterBusVolumeCallback(u32 uiBusId, bool bRegister)
{
    // Passing a null callback is how the kit unregisters one.
    AK::SoundEngine::RegisterBusVolumeCallback(uiBusId, bRegister ? OnBusVolume : nullptr);
}

void ActivateRemoteSpeakers()
{
    AK::SoundEngine::Wii::ActivateRemoteSpeakers();
}

void DeactivateRemoteSpeakers()
{
    AK::SoundEngine::Wii::DeactivateRemoteSpeakers(true);
}

void LoadBank(const void* pData, u32 uiSize, u32 uiBankId)
{
    // The kit takes the id by reference, so it gets a local copy and the caller's value cannot
    // change.
    AkBankID bankId = uiBankId;
    (void)AK::SoundEngine::LoadBank(pData, uiSize, bankId);
}

void UnloadBank(u32 uiBankId, const void* pData)
{
    AK::SoundEngine::UnloadBank(uiBankId, pData);
}

u32 LoadSingleMedia(u32 uiCodec, u32 uiBankCRC, u32 uiMediaCRC, u8* pData, u32 uiSize,
                    bool bPrefetch, bool bLowFrequency)
{
    return AK::SoundEngine::GEWwiseLoadSingleMedia(uiCodec, uiBankCRC, uiMediaCRC, pData, uiSize,
                                                   false, bPrefetch, bLowFrequency);
}

void ReleaseSingleMedia(u32 uiMediaCRC)
{
    AK::SoundEngine::GEWwiseReleaseSingleMedia(uiMediaCRC);
}

} // namespace ADKit

// The kit hands back media blocks that the engine lent it through these; they come from the
// Custom heap.
namespace AK {

void* AllocHook(std::size_t uiSize)
{
    // Pairs with FreeHook: a block from here must go back through BUFree.
    return BUAlloc(uiSize, 16, kMemoryHeap_Custom);
}

void FreeHook(void* pMemory)
{
    BUFree(pMemory);
}

void* AllocMEM2Hook(std::size_t uiSize)
{
    // Both MEM2 hooks forward to the plain pair, so all blocks share one heap and one alignment.
    return AllocHook(uiSize);
}

void FreeMEM2Hook(void* pMemory)
{
    FreeHook(pMemory);
}

} // namespace AK
