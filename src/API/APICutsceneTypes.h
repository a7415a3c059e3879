#pragma once

// The records that the logic and the engine exchange about cutscenes, and the messages that
// report on them. All are plain 32-bit words, with the sizes the module was built for.

#include "API/APIFlags.h"
#include "API/APIGameObjRecords.h"
#include "API/APIModelRecords.h"
#include "API/APIPhysicTypes.h"
#include "BaseUtils/Math/BXMatrix.h"

/// Names a prepared or playing cutscene: its slot in the upper 16 bits, the slot's generation in
/// the lower.
using CutsceneHandle = u32;
inline constexpr CutsceneHandle kCutsceneHandleInvalid = 0xFFFFFFFF;

enum CutsceneStructIds_e : u32 {
    kSId_CutscenePlayParams = 0xE6F60000,
    kSId_CutscenePlayPreparedParams = 0xE6F60001,
    kSId_CutsceneSkipParams = 0xE6F60002,
    kSId_CutscenePrepared_MsgData = 0xE6F60003,
    kSId_CutsceneEnd_MsgData = 0xE6F60004,
    kSId_CutsceneLoading_MsgData = 0xE6F60005,
    kSId_CutsceneObjectStart_MsgData = 0xE6F60006,
    kSId_CutsceneObjectStop_MsgData = 0xE6F60007,
    kSId_CutsceneStopParams = 0xE6F60008,
};

/// The numbers of the messages that the notify object of a cutscene receives.
enum CutsceneMessages_e : u32 {
    kMessage_CutsceneEnd = 22,           ///< CutsceneEnd_MsgData: it has stopped.
    kMessage_CutsceneWaitsForData = 57,  ///< CutsceneLoading_MsgData: its clock is held.
    kMessage_CutsceneDataArrived = 58,   ///< CutsceneLoading_MsgData: its clock runs again.
    kMessage_CutsceneAllDataLoaded = 80, ///< CutsceneLoading_MsgData.
    kMessage_CutsceneObjectStart = 116,  ///< CutSceneObjectStart_MsgData, which it may change.
    kMessage_CutsceneObjectStop = 117,   ///< CutSceneObjectStop_MsgData, which it may change.
    kMessage_CutscenePrepared = 130,     ///< CutscenePrepared_MsgData, which it may change.
    kMessage_CutsceneFreed = 147,        ///< CutsceneFreed_MsgData, posted: all is released.
};

struct CutsceneParams {
    CutsceneStructIds_e uiStructId;
    u32 uiSizeof;
};

inline constexpr u32 kCutsceneMaxSoundtracks = 4;

/// Bits of CutscenePlayParams::uiCutsceneFlags.
enum CutsceneFlags_e : u32 {
    kCutsceneFlag_None = 0,
    kCutsceneFlag_FollowSoundtracks = 0x1, ///< Its clock runs with the sound that has played.
};
API_FLAG_OPERATORS(CutsceneFlags_e)

struct CutscenePlayParams : CutsceneParams {
    ResourceHandle hResCutscene = kResourceHandleInvalid;
    CutsceneFlags_e uiCutsceneFlags = kCutsceneFlag_None;
    GameObjHandle hNotifyObj = kGameObjHandleInvalid; ///< Told of its progress.
    CutsceneSoundtrackParams pSoundtracks[kCutsceneMaxSoundtracks] = {};
    u32 uiSoundtracksCount = 0; ///< Beyond 4 counts as 4.
    // The engine sends its own numbers, whatever these say.
    u32 uiMsgCutscenePrepared = kMessage_CutscenePrepared;
    u32 uiMsgCutsceneEnd = kMessage_CutsceneEnd;
    u32 uiMsgCutsceneLoading = kMessage_CutsceneWaitsForData;
    u32 uiMsgCutsceneObjStart = kMessage_CutsceneObjectStart;
    u32 uiMsgCutsceneObjStop = kMessage_CutsceneObjectStop;

    CutscenePlayParams() : CutsceneParams{kSId_CutscenePlayParams, sizeof(CutscenePlayParams)} {}
};
static_assert(sizeof(CutscenePlayParams) == 92);

struct CutscenePlayPreparedParams : CutsceneParams {
    CutsceneHandle hCutsceneHandle = kCutsceneHandleInvalid;
    GameObjHandle hCameraObj = kGameObjHandleInvalid; ///< Not read.

    CutscenePlayPreparedParams()
        : CutsceneParams{kSId_CutscenePlayPreparedParams, sizeof(CutscenePlayPreparedParams)}
    {
    }
};
static_assert(sizeof(CutscenePlayPreparedParams) == 16);

struct CutsceneSkipParams : CutsceneParams {
    CutsceneHandle hCutsceneHandle = kCutsceneHandleInvalid;
    float fFadeDuration = 0.0f; ///< Seconds of cutscene time before it skips; 0 at once.

    CutsceneSkipParams() : CutsceneParams{kSId_CutsceneSkipParams, sizeof(CutsceneSkipParams)} {}
};
static_assert(sizeof(CutsceneSkipParams) == 16);

struct CutsceneStopParams : CutsceneParams {
    CutsceneHandle hCutsceneHandle = kCutsceneHandleInvalid;
    bool bStopAudio = false; ///< Else its streamed sound plays out first.

    CutsceneStopParams() : CutsceneParams{kSId_CutsceneStopParams, sizeof(CutsceneStopParams)} {}
};
static_assert(sizeof(CutsceneStopParams) == 16);

struct Cutscene_MsgData : CutsceneParams {
    ResourceHandle hCutsceneRes = kResourceHandleInvalid;
    CutsceneHandle hCutsceneHandle = kCutsceneHandleInvalid;
};

struct CutscenePrepared_MsgData : Cutscene_MsgData {
    bool bPlayNow = false; ///< The receiver may set it to have the cutscene start at once.
};
static_assert(sizeof(CutscenePrepared_MsgData) == 20);

struct CutsceneEnd_MsgData : Cutscene_MsgData {
    CutsceneFlags_e uiCutsceneFlags = kCutsceneFlag_None;
    CutsceneHandle hNextPreparedCutscene = kCutsceneHandleInvalid;
};
static_assert(sizeof(CutsceneEnd_MsgData) == 24);
using CutsceneFreed_MsgData = CutsceneEnd_MsgData;
using CutsceneLoading_MsgData = Cutscene_MsgData;
static_assert(sizeof(CutsceneLoading_MsgData) == 16);

struct CutSceneObject_MsgData : Cutscene_MsgData {
    GameObjHandle hObjectHandle = kGameObjHandleInvalid;
    float fCutsceneTime = 0.0f;
};

/// Bits of CutSceneObjectStart_MsgData::uiObjectStartFlags.
enum CutsceneObjStartFlags_e : u32 {
    kCutObjStart_LeaveParent = 0x1,
    kCutObjStart_AttachToCutsceneParent = 0x2,
    kCutObjStart_AnimDrivesRoot = 0x4,
    kCutObjStart_MoveIntoFirstFrame = 0x8, ///< Over fPositionInterpolationDuration.
    kCutObjStart_BlendIn = 0x10,           ///< Over fAnimationInterpolationDuration.
    kCutObjStart_SetTakenFlags = 0x20,
};

struct CutSceneObjectStart_MsgData : CutSceneObject_MsgData {
    CutsceneObjStartFlags_e uiObjectStartFlags = {};
    BUVector3 vStartPos = {};
    BXMatrix3 matStartOri = {};
    GameObjHandle hCutsceneParent = kGameObjHandleInvalid;
    BoneID uiCutsceneParentBoneIndex = kBoneIDNone;
    GODeactivableDistances deactivableDistances = {};
    PSActivationState_e uiPhysicActivationState = {};
    float fClipDistance = 0.0f; ///< 0 is no limit.
    float fPositionInterpolationDuration = 0.0f;
    float fAnimationInterpolationDuration = 0.0f;
};
static_assert(sizeof(CutSceneObjectStart_MsgData) == 108);

/// Bits of CutSceneObjectStop_MsgData::uiObjectStopFlags.
enum CutsceneObjStopFlags_e : u32 {
    kCutObjStop_LeaveParent = 0x1,
    kCutObjStop_BackToInGameParent = 0x2, ///< At its local transform from before.
    kCutObjStop_MoveToEnd = 0x8,          ///< Over fPositionInterpolationDuration.
    kCutObjStop_KeepTakenFlags = 0x20,
    kCutObjStop_WasStopping = 0x40, ///< Set by the engine.
    kCutObjStop_HoldLastFrame = 0x80,
};

struct CutSceneObjectStop_MsgData : CutSceneObject_MsgData {
    CutsceneObjStopFlags_e uiObjectStopFlags = {};
    BUVector3 vEndPos = {};
    BXMatrix3 matEndOri = {};
    BUVector3 vObjStartPos = {};
    BXMatrix3 matObjStartOri = {};
    GameObjHandle hInGameParent = kGameObjHandleInvalid;
    BoneID uiInGameParentBoneIndex = kBoneIDNone;
    GODeactivableDistances deactivableDistances = {};
    PSActivationState_e uiPhysicActivationState = {};
    float fClipDistance = 0.0f; ///< 0 is no limit.
    float fPositionInterpolationDuration = 0.0f;
    float fAnimationInterpolationDuration = 0.0f;
};
static_assert(sizeof(CutSceneObjectStop_MsgData) == 156);
