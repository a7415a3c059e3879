#pragma once

#include "Platform/Types.h"

/// The kinds of a field that travels between consoles.
enum CompressibleFieldType : u8 {
    kCompressibleField_Bool = 0,
    kCompressibleField_Int32 = 1,
    kCompressibleField_UInt32 = 2,
    kCompressibleField_Int64 = 3,
    kCompressibleField_UInt64 = 4,
    kCompressibleField_RangedInt32 = 5,
    kCompressibleField_RangedUInt32 = 6,
    kCompressibleField_Float32 = 7,
    kCompressibleField_RangedFloat32 = 8,
    kCompressibleField_Vector2 = 9,
    kCompressibleField_RangedVector2 = 10,
    kCompressibleField_Vector3 = 11,
    kCompressibleField_RangedVector3 = 12,
    kCompressibleField_String = 13,
    kCompressibleField_Binary = 14,
    kCompressibleField_Orientation = 15,
    kCompressibleField_RangedOrientation = 16,
    kCompressibleField_Date = 17,
    kCompressibleField_Duration = 18,
    kCompressibleField_Heading = 19,
    kCompressibleField_WideString = 20,
    kCompressibleField_Count
};

struct CompressibleFieldRangedInt32Desc {
    s32 iMin;
    s32 iMax;
};
struct CompressibleFieldRangedUInt32Desc {
    u32 uiMin;
    u32 uiMax;
};
struct CompressibleFieldRangedFloatDesc {
    float fMin;
    float fMax;
    float fPrecision;
};
struct CompressibleFieldStringDesc {
    u32 uiLength; ///< capacity in characters, the NUL included
};
struct CompressibleFieldBinaryDesc {
    u32 uiSize; ///< bytes
};
struct CompressibleFieldRangedOrientationDesc {
    float fScaleMin;
    float fScaleMax;
    float fScalePrecision;
    float fYawPitchRollPrecision;
};

/// How one field of a block is sent: its kind and the parameters that kind reads.
struct CompressibleFieldDesc {
    CompressibleFieldType uiType;
    u8 uiPad[3];
    union {
        CompressibleFieldRangedInt32Desc rangedInt32Desc;
        CompressibleFieldRangedUInt32Desc rangedUInt32Desc;
        CompressibleFieldRangedFloatDesc rangedFloatDesc;
        CompressibleFieldStringDesc stringDesc;
        CompressibleFieldBinaryDesc binaryDesc;
        CompressibleFieldRangedOrientationDesc rangedOrientationDesc;
        u8 auiParams[16];
    };
};
static_assert(sizeof(CompressibleFieldDesc) == 20);

/// A date field in a block: kind 17.
struct CompressibleFieldDate {
    u16 uiYear;
    u8 uiMonth;
    u8 uiDay;
    u8 uiUnused; ///< not sent: the receiver keeps its own
    u8 uiHour;
    u8 uiMinute;
    u8 uiSecond;
};
static_assert(sizeof(CompressibleFieldDate) == 8);

/// A duration field in a block: kind 18.
struct CompressibleFieldDuration {
    u16 uiHours;
    u8 uiMinutes;
    u8 uiSeconds;
};
static_assert(sizeof(CompressibleFieldDuration) == 4);

/// How far a network request has come. Shared by every network machine.
enum NWTaskStatus_e : u32 {
    kNWTaskStatus_Ready = 0,
    kNWTaskStatus_Pending = 1,
    kNWTaskStatus_Done = 2,
    kNWTaskStatus_Failed = 3,
    kNWTaskStatus_Cancelled = 4,
};

/// Who raised a network error. The engine raises only its own group.
enum NWErrorGroup_e : u32 {
    kNWErrorGroup_Tarrow = 0,
    kNWErrorGroup_AC = 1,
    kNWErrorGroup_UDS = 2,
    kNWErrorGroup_None = 3,
};

/// Messages of online play, sent to the logic's session manager object.
enum NWMessageIds_e : u32 {
    kMessage_NetLostConnection = 44,          ///< Payload: NetLostConnectionError_MsgData.
    kMessage_NetAdvertiseSessionRequest = 46, ///< Payload: NetAdvertiseSessionRequest_MsgData.
    kMessage_NetMatchMakingTaskNotification =
        47,                                    ///< Payload: NetMatchMakingTaskNotification_MsgData.
    kMessage_NetMatchMakingQOSResults = 48,    ///< Payload: NetMatchMakingQOSResults_MsgData.
    kMessage_NetMatchMakingGroupLost = 49,     ///< No payload: the group host is gone.
    kMessage_NetMatchMakingSessionInvite = 50, ///< No payload.
    kMessage_NetMatchMakingCommitmentRequest =
        94, ///< Payload: NetMatchMaking_CommitmentRequest_MsgData.
    kMessage_NetMatchMakingHandshakeAccepted = 97, ///< No payload.
    kMessage_PublisherStorageFileDownloaded = 215, ///< Payload: PublisherStorageFileData.
};

/// Messages of a game session, sent to the logic's session manager object, except 36 and 38,
/// which go to its replica manager.
enum NWSessionMessageIds_e : u32 {
    kMessage_NetReplicasCreated = 36,   ///< Payload: NetReplicaCreate_MsgData.
    kMessage_NetConnectedToPeers = 37,  ///< Payload: u32, 1 when joined through matchmaking.
    kMessage_NetReplicasDestroyed = 38, ///< Payload: NetReplicaDestroy_MsgData.
    kMessage_NetBecameHost = 39,        ///< No payload.
    kMessage_NetStoppedBeingHost = 40,  ///< No payload.
    kMessage_NetNetworkData = 41,       ///< Payload: NWNetworkData.
    kMessage_NetSessionEnded = 42,      ///< No payload.
    kMessage_NetSessionReady = 54,      ///< No payload.
    kMessage_NetSessionNotReady = 55,   ///< No payload.
    kMessage_NetJoinRefused = 93,       ///< No payload.
    kMessage_NetGameInfoChanged = 96,   ///< No payload.
    kMessage_NetJoinAccepted = 98,      ///< No payload.
};

/// The network is going down; `bFatalError` is true in the message, false when polled.
struct NetLostConnectionError_MsgData {
    NWErrorGroup_e uiErrorGroup;
    u32 uiErrorCode;
    s32 iErrorDetail;
    bool bFatalError;
};

/// The logic fills it in before the message returns.
struct NetAdvertiseSessionRequest_MsgData {
    char szMatchMakingSessionName[32];
    u32 uiMatchMakingMaxPlayers;
    u32 uiGameType;
};

/// The tasks of matchmaking, which the logic queues and hears the end of.
enum NWMatchmakingTask_e : u32 {
    kNWMatchmakingTask_Idle = 0,
    kNWMatchmakingTask_AdvertiseSession = 1,
    kNWMatchmakingTask_FindSessionsByGameType = 2,
    kNWMatchmakingTask_ConnectToFoundSession = 3,
    kNWMatchmakingTask_ListenForIncoming = 4,
    kNWMatchmakingTask_WaitForSessionCreation = 5,
    kNWMatchmakingTask_QOSProbeSessions = 6,
    kNWMatchmakingTask_ConnectToGroup = 7,
    kNWMatchmakingTask_DisconnectFromGroup = 8,
    kNWMatchmakingTask_SendHandshakeToGroupHost = 9,
    kNWMatchmakingTask_InviteGroupMembersToSession = 10,
    kNWMatchmakingTask_RemoveAdvertisedSession = 11,
    kNWMatchmakingTask_StopMatchMaking = 12,
    kNWMatchmakingTask_RemoveGroupConnection = 13,
    kNWMatchmakingTask_SendCommitmentRequests = 14,
    kNWMatchmakingTask_WaitForCommitment = 15,
    kNWMatchmakingTask_SendHandshakeAck = 16,
    kNWMatchmakingTask_AcceptCommitment = 17,
    kNWMatchmakingTask_UpdateSessionInfo = 18,
};

struct NetMatchMakingTaskNotification_MsgData {
    NWMatchmakingTask_e currentTask;
    NWTaskStatus_e taskStatus;
    u32 postTaskCustomData;
};
static_assert(sizeof(NetMatchMakingTaskNotification_MsgData) == 12);

/// The result of probing one found session.
struct NWMMQOSResult {
    u32 uiNbPlayers;
    float fLatency; ///< seconds
    bool bSuccess;
    bool bGameStarted;
};

struct NetMatchMakingQOSResults_MsgData {
    u32 uiNbResults;
    const NWMMQOSResult* pResults; ///< valid during the message
};

struct NetMatchMaking_CommitmentRequest_MsgData {
    u32 uiNumberOfPlayers;
    u16 uiCommitmentRequestIndex;
    bool bRefused;
};

struct PublisherStorageFileData {
    u32 uiDataSize;
    const void* pData; ///< valid during the message
};
