/*
 * Routes the logic's network calls to the parts of the network manager: connection, matchmaking,
 * the peer-to-peer front, discovery and the event system. Short accessors reach these parts
 * through gpNetworkMgrPtr, which must be set before they are used. A host goes through
 * CreateGameInfo, SessionHost and DiscoveryStartAdvertising; a guest picks a game by index and
 * calls SessionJoin. Session calls ask the front for its session each time, because there may be
 * none. The second group of methods passes analytics events on to the event system piece by piece.
 */
#include "Engine/GameLogic/common/GLAPINetwork.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Network/NWNetworkMgr.h"

#include <cstring>

GL_DEFINE_API(APINetwork);

namespace {

NWNetworkMgr& Net()
{
    return *gpNetworkMgrPtr;
}

NWConnectionStateMachineBC& Connection()
{
    return gpNetworkMgrPtr->mConnectionStateMachine;
}

NWMatchMakingStateMachineBC& MatchMaking()
{
    return gpNetworkMgrPtr->mMatchMakingStateMachine;
}

NWPeerToPeer& Front()
{
    return gpNetworkMgrPtr->mPeerToPeer;
}

NWDiscoveryMgrImp& Discovery()
{
    return gpNetworkMgrPtr->mDiscoveryManager;
}

// Tests the mode in force, not the one requested. After SetConnectivityMode, SessionJoin and
// DiscoveryGetGameCount keep following the old mode until miCurrentMode changes.
bool IsAdHoc()
{
    return Net().miCurrentMode == kNWConnectivityMode_AdHoc;
}

} // namespace

void GLAPINetwork::StartNetwork(bool bOnline)
{
    // The plain start is StartNetworkEx with the simulated lag switched off and its four numbers
    // at zero.
    Net().StartNetwork(bOnline, false, 0.0f, 0.0f, 0.0f, 0.0f);
}

void GLAPINetwork::StartNetworkEx(bool bOnline, bool bFakeLag, float fLagMin, float fLagMax,
                                  float fLagAvg, float fDropPercent)
{
    Net().StartNetwork(bOnline, bFakeLag, fLagMin, fLagMax, fLagAvg, fDropPercent);
}

void GLAPINetwork::StopNetwork()
{
    Net().Stop();
}

void GLAPINetwork::SetGameInfoDesc(const CompressibleFieldDesc* pFields, u32 uiCount)
{
    Net().SetGameInfoDesc(pFields, uiCount);
}

NWTaskStatus_e GLAPINetwork::StartTimeStampRequest()
{
    // Only starts the request; the time itself is collected through GetTimeStampRequestStatus.
    return Net().StartTimeStampRequest();
}

NWTaskStatus_e GLAPINetwork::GetTimeStampRequestStatus(u32* puiUtcSeconds)
{
    return Net().GetTimeStampRequestStatus(puiUtcSeconds);
}

NWTaskStatus_e GLAPINetwork::StartBandwidthTest()
{
    // Started through the class, while the measured rates are read from the manager instance by
    // GetBandwidthTestStatus.
    return NWNetworkMgrBC::StartBandwidthTest();
}

NWTaskStatus_e GLAPINetwork::GetBandwidthTestStatus(float* pfUp, float* pfDown)
{
    return Net().GetBandwidthTestStatus(pfUp, pfDown);
}

void GLAPINetwork::PublisherStorageDownloadFile(const char* szFileName)
{
    // Returns nothing, so progress and failure have to be read from PublisherStorageGetStatus.
    Net().PublisherStorageDownloadFile(szFileName);
}

NWTaskStatus_e GLAPINetwork::PublisherStorageGetStatus()
{
    return Net().PublisherStorageGetStatus();
}

void GLAPINetwork::ProbeHostQoS() {}

const char* GLAPINetwork::GetLocalPrivateAddress()
{
    // The text belongs to the manager: the caller must not free it, and should copy it if it has
    // to be kept.
    return Net().mszLocalPrivateAddress;
}

const char* GLAPINetwork::GetLocalPublicAddress()
{
    return Net().mszLocalPublicAddress;
}

void GLAPINetwork::SetConnectivityMode(u32 uiMode)
{
    // Any value other than ad hoc is taken as online, so no third mode can be stored. This is a
    // request only: GetConnectivityMode reads miCurrentMode and may still return the former mode
    // right after this call.
    Net().miDesiredMode = uiMode == kNWConnectivityMode_AdHoc ? kNWConnectivityMode_AdHoc
                                                              : kNWConnectivityMode_Online;
}

u32 GLAPINetwork::GetConnectivityMode()
{
    return Net().miCurrentMode;
}

void GLAPINetwork::SetGLNetworkVersion(u16 uiVersion)
{
    Net().SetGLNetworkVersion(uiVersion);
}

u16 GLAPINetwork::GetGLNetworkVersion()
{
    return Net().muiGLNetworkVersion;
}

void GLAPINetwork::SetPlayerInfoReplicaClass(u32 uiClass)
{
    Net().muiPlayerInfoReplicaClass = uiClass;
}

u32 GLAPINetwork::GetPlayerInfoReplicaClass()
{
    return Net().muiPlayerInfoReplicaClass;
}

u32 GLAPINetwork::GetNetworkStatus()
{
    return Net().GetNetworkStatus();
}

void GLAPINetwork::GetConnectionStateMachineTaskUpdate(u32* puiTask, NWTaskStatus_e* peStatus)
{
    // Each output is optional, so a caller can ask for the task alone or the status alone.
    if (puiTask)
        *puiTask = Connection().mTask;
    if (peStatus)
        *peStatus = Connection().mTaskStatus;
}

u64 GLAPINetwork::GetOnlineUserId()
{
    return Connection().muiOnlineUserId;
}

u64 GLAPINetwork::GetConnectionId()
{
    return Connection().muiConnectionId;
}

u64 GLAPINetwork::GetConsoleId()
{
    return Connection().muiConsoleId;
}

void GLAPINetwork::SetAuthServerAddress(const char* szHostName, u16 uiPort)
{
    Connection().SetAuthAddress(szHostName, uiPort);
}

void GLAPINetwork::SetLobbyServerAddress(const char* szHostName, u16 uiPort)
{
    Connection().SetLSGAddress(szHostName, uiPort);
}

void GLAPINetwork::SetTitleId(u32 uiTitleId)
{
    Connection().muiKestrawinTitleID = uiTitleId;
}

void GLAPINetwork::SetLobbyUpdateFreq(u32 uiFrames)
{
    Connection().SetLobbyUpdateFreq(uiFrames);
}

bool GLAPINetwork::GetLastError(NetLostConnectionError_MsgData* pOut)
{
    return Connection().GetPendingNetworkErrorCode(pOut);
}

NWTaskStatus_e GLAPINetwork::MatchMakingStartTask(NWMatchmakingTask_e uiTask)
{
    return MatchMaking().StartTask(uiTask);
}

NWTaskStatus_e GLAPINetwork::MatchMakingStartTaskEx(NWMatchmakingTask_e uiTask, u32 uiParameter)
{
    return MatchMaking().StartTask(uiTask, uiParameter);
}

NWTaskStatus_e GLAPINetwork::MatchMakingJoinGroup(u32 uiIndex)
{
    // The group's index travels as the task's parameter, so this equals MatchMakingStartTaskEx
    // with the connect task.
    return MatchMaking().StartTask(kNWMatchmakingTask_ConnectToGroup, uiIndex);
}

void GLAPINetwork::MatchMakingCancelTask(NWMatchmakingTask_e uiTask)
{
    MatchMaking().CancelTask(uiTask);
}

void GLAPINetwork::MatchMakingSetMaxNbGroups(u32 uiCount)
{
    MatchMaking().SetMaxNbGroups(uiCount);
}

bool GLAPINetwork::MatchMakingGetGroupInfo(u32 uiIndex, u32* puiGameType, u32* puiMaxPlayers,
                                           u32* puiPlayers, char* szName32)
{
    // An index without a group gives false and leaves the outputs untouched.
    const NWMatchMakingInfo* pInfo = MatchMaking().GetMatchMakingGroupInfo(uiIndex);
    if (!pInfo)
        return false;
    if (puiGameType)
        *puiGameType = pInfo->m_gameType;
    if (puiMaxPlayers)
        *puiMaxPlayers = pInfo->m_maxPlayers;
    if (puiPlayers)
        *puiPlayers = pInfo->m_numPlayers;
    // Copies the full kMaxNameLength + 1 bytes, terminator included, however short the name is.
    // The caller's buffer must therefore have room for all of them.
    if (szName32)
        std::memcpy(szName32, pInfo->mszMemberSessionName, NWMatchMakingInfo::kMaxNameLength + 1);
    return true;
}

void GLAPINetwork::MatchMakingSetSessionStarted(bool bStarted)
{
    // Set on the session that matchmaking advertises, not on the peer-to-peer session. Whether the
    // session has started and whether the game has started are kept apart.
    MatchMaking().mAdvertisedMMSession.SetSessionStarted(bStarted);
}

void GLAPINetwork::MatchMakingSetGameStarted(bool bStarted)
{
    MatchMaking().mAdvertisedMMSession.SetGameStarted(bStarted);
}

void GLAPINetwork::MatchMakingUpdateQOSData()
{
    MatchMaking().UpdateQOSDataChanges();
}

u32 GLAPINetwork::MatchMakingGetPlayerCountAdvertisedGroup()
{
    // Counts the players of the advertised session; for a group that was found,
    // MatchMakingGetGroupInfo gives the count.
    return MatchMaking().mAdvertisedMMSession.m_numPlayers;
}

bool GLAPINetwork::SessionHost()
{
    // The game must have been made by CreateGameInfo before; without it there is nothing to host
    // and the call fails. The local reference keeps the game alive while the front connects.
    const zrReference<NWGameInfo> hosted = Discovery().GetHostCreatedGameInfo();
    if (!hosted)
        return false;
    // Opened before connecting, so that joins are already allowed when the session comes up. This
    // overrides an earlier SessionSetCanAcceptJoins(false); to keep a session closed, call that
    // after hosting.
    Front().mbCanAcceptJoins = true;
    return Front().Connect(hosted);
}

bool GLAPINetwork::SessionJoin(u32 uiIndex)
{
    // The index refers to a different list in each mode: discovered games in ad hoc mode,
    // matchmaking results otherwise. DiscoveryGetGameCount switches in the same way, so its count
    // fits the index expected here as long as the mode has not changed in between.
    if (IsAdHoc()) {
        const zrReference<NWGameInfo> game = Discovery().GetGameInfo(uiIndex);
        // An index without a game gives false, and no connection is tried.
        return game && Front().ConnectAdHoc(game);
    }
    NWMatchMakingInfo* pInfo = MatchMaking().GetMatchMakingGroupInfo(uiIndex);
    return pInfo && Front().ConnectToMatchMakingResult(pInfo);
}

void GLAPINetwork::SessionLeave()
{
    Front().LeaveSession();
}

bool GLAPINetwork::SessionIsNotConnected()
{
    // The answer is the front's readiness to quit, which makes this the call to poll after
    // SessionLeave.
    return Front().IsSessionReadyToQuit();
}

void GLAPINetwork::SessionSetCanAcceptJoins(bool bCan)
{
    Front().mbCanAcceptJoins = bCan;
}

void GLAPINetwork::SessionSetManager(GameObjHandle hObj, GetObjParams* pParams)
{
    Front().SetLogicSessionManager(hObj, pParams);
}

void GLAPINetwork::SessionSend(const SendParams* pParams)
{
    // Without a session or parameters the message is dropped, and the caller is not told.
    // SessionIsReady can be asked beforehand.
    if (NWSession* pSession = Front().GetSession(); pSession && pParams) {
        // The field count is passed on in eight bits, so it must not exceed 255. The last argument
        // is the inverse of the unreliable flag: with uiFlags at 0, the message is sent as
        // reliable.
        pSession->Send(pParams->uiMessageType, pParams->pFieldArray, u8(pParams->uiFieldCount),
                       pParams->pFieldData, !(pParams->uiFlags & kNWSendFlag_Unreliable));
    }
}

void GLAPINetwork::SessionSendToPeers(const SendParams* pParams, void* const* ppDestinations,
                                      u32 uiDestinationCount)
{
    if (NWSession* pSession = Front().GetSession(); pSession && pParams) {
        // A null destination list forces the count to 0, so the session never gets a count that
        // belongs to no list.
        pSession->SendToPeers(pParams->uiMessageType, pParams->pFieldArray,
                              u8(pParams->uiFieldCount), pParams->pFieldData, ppDestinations,
                              ppDestinations ? uiDestinationCount : 0,
                              !(pParams->uiFlags & kNWSendFlag_Unreliable));
    }
}

void GLAPINetwork::SessionSendToHost(const SendParams* pParams)
{
    if (NWSession* pSession = Front().GetSession(); pSession && pParams) {
        pSession->SendToHost(pParams->uiMessageType, pParams->pFieldArray,
                             u8(pParams->uiFieldCount), pParams->pFieldData,
                             !(pParams->uiFlags & kNWSendFlag_Unreliable));
    }
}

bool GLAPINetwork::SessionIsReady()
{
    const NWSession* pSession = Front().GetSession();
    // No session counts as not ready.
    return pSession && pSession->IsReady();
}

bool GLAPINetwork::SessionIsHost()
{
    const NWSession* pSession = Front().GetSession();
    // False covers two cases, a session hosted by someone else and no session at all, so it does
    // not prove that this console is a guest.
    return pSession && pSession->IsHost();
}

void GLAPINetwork::SessionSetMaxNbPlayers(u32 uiMax)
{
    // A limit above kMaxPlayers is ignored, not clamped: the session keeps its former limit. A
    // limit equal to kMaxPlayers is accepted.
    if (NWSession* pSession = Front().GetSession(); pSession && uiMax <= NWSession::kMaxPlayers)
        pSession->SetMaxNbPlayers(uiMax);
}

u32 GLAPINetwork::DiscoveryGetGameCount()
{
    return IsAdHoc() ? Discovery().muiGameCount : MatchMaking().muiNumSessions;
}

bool GLAPINetwork::DiscoveryGetGameInfo(u32 uiIndex, void* pOut)
{
    const zrReference<NWGameInfo> game = Discovery().GetGameInfo(uiIndex);
    if (!game || !pOut)
        return false;
    // No size is passed along, so pOut must have room for the complete game info.
    game->GetGameInfo(pOut);
    return true;
}

bool GLAPINetwork::CreateGameInfo(u32 uiMode, const void* pData)
{
    // Only whether a game was made is returned. The game itself stays with discovery, where
    // SessionHost fetches it.
    return bool(Discovery().CreateGame(uiMode, pData));
}

bool GLAPINetwork::ChangeGameInfo(const void* pData)
{
    NWSession* pSession = Front().GetSession();
    // Changes the game of a running session. Before there is a session the call fails, and the
    // data has to go through CreateGameInfo.
    return pSession && pData && pSession->SetGameInfo(pData);
}

void GLAPINetwork::DiscoveryStartAdvertising()
{
    // The session keeps its game when advertising stops and the hosted one is dropped, so that a
    // host whose guest has left can be found again.
    const NWSession* pSession = Front().GetSession();
    zrReference<NWGameInfo> game = pSession ? pSession->GetGameInfo() : nullptr;
    // Reached without a session, as before SessionHost, and also when the session has no game.
    if (!game)
        game = Discovery().GetHostCreatedGameInfo();
    // With neither source there is nothing to advertise, and the call ends quietly.
    if (game)
        Discovery().StartAdvertisingSession(game);
}

void GLAPINetwork::DiscoveryStopAdvertising()
{
    Discovery().StopAdvertisingSession();
}

void GLAPINetwork::DiscoverySetManager(GameObjHandle hObj, GetObjParams* pParams)
{
    // If the object or its manager is missing, the former discovery manager stays in place; this
    // call cannot clear it.
    if (const GOGameObj* pObj = gpGameObjMgrPtr ? gpGameObjMgrPtr->GetObj(hObj, pParams) : nullptr)
        Discovery().mhLogicDiscoveryManager = pObj->GetHandle();
}

bool GLAPINetwork::DiscoveryFindLANGames()
{
    return Discovery().FindLANGames();
}

bool GLAPINetwork::DiscoveryFindGameOnAddress(const char* szAddress)
{
    return Discovery().FindGameOnAddress(szAddress);
}

void GLAPINetwork::DiscoveryStop()
{
    // Ends the search for games; advertising is ended separately by DiscoveryStopAdvertising.
    Discovery().StopDiscovery();
}

u32 GLAPINetwork::DiscoveryGetState()
{
    return Discovery().GetState();
}

// Analytics ------------------------------------------------------------------------------------

GL_DEFINE_API(APIComScore);

namespace {

NWComScoreEventSystem& Events()
{
    return gpNetworkMgrPtr->mComScoreEventSystem;
}

} // namespace

// An event is written as a sequence of calls, in which each Begin has its matching End. The event
// system's answer is returned unchanged, so a caller can give up at the first false.
bool GLAPIComScore::BeginEvent()
{
    return Events().BeginEvent();
}
bool GLAPIComScore::EndEvent()
{
    return Events().EndEvent();
}
bool GLAPIComScore::BeginMetaData()
{
    return Events().BeginMetaData();
}
bool GLAPIComScore::EndMetaData()
{
    return Events().EndMetaData();
}
bool GLAPIComScore::BeginDataKeys()
{
    return Events().BeginDataKeys();
}
bool GLAPIComScore::EndDataKeys()
{
    return Events().EndDataKeys();
}
bool GLAPIComScore::BeginDataValues()
{
    return Events().BeginDataValues();
}
bool GLAPIComScore::EndDataValues()
{
    return Events().EndDataValues();
}
// Arrays hold plain values, which the Write methods without a key provide.
bool GLAPIComScore::BeginArray()
{
    return Events().BeginArray();
}
bool GLAPIComScore::EndArray()
{
    return Events().EndArray();
}
// The keyed writers put down a name and its value in one call.
bool GLAPIComScore::WriteKeyBool(const char* szKey, bool b)
{
    return Events().WriteKeyBool(szKey, b);
}
bool GLAPIComScore::WriteKeyString(const char* szKey, const char* szText)
{
    return Events().WriteKeyString(szKey, szText);
}
// The method's name fixes the type written, and a wider argument is converted before it gets here:
// 300 passed as a u8 arrives as 44. Choose the method by the range of the value.
bool GLAPIComScore::WriteKeyUInt8(const char* szKey, u8 v)
{
    return Events().WriteKeyUInt8(szKey, v);
}
bool GLAPIComScore::WriteKeyUInt32(const char* szKey, u32 v)
{
    return Events().WriteKeyUInt32(szKey, v);
}
bool GLAPIComScore::WriteKeyUInt64(const char* szKey, u64 v)
{
    return Events().WriteKeyUInt64(szKey, v);
}
bool GLAPIComScore::WriteKeyInt8(const char* szKey, s8 v)
{
    return Events().WriteKeyInt8(szKey, v);
}
bool GLAPIComScore::WriteKeyInt32(const char* szKey, s32 v)
{
    return Events().WriteKeyInt32(szKey, v);
}
bool GLAPIComScore::WriteKeyInt64(const char* szKey, s64 v)
{
    return Events().WriteKeyInt64(szKey, v);
}
// From here on the writers take a value without a key.
bool GLAPIComScore::WriteBool(bool b)
{
    return Events().WriteBool(b);
}
bool GLAPIComScore::WriteString(const char* szText)
{
    return Events().WriteString(szText);
}
bool GLAPIComScore::WriteUInt8(u8 v)
{
    return Events().WriteUInt8(v);
}
bool GLAPIComScore::WriteUInt32(u32 v)
{
    return Events().WriteUInt32(v);
}
bool GLAPIComScore::WriteUInt64(u64 v)
{
    return Events().WriteUInt64(v);
}
// Signed counterpart of WriteUInt8, for values from -128 to 127.
bool GLAPIComScore::WriteInt8(s8 v)
{
    return Events().WriteInt8(v);
}
bool GLAPIComScore::WriteInt32(s32 v)
{
    return Events().WriteInt32(v);
}
bool GLAPIComScore::WriteInt64(s64 v)
{
    return Events().WriteInt64(v);
}
// Returns nothing, unlike the writers, so a failure while building the event has to be noticed
// from their results before this call.
void GLAPIComScore::PushEvent(u32 uiCategory)
{
    Events().PushEvent(uiCategory);
}
void GLAPIComScore::SetFlushInterval(float fSeconds)
{
    Events().SetFlushInterval(fSeconds);
}
