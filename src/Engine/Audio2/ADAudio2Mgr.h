#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Audio2/AD2Listener.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Audio2/ADWwiseFileReader.h"

struct APIAudio2Parameters;
struct GetObjParams;
class ADAudioInput;
class GOGameObj;
class GOZone;

enum ADAudio2MgrFlags_e : u32 {
    kADMgrFlag_HasListener = 0x1,
    kADMgrFlag_ListenersMoved = 0x2,
    kADMgrFlag_ListenerRemoved = 0x4,
    kADMgrFlag_ListenersChanged = 0x8, ///< Closest listeners and spatialisation to redo.
    kADMgrFlag_SpeakersActive = 0x10,
    kADMgrFlag_ReverbsDisabled = 0x10000,
    kADMgrFlag_ReverbStateChanged = 0x20000,
};
API_FLAG_OPERATORS(ADAudio2MgrFlags_e)

/// A kit action on the sounds of an event.
enum ADWwiseAction_e : u32 {
    kADAction_Stop = 0,
    kADAction_Pause = 1,
    kADAction_Resume = 2,
    kADAction_Break = 3,
};

struct ADMarkerMessage {
    GameObjHandle hGameObject;
    AudioRawMarker_MsgData sMsg;
};

/// A registered reverb zone, and the next zone that sends to the same bus.
struct ADReverbZoneRef {
    GOZone* pZone;
    struct ADWwiseReverbRef* pWwiseRef;
    ADReverbZoneRef* pNext;
};

/// A reverb bus in use, released ten seconds after its last user.
struct ADWwiseReverbRef {
    static constexpr u32 kFree = 0xFFFFFFFF;
    u32 uiWwiseReverbActiveCRC = kFree;
    u32 uiRefCount = 0;
    float fEngineTimeLastUsed = 0.0f; ///< Engine seconds when the count fell to 0.
    float fVolumes[4] = {};
    ADReverbZoneRef* pZoneList = nullptr;
};

/// Asks the kit once a second how far each emitter can be heard.
class ADGetRadiusThread : public BUThread {
public:
    struct GameObjDst {
        AudioObjectHandle id;
        float fRadius;
    };

    u32 MainThreadEntryFn() override;
    /// Takes over the list that the thread made last, leaving it empty.
    BUArray<GameObjDst> TakeList();

private:
    BUArray<GameObjDst> mObjList;
    BUCriticalSection mCSObjList;
};

/// The audio manager: sets up the sound kit, owns the emitters and the handles of what they play,
/// the four listeners, the reverb zones and buses, and the queue of audio calls from the logic.
/// Owned by the engine root. Its frame runs on the main thread; the kit's threads call back into
/// it, and logic threads queue calls. Distances are in world units, times in seconds.
class ADAudio2Mgr {
public:
    static constexpr u32 kMaxAudioObjects = 288;
    static constexpr u32 kMaxAudioHandles = 160;
    static constexpr u32 kNbListeners = 4;
    static constexpr u32 kMaxReverbZones = 16;
    static constexpr u32 kMaxReverbBuses = 12;
    static constexpr u32 kMaxFullUpdatesPerFrame = 25;
    static constexpr u32 kNbSpeakers = 8;
    static constexpr float kReverbBusLifetime = 10.0f;

    ADAudio2Mgr();
    ADAudio2Mgr(const ADAudio2Mgr&) = delete;
    ADAudio2Mgr& operator=(const ADAudio2Mgr&) = delete;
    ~ADAudio2Mgr();

    // Life, on the main thread.

    /// Allocates the first arrays of the pools of the sound classes ahead of use. Called once, by
    /// the resource manager's constructor, before any sound resource can load.
    static void StaticInitPools();
    /// False if the kit cannot be set up, which ends the start-up. A second call does nothing.
    [[nodiscard]] bool Init();
    void InitWwiseDebugCommunications() {}
    void Update(float fDeltaT);
    void KillAllSounds();
    /// While any emitter is alive.
    [[nodiscard]] bool HaveSounds() const { return !mAudioObjectsList.IsEmpty(); }
    void UpdateEndingProcess();
    void Terminate();

    // Emitters and handles.

    ADAudioObject* CreateAudioObjectForGameObjOwner(GOGameObj* pOwner, BoneID uiBone, bool b3D,
                                                    bool bFollowOwner);
    /// With `bCreate` the caller is about to post an event on it, which it counts as pending.
    ADAudioObject* GetAudioObjectForGameObjOwner(GOGameObj* pOwner, bool bCreate, BoneID uiBone,
                                                 bool b3D, bool bFollowOwner, bool bForceNew);
    [[nodiscard]] GameObjHandle GetGameObjOwnerForAudioHandle(AudioHandle hHandle) const;
    [[nodiscard]] AudioHandle
    GetFirstAudioHandleForGameObjOwner(GameObjHandle hOwner, GetObjParams* pParams, BoneID uiBone);
    [[nodiscard]] float GetMaxDistance(AudioObjectHandle hObject) const;
    /// kAudioHandleInvalid if there is no such event, no handle left or the emitter is killed.
    AudioHandle GetNewAudioHandle(ADAudioObject* pObject, ResourceHandle hEvent, float fMaxDistance,
                                  GameObjHandle hNotify, ADAudioInput* pInput = nullptr);
    AudioHandle GetNewAudioHandle(AudioObjectHandle hObject, ResourceHandle hEvent,
                                  float fMaxDistance, GameObjHandle hNotify,
                                  ADAudioInput* pInput = nullptr);
    void RemoveAudioHandle(AudioHandle hHandle);
    [[nodiscard]] BUHandle<ADAudioHandle, kMaxAudioHandles>& GetAudioHandles()
    {
        return mAudioHandles;
    }
    [[nodiscard]] ADAudioHandle* GetHandle(AudioHandle hHandle) const
    {
        return mAudioHandles.GetObj(hHandle);
    }
    [[nodiscard]] ADAudioObject* GetObject(AudioObjectHandle hObject) const
    {
        return mAudioObjects.GetObj(hObject);
    }
    [[nodiscard]] ADAudioHandle* FindHandleByPlayingId(u32 uiPlayingId) const
    {
        return mAudioHandleByPlayId.Get(uiPlayingId);
    }
    void AddToPlayIdTable(ADAudioHandle* pHandle) { mAudioHandleByPlayId.Insert(pHandle); }
    void RemoveFromPlayIdTable(ADAudioHandle* pHandle) { mAudioHandleByPlayId.Remove(pHandle); }
    void PostWwiseEvent(AudioHandle hHandle, AudioObjectHandle hObject, u32 uiEventId,
                        RZAudioEventFlags_e uiEventFlags, ADTriggerFlags_e uiAPIFlags);
    void StopHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve);
    void PauseHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve);
    void UnPauseHandle(AudioHandle hHandle, float fFade, ADAPICurveInterpolation eCurve);

    /// For the emitters, under the object lock. kAudioObjectHandleInvalid when the table is full.
    AudioObjectHandle AddAudioObject(ADAudioObject* pObject);
    void RemoveAudioObject(ADAudioObject* pObject);
    [[nodiscard]] BUCriticalSection& GetObjectsLock() { return mAudioObjectsCriticalSection; }
    [[nodiscard]] const BUDoubleList<ADAudioObject>& GetAudioObjects() const
    {
        return mAudioObjectsList;
    }

    // Listeners. Indices of 4 or more are ignored.

    void SetListener(u32 uiIndex, GameObjHandle hObj);
    void SetListenerMirrored(u32 uiIndex, bool bMirrored);
    [[nodiscard]] bool GetListenerMirrored(u32 uiIndex) const;
    void SetListener3DAttenuation(u32 uiIndex, float fDecibels);
    [[nodiscard]] float GetListener3DAttenuation(u32 uiIndex) const;
    void SetWwiseListenerPos(u32 uiIndex, const BUVector3& vPos, const BUVector3& vAt,
                             const BUVector3& vUp);
    /// False, writing nothing, without a listener.
    bool GetDistanceFromClosestListener(const BUVector3& vPos, u32& uiListener, float& fDistanceSqr,
                                        BUVector3& vListenerPos) const;
    bool Calculate3DPositionning(float fMaxDistance, const BUVector3& vSoundPos,
                                 float fWallFadeNodeDistance, u32& uiClosestListener,
                                 ADVisibleNodes& nodes, BUVector3& vInterpolatedPos,
                                 float& fPathVolume, float& fWallsVolume, float& fPathObsRatio,
                                 AD3DPosCalcFlags_e& uiPosCalcFlags) const;
    [[nodiscard]] const AD2Listener& GetListener(u32 uiIndex) const { return mListeners[uiIndex]; }
    [[nodiscard]] AD2Listener* GetListeners() { return mListeners; }
    void Set2DListenerIndex(u32 uiIndex);
    [[nodiscard]] u32 Get2DListenerIndex() const { return mui2DListenerIndex; }

    // Reverbs.

    bool RegisterReverbZone(GOZone* pZone);
    void UnregisterReverbZone(GOZone* pZone);
    bool ActivateReverb(u32 uiBusCRC);
    void DeActivateReverb(u32 uiBusCRC);
    void SetReverbActive(bool bActive);
    void GetZonesReverbFromPos2(const BUVector3& vPos, GOZone** ppOut, u32 uiCount) const;
    void UpdateReverbPanningWithListeners() {}
    void UpdateReverbPanningWithListeners(ADWwiseReverbRef&) {}
    void ForceResetVisibleNodesForAllAudioObjects();
    [[nodiscard]] const ADWwiseReverbRef* FindReverbBus(u32 uiBusCRC) const;
    /// The kit's bus callback: the gains of a bus in 5.1.
    void ApplyReverbVolumes(u32 uiBusCRC, u32 uiSpeakerMask, float* pfGains, u32 uiNbOutputs) const;

    // Remote-controller speakers.

    void GetRefGamepadSpeaker(u32 uiSpeaker);
    void ReleaseRefGamepadSpeaker(u32 uiSpeaker);
    void ActivateGamepadSpeaker(u32) {}
    void DeactivateGamepadSpeaker(u32) {}

    // Kit wrappers. Times in milliseconds.

    void SetWwiseRTPCValue(AudioObjectHandle hObject, u32 uiRTPC, float fValue, long lMs,
                           u32 uiCurve);
    void SetWwiseSwitch(AudioObjectHandle hObject, u32 uiGroup, u32 uiValue);
    void SetWwiseState(u32 uiGroup, u32 uiValue);
    void ExecuteWwiseActionOnEvent(u32 uiEventId, u32 uiAction, AudioObjectHandle hObject, int iMs,
                                   u32 uiCurve, u32 uiPlayingId);
    void StopAllWwiseSounds(AudioObjectHandle hObject);
    [[nodiscard]] static u32 GetWwiseCurveType(ADAPICurveInterpolation eCurve);
    void ProcessAudio();
    void UpdateIO();
    void ProcessStreaming();

    // Streaming.

    void SetMaxConcurrentStreams(u32 uiCount);
    void KillAndWaitStreamingSounds();
    void CancelAllStreamingFromIndirectStreamCRC(u32 uiStreamCRC);
    void EnterStreamingDeviceCritical() { mStreamingDeviceCritical.Enter(); }
    void LeaveStreamingDeviceCritical() { mStreamingDeviceCritical.Leave(); }
    [[nodiscard]] u32 GetMaxConcurrentStreams() const { return muiNbMaxConcurrentStreams; }
    [[nodiscard]] ADWwiseFileReader& GetFileReader() { return mAudioFileReader; }

    // Markers.

    /// Any thread.
    void EnqueueMarkerEvent(const ADMarkerMessage& message);
    void PostQueuedMarkerEvents();

    // Kit callbacks, on the kit's thread. A null handle is one that has gone.

    void AkCallbackDuration(ADAudioObject* pObject, ADAudioHandle* pHandle, float fSeconds);
    void AkCallbackMarker(ADAudioObject* pObject, ADAudioHandle* pHandle, const char* pszLabel);

    // The queue of calls.

    /// Any thread. The queue owns the record from now on.
    void SubmitAPICall(APIAudio2Parameters* pCall);
    void ProcessAPICalls();
    void HandleAPIActionOnEvent(u32 uiAction, AudioObjectHandle hObject, AudioHandle hHandle,
                                float fFade, ADAPICurveInterpolation eCurve);

    [[nodiscard]] u32 GetFlags() const { return muiFlags; }
    [[nodiscard]] bool IsInited() const { return mbInited; }

    ADAudio2MgrFlags_e muiFlags{};

    // Written by the sound banks.
    u32 muiGlobalDopplerCRC = 0xFFFFFFFF;
    float mfGlobalReverbFactor = 1.0f;
    float mfGlobalDopplerDistanceThreshold = 1.0f;
    u32 muiGlobalDopplerUpdateFrequency = 4;
    float mfGlobalMaxDistanceFactor = 1.0f;

private:
    bool InitWwise();
    bool InitStreamingDevice(u32 uiNbStreams);
    void UpdateObjectsMaxDistances();
    void UpdateObjects(float fDeltaT);
    void Update3DObjects(float fDeltaT);
    void PostUpdateObjects();
    void UpdateReverbState();
    void UpdateSpeakers();
    void UpdateListenerSpatialization();
    void ReleaseReverbBus(ADWwiseReverbRef& bus);
    void LinkZoneToBus(ADReverbZoneRef& zone, ADWwiseReverbRef& bus);
    void UnlinkZone(ADReverbZoneRef& zone);
    [[nodiscard]] ADWwiseReverbRef* FindActiveReverb(u32 uiBusCRC);
    [[nodiscard]] GOGameObj* ResolveReceiver(GameObjHandle hObj) const;

    void HandlePendingAPICall(APIAudio2Parameters& call);
    void HandleAPITriggerEvent(APIAudio2Parameters& call);
    void HandleAPISetPos(APIAudio2Parameters& call);

    ADWwiseFileReader mAudioFileReader;
    APIAudio2Parameters* mpPendingAPICalls = nullptr;
    APIAudio2Parameters* mpLastPendingAPICall = nullptr;
    BUCriticalSection mAPICriticalSection;
    ADGetRadiusThread mGetRadiusThread;
    BUHandle<ADAudioObject, kMaxAudioObjects> mAudioObjects;
    BUHandle<ADAudioHandle, kMaxAudioHandles> mAudioHandles;
    BUHash<ADAudioHandle> mAudioHandleByPlayId{67};
    BUDoubleList<ADAudioObject> mAudioObjectsList;
    BUCriticalSection mAudioObjectsCriticalSection;
    u32 mui2DListenerIndex = 0;
    AD2Listener mListeners[kNbListeners];
    BUArray<ADAudioObject*> m3DOcclusionToUpdate{24, 8, true};
    ADReverbZoneRef mLstZoneReverb[kMaxReverbZones] = {};
    ADWwiseReverbRef mLstReverbActive[kMaxReverbBuses];
    bool mbInited = false;
    int miGamepadSpeaker[kNbSpeakers] = {};
    int miGamepadSpeakerActiveMask = 0;
    int miGamepadSpeakerPrevActiveMask = 0;
    u32 muiNbMaxConcurrentStreams = 0;
    BUCriticalSection mStreamingDeviceCritical;
    BUArray<ADMarkerMessage> mAudioMarkerQueue{8, 8, true};
    BUCriticalSection mAudioMarkerQueueCriticalSection;
};

inline ADAudio2Mgr* gpAudio2MgrPtr = nullptr;
