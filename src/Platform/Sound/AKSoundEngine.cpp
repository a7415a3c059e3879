#include "Platform/Sound/AKSoundEngine.h"

#include "Platform/Sound/AKStreamMgr.h"

#include <cstdlib>
#include <utility>

// The kit's calls, before its mixer lands: every call that would play something is refused.

namespace AK {

[[gnu::weak]] void* AllocHook(std::size_t uiSize)
{
    return std::aligned_alloc(16, (uiSize + 15) & ~std::size_t{15});
}
[[gnu::weak]] void FreeHook(void* pMemory)
{
    std::free(pMemory);
}
[[gnu::weak]] void* AllocMEM2Hook(std::size_t uiSize)
{
    return AllocHook(uiSize);
}
[[gnu::weak]] void FreeMEM2Hook(void* pMemory)
{
    FreeHook(pMemory);
}

namespace MemoryMgr {
AKRESULT Init(AkMemSettings*)
{
    return AK_Fail;
}
void Term() {}
bool IsInitialized()
{
    return false;
}
} // namespace MemoryMgr

namespace SoundEngine {
void GetDefaultInitSettings(AkInitSettings& settings)
{
    settings = {};
}
void GetDefaultPlatformInitSettings(AkPlatformInitSettings& settings)
{
    settings = {};
}
AKRESULT Init(AkInitSettings*, AkPlatformInitSettings*)
{
    return AK_Fail;
}
bool IsInitialized()
{
    return false;
}
void Term() {}
AKRESULT RegisterPlugin(AkPluginType, AkUInt32, AkUInt32, AkCreatePluginCallback,
                        AkCreateParamCallback)
{
    return AK_Fail;
}
AKRESULT RenderAudio()
{
    return AK_Fail;
}
AKRESULT LoadBank(const void*, AkUInt32, AkBankID& outBankID)
{
    outBankID = AK_INVALID_UNIQUE_ID;
    return AK_Fail;
}
AKRESULT UnloadBank(AkBankID, const void*)
{
    return AK_Fail;
}
AKRESULT GEWwiseLoadSingleMedia(AkUInt32, AkBankID, AkUniqueID, void*, AkUInt32, bool, bool, bool)
{
    return AK_Fail;
}
AKRESULT GEWwiseReleaseSingleMedia(AkUniqueID)
{
    return AK_Fail;
}
const char* GetLastError()
{
    return "the sound kit is not built yet";
}
AKRESULT RegisterGameObj(AkGameObjectID, AkUInt32)
{
    return AK_Fail;
}
AKRESULT UnregisterGameObj(AkGameObjectID)
{
    return AK_Fail;
}
AKRESULT UnregisterAllGameObj()
{
    return AK_Fail;
}
AKRESULT SetPosition(AkGameObjectID, const AkSoundPosition&)
{
    return AK_Fail;
}
AKRESULT SetActiveListeners(AkGameObjectID, AkUInt32)
{
    return AK_Fail;
}
AKRESULT SetObjectObstructionAndOcclusion(AkGameObjectID, AkUInt32, AkReal32, AkReal32)
{
    return AK_Fail;
}
AKRESULT SetGameObjectAuxSendValues(AkGameObjectID, const AkAuxSendValue*, AkUInt32)
{
    return AK_Fail;
}
AkPlayingID PostEvent(AkUniqueID, AkGameObjectID, AkUInt32, AkCallbackFunc, void*, AkUInt32,
                      AkExternalSourceInfo*, AkPlayingID)
{
    return AK_INVALID_PLAYING_ID;
}
AKRESULT ExecuteActionOnEvent(AkUniqueID, AkActionOnEventType, AkGameObjectID, AkTimeMs,
                              AkCurveInterpolation, AkPlayingID)
{
    return AK_Fail;
}
void StopAll(AkGameObjectID) {}
void StopPlayingID(AkPlayingID, AkTimeMs, AkCurveInterpolation) {}
AKRESULT GetSourcePlayPosition(AkPlayingID, AkTimeMs* pPosition, bool)
{
    *pPosition = 0;
    return AK_Fail;
}
AKRESULT SetRTPCValue(AkRtpcID, AkRtpcValue, AkGameObjectID, AkTimeMs, AkCurveInterpolation, bool)
{
    return AK_Fail;
}
AKRESULT SetSwitch(AkSwitchGroupID, AkSwitchStateID, AkGameObjectID)
{
    return AK_Fail;
}
AKRESULT SetState(AkStateGroupID, AkStateID)
{
    return AK_Fail;
}
AKRESULT SetVolumeThreshold(AkReal32)
{
    return AK_Fail;
}
AKRESULT SetListenerPosition(const AkListenerPosition&, AkUInt32)
{
    return AK_Fail;
}
AKRESULT SetListenerSpatialization(AkUInt32, bool, AkChannelConfig, AK::SpeakerVolumes::VectorPtr)
{
    return AK_Fail;
}
AKRESULT RegisterBusVolumeCallback(AkUniqueID, AkBusCallbackFunc)
{
    return AK_Fail;
}

namespace Query {
void AkRadiusList::Term()
{
    std::free(mpItems);
    mpItems = nullptr;
    muiLength = muiCapacity = 0;
}
bool AkRadiusList::AddLast(const GameObjDst& item)
{
    if (muiLength == muiCapacity) {
        const AkUInt32 uiCapacity = muiCapacity == 0 ? 16 : muiCapacity * 2;
        void* pGrown = std::realloc(mpItems, uiCapacity * sizeof(GameObjDst));
        if (pGrown == nullptr)
            return false;
        mpItems = static_cast<GameObjDst*>(pGrown);
        muiCapacity = uiCapacity;
    }
    mpItems[muiLength++] = item;
    return true;
}
void AkRadiusList::Swap(AkRadiusList& other) noexcept
{
    std::swap(mpItems, other.mpItems);
    std::swap(muiLength, other.muiLength);
    std::swap(muiCapacity, other.muiCapacity);
}
AKRESULT GetMaxRadius(AkRadiusList& list)
{
    list.RemoveAll();
    return AK_NotInitialized;
}
} // namespace Query

namespace Wii {
AKRESULT ActivateRemoteSpeakers()
{
    return AK_Fail;
}
AKRESULT DeactivateRemoteSpeakers(bool)
{
    return AK_Fail;
}
AKRESULT SetActiveControllers(AkGameObjectID, AkUInt32)
{
    return AK_Fail;
}
} // namespace Wii
} // namespace SoundEngine

namespace MusicEngine {
void GetDefaultInitSettings(AkMusicSettings& settings)
{
    settings = {};
}
AKRESULT Init(AkMusicSettings*)
{
    return AK_Fail;
}
void Term() {}
} // namespace MusicEngine

IAkStreamMgr* IAkStreamMgr::Get()
{
    return nullptr;
}

namespace StreamMgr {
void GetDefaultSettings(AkStreamMgrSettings& settings)
{
    settings = {};
}
void GetDefaultDeviceSettings(AkDeviceSettings& settings)
{
    settings = {};
}
void SetFileLocationResolver(IAkFileLocationResolver*) {}
AkDeviceID CreateDevice(const AkDeviceSettings&, IAkLowLevelIOHook*)
{
    return AK_INVALID_DEVICE_ID;
}
AKRESULT DestroyDevice(AkDeviceID)
{
    return AK_Fail;
}
IAkStreamMgr* Create(const AkStreamMgrSettings&)
{
    return nullptr;
}
} // namespace StreamMgr

} // namespace AK

void SetAudioInputCallbacks(AkAudioInputPluginExecuteCallbackFunc,
                            AkAudioInputPluginGetFormatCallbackFunc,
                            AkAudioInputPluginGetGainCallbackFunc)
{
}
