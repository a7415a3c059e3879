#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"

class ADAudioHandle;
class ADAudioObject;
class GOGameObj;
class GOZone;

enum RZAudioEventFlags_e : u32;

enum ADAudioObjectFlags_e : u16 {
    kADObjFlag_Registered = 0x1,    ///< Known to the kit.
    kADObjFlag_StopRequested = 0x2, ///< Runs when the last pending event is posted.
    kADObjFlag_PosChanged = 0x4,    ///< Since the last full update.
    kADObjFlag_OriChanged = 0x8,
    kADObjFlag_ListenersMoved = 0x10, ///< Since the last full update.
    kADObjFlag_MaxDistanceKnown = 0x20,
    kADObjFlag_KeepAlive = 0x40,     ///< One more frame: a radius has come.
    kADObjFlag_NoPath = 0x80,        ///< No audible path: a virtual position is in use.
    kADObjFlag_NoPathBefore = 0x100, ///< The value of kADObjFlag_NoPath a frame ago.
    kADObjFlag_Killed = 0x200,       ///< Destroyed by the next object update.
    kADObjFlag_3D = 0x400,
    kADObjFlag_HasSwitches = 0x800,  ///< Idleness does not kill it.
    kADObjFlag_FollowOwner = 0x2000, ///< Its owner writes its position each frame.
};
API_FLAG_OPERATORS(ADAudioObjectFlags_e)

/// A kit position: where, and which way it faces.
struct AkSoundPositionRecord {
    BUVector3 position{0.0f};
    BUVector3 orientation{0.0f};
};

/// One send of an emitter to a reverb bus.
struct ADObjectReverbInfos {
    GameObjHandle hZone = kGameObjHandleInvalid;
    struct {
        u32 auxBusID = 0xFFFFFFFF;
        float fControlValue = 1.0f;
    } reverb;
};

struct OcclusionObstructionInfos {
    float fLastOcclusionSet = 0.0f;
    float fLastObstructionSet = 0.0f;
    float fTargetOcclusion = 0.0f;
    float fTargetObstruction = 0.0f;
};

struct ADOcclusionCalcInfos {
    float mfCurrentTranslation = 0.0f; ///< Of the emitter since the threshold position.
    float mfDistanceToClosestListener = 0.0f;
    float mfLastDistanceToClosestListener = 0.0f;
    float fPathAmplitude = 1.0f;
    float fWallsAmplitude = 1.0f;
    BUVector3 mListenerThresholdPosition{0.0f};
    BUVector3 mThresholdPosition{0.0f};
    ADVisibleNodes mVisibleNodes;
    u32 muiClosestListener = 0xFFFFFFFF;
};

/// The link from a game object to one of its emitters, kept in the object's component chain.
struct ADAudioObjectByBone {
    BU_POOLED(ADAudioObjectByBone, 4, 128, 32, kMemoryHeap_Main);

    BoneID uiBoneIndex;
    ADAudioObject* pAudioObj;
    ADAudioObjectByBone* pNext;
};

struct ADAudioHandleList {
    ADAudioHandle* mpHead = nullptr;
    ADAudioHandle* mpTail = nullptr;
};

/// A sound emitter: one game object of the kit, with its place, speed, occlusion, reverb sends and
/// the handles that it plays. Owned by the audio manager, and bound to a game object and one of its
/// bones or free. Main thread, except the two kit callbacks. Positions are in world units.
class ADAudioObject : public BUDoubleListNode<ADAudioObject> {
public:
    BU_POOLED(ADAudioObject, 16, 128, 64, kMemoryHeap_Main);
    static constexpr float kUnknownMaxDistance = 1e18f;
    static constexpr float kIdleLifetime = 2.0f; ///< Seconds.
    static constexpr BoneID kNoBone = kBoneIDNone;
    static constexpr u32 kNbReverbSends = 3;

    /// Under the manager's object lock. With the manager's table full the emitter is born killed:
    /// no handle, no owner, no sound, freed by the next object update.
    ADAudioObject(GOGameObj* pOwner, BoneID uiBone, bool b3D, bool bFollowOwner);
    explicit ADAudioObject(bool b3D);
    ADAudioObject(const ADAudioObject&) = delete;
    ADAudioObject& operator=(const ADAudioObject&) = delete;
    ~ADAudioObject();

    /// Lets go of the owner; destroyed by the next object update. The kit keeps it until then.
    void Kill();
    void Register();
    void Unregister(bool bFromKit);
    void ResetStructs();
    /// The emitter was put where it is rather than moved there: no velocity comes of it.
    void ResetVelocityOrigin();
    void ResetHasSwitches() { muiFlags &= ~kADObjFlag_HasSwitches; }
    void SetGameObjOwner(GOGameObj* pOwner, ADAudioObjectByBone* pEntry);
    [[nodiscard]] AudioObjectHandle GetHandle() const { return mHandle; }
    [[nodiscard]] bool Is3D() const { return muiFlags & kADObjFlag_3D; }
    [[nodiscard]] bool IsFollowOwner() const { return muiFlags & kADObjFlag_FollowOwner; }
    [[nodiscard]] bool HasFlag(u16 uiFlags) const { return muiFlags & uiFlags; }
    [[nodiscard]] bool IsIdle() const;

    // Each frame, from the manager.
    void Update(float fDeltaT);
    [[nodiscard]] bool Update3DSounds(float fDeltaT);
    void UpdateSortFactor();
    void UpdatePosAndOcclusion(float fDeltaT);
    void UpdatePosNoOcclusion(float fDeltaT);
    void UpdateOrientation();
    void UpdateObstruction(float fDeltaT);
    void UpdateReverb();
    void UpdateReverb2D();
    void UpdateReverb3D();
    void UpdateReverbToWwise(GOZone* const* ppZones, const BUVector3& vPos);
    void ForceResetVisibleNodes();

    // Events.
    void PostWwiseEvent(u32 uiEventId, ADAudioHandle* pHandle, RZAudioEventFlags_e uiEventFlags,
                        ADTriggerFlags_e uiAPIFlags);
    void AddAudioHandle(ADAudioHandle* pHandle);
    void RemoveAudioHandle(ADAudioHandle* pHandle);
    void DeleteAudioHandleAndSendEndMessage(ADAudioHandle* pHandle);
    void StopAll();
    void CancelPendingEvents();
    void ExecuteActionOnAllEvent(u32 uiAction, int iMs, u32 uiCurve);
    void AddPendingEvent();
    /// Returns how many are still pending.
    int RemovePendingEvent();
    /// A pending event was posted or dropped: a stop asked for meanwhile runs once none is left.
    void EndPendingEvent();

    // From the kit's thread; a null handle is ignored.
    void CallbackEndOfEvent(ADAudioHandle* pHandle);
    void CallbackMarker(ADAudioHandle* pHandle, const char* pszLabel);

    /// The phoneme state of the last voice line, and the handle of the sound that set it. Once
    /// the line's extra header is unloaded (its stream closed), the state has no morph stream.
    [[nodiscard]] CMPhonemeMorphData* GetPhonemeMorph(AudioHandle& hOut);

    /// The smallest squared distance in the ground plane from the point to the zone's outline.
    [[nodiscard]] static float NearestSqrDistFromAudioZone(const GOZone* pZone,
                                                           const BUVector3& vPos);

    AudioObjectHandle mHandle = kAudioObjectHandleInvalid;
    ADAudioObjectFlags_e muiFlags{};
    AD3DPosCalcFlags_e mui3DPosCalcFlags{};
    GameObjHandle mhGameObjOwner = kGameObjHandleInvalid;
    GOGameObj* mpGameObjOwner = nullptr;
    BoneID muiBoneIndex = kNoBone;
    BUVector3 mLastRealPosition{0.0f};
    BUVector3 mPosition{0.0f};
    BUVector3 mOrientation{0.0f};
    BUVector3 mVelocity{0.0f}; ///< Units per second.
    /// Seconds since `mLastRealPosition` was taken: a velocity spans all of them, not one frame.
    float mfTimeSinceLastRealPosition = 0.0f;
    AkSoundPositionRecord mLastPositionSent;
    ADObjectReverbInfos mReverbs[kNbReverbSends];
    OcclusionObstructionInfos mOcclusionObstructionInfos;
    AudioHandle mhLastAudioHandleMarkerCallback = kAudioHandleInvalid;
    CMPhonemeMorphData mCurrentPhoneme{};
    PhonemeHandle mhCurrentPhonemes = kPhonemeHandleInvalid; ///< The slot it was copied from.
    ADOcclusionCalcInfos mOcclusionInfo;
    float mfAccTimeSinceLast3dUpdate = 0.0f;
    float mfSortFactor = 0.0f;
    float mfMaxDistance = kUnknownMaxDistance;
    int miNbPendingEventsToTrigger = 0; ///< Changed with interrupts masked.
    ADAudioHandleList mAudioHandlesList;
    u32 muiAPIFlags = 0;
    u32 muiDopplerUpdateCount = 0;
    float mfInactiveTimeLeft = kIdleLifetime;
    ADAudioObjectByBone* mpAudioObjByBone = nullptr;

private:
    void Construct(bool b3D, bool bFollowOwner);
    void UpdateVelocity(float fDeltaT);
    void RecalculateDoppler();
    void SetDoppler(float fFactor);
    void UpdateSoundPosToWwise(const BUVector3& vPos, bool bOrientationOnly);
    void ReleaseReverbSend(u32 uiSend);
    void NotifyAnimHandlerOfVOAnimation(ADAudioHandle* pHandle, u32 uiAnimCRC);
    [[nodiscard]] GOGameObj* ResolveNotified(GameObjHandle hNotify) const;
};
