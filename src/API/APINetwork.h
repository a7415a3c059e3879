#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APINetworkTypes.h"
#include "API/APIReplicaTypes.h"
#include "API/APITable.h"

/// Online and local play. Results come as messages to the session manager object (44 lost
/// connection, 46 to 50, 94 and 97 matchmaking, 215 publisher file) or as an NWTaskStatus_e that
/// the logic polls (0 ready, 1 pending, 2 done, 3 failed, 4 cancelled). Modes: 0 online (the
/// lobby), 1 ad hoc (the local network). Text returned stays valid until the network stops.
/// Every GetObjParams* may be null. Times are in seconds.
#define APINetwork_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Starts the way up to the lobby (or, ad hoc, to the kit's network alone). */                 \
    ENTRY(StartNetwork, void(bool bOnline))                                                        \
    /* StartNetwork with simulated lag in seconds and loss in percent (kept, not applied). */      \
    ENTRY(StartNetworkEx, void(bool bOnline, bool bFakeLag, float fLagMin, float fLagMax,          \
                               float fLagAvg, float fDropPercent))                                 \
    /* Leaves the session, the lobby and the network, and ends matchmaking. */                     \
    ENTRY(StopNetwork, void())                                                                     \
    /* The layout of the game's own block in a game info: copied. */                               \
    ENTRY(SetGameInfoDesc, void(const CompressibleFieldDesc* pFields, u32 uiCount))                \
    /* Asks the lobby for its time. */                                                             \
    ENTRY(StartTimeStampRequest, NWTaskStatus_e())                                                 \
    /* On done writes the server's time, seconds since 1970 UTC, unless the pointer is null. */    \
    ENTRY(GetTimeStampRequestStatus, NWTaskStatus_e(u32* puiUtcSeconds))                           \
    /* Always failed: this console cannot start a bandwidth test. */                               \
    ENTRY(StartBandwidthTest, NWTaskStatus_e())                                                    \
    /* On done writes bytes a second up and down; a null pointer is skipped. */                    \
    ENTRY(GetBandwidthTestStatus, NWTaskStatus_e(float* pfUp, float* pfDown))                      \
    /* Fetches a publisher file by name; it arrives as message 215. Nothing without a lobby. */    \
    ENTRY(PublisherStorageDownloadFile, void(const char* szFileName))                              \
    /* Advances the download; failed when none runs. */                                            \
    ENTRY(PublisherStorageGetStatus, NWTaskStatus_e())                                             \
    /* Does nothing on this console. */                                                            \
    ENTRY(ProbeHostQoS, void())                                                                    \
    /* Dotted text of this console's first local address; empty until the network runs. */         \
    ENTRY(GetLocalPrivateAddress, const char*())                                                   \
    /* Dotted text of this console's public address; empty until the network runs. */              \
    ENTRY(GetLocalPublicAddress, const char*())                                                    \
    /* The mode the next start uses. */                                                            \
    ENTRY(SetConnectivityMode, void(u32 uiMode))                                                   \
    /* The mode in force. */                                                                       \
    ENTRY(GetConnectivityMode, u32())                                                              \
    /* The logic's network version, advertised in game infos and matchmaking. */                   \
    ENTRY(SetGLNetworkVersion, void(u16 uiVersion))                                                \
    /* The logic's network version set last. */                                                    \
    ENTRY(GetGLNetworkVersion, u16())                                                              \
    /* The replica class that carries player information; 0xFFFFFFFF for none. */                  \
    ENTRY(SetPlayerInfoReplicaClass, void(u32 uiClass))                                            \
    /* The player information replica class; 0xFFFFFFFF for none. */                               \
    ENTRY(GetPlayerInfoReplicaClass, u32())                                                        \
    /* 0 ready (running), 1 pending, 2 error, 3 not running. */                                    \
    ENTRY(GetNetworkStatus, u32())                                                                 \
    /* The connection machine's step (0 idle ... 7 connected ... 10 stop), status; null skips. */  \
    ENTRY(GetConnectionStateMachineTaskUpdate, void(u32 * puiTask, NWTaskStatus_e * peStatus))     \
    /* This console's user id on the services; 0 until logged in. */                               \
    ENTRY(GetOnlineUserId, u64())                                                                  \
    /* The lobby connection's id; 0 until connected, and again after. */                           \
    ENTRY(GetConnectionId, u64())                                                                  \
    /* This console's id as the services know it; 0 until logged in. */                            \
    ENTRY(GetConsoleId, u64())                                                                     \
    /* Host names of the services (127 characters kept) and their ports. */                        \
    ENTRY(SetAuthServerAddress, void(const char* szHostName, u16 uiPort))                          \
    /* The lobby's host name (127 characters kept) and port. */                                    \
    ENTRY(SetLobbyServerAddress, void(const char* szHostName, u16 uiPort))                         \
    /* The title id sent to the services when connecting. */                                       \
    ENTRY(SetTitleId, void(u32 uiTitleId))                                                         \
    /* Frames between lobby pumps while idle or connected; 0 is ignored. */                        \
    ENTRY(SetLobbyUpdateFreq, void(u32 uiFrames))                                                  \
    /* The error waiting to be told, marked not fatal; false when none or pOut is null. */         \
    ENTRY(GetLastError, bool(NetLostConnectionError_MsgData * pOut))                               \
    /* Queues a matchmaking task (NWMatchmakingTask_e): ready when queued, pending when one of     \
     * that type is queued already, failed when not connected. */                                  \
    ENTRY(MatchMakingStartTask, NWTaskStatus_e(NWMatchmakingTask_e uiTask))                        \
    /* MatchMakingStartTask with the task's parameter (an index or a count). */                    \
    ENTRY(MatchMakingStartTaskEx, NWTaskStatus_e(NWMatchmakingTask_e uiTask, u32 uiParameter))     \
    /* Connects to the found session at that index. */                                             \
    ENTRY(MatchMakingJoinGroup, NWTaskStatus_e(u32 uiIndex))                                       \
    /* Removes queued tasks of that type without a message. */                                     \
    ENTRY(MatchMakingCancelTask, void(NWMatchmakingTask_e uiTask))                                 \
    /* Room for that many found sessions (grows only). */                                          \
    ENTRY(MatchMakingSetMaxNbGroups, void(u32 uiCount))                                            \
    /* The found session's type, most and current players, name (33 bytes); false past the end. */ \
    ENTRY(MatchMakingGetGroupInfo, bool(u32 uiIndex, u32 * puiGameType, u32 * puiMaxPlayers,       \
                                        u32 * puiPlayers, char* szName32))                         \
    /* Marks the advertised session started or not; the probe answer follows on UpdateQOSData. */  \
    ENTRY(MatchMakingSetSessionStarted, void(bool bStarted))                                       \
    /* Marks the advertised session's game started or not. */                                      \
    ENTRY(MatchMakingSetGameStarted, void(bool bStarted))                                          \
    /* Answers probes of the advertised session with its players and started flags as they are. */ \
    ENTRY(MatchMakingUpdateQOSData, void())                                                        \
    /* The player count of the session this console advertises. */                                 \
    ENTRY(MatchMakingGetPlayerCountAdvertisedGroup, u32())                                         \
    /* Hosts the game made by CreateGameInfo; false without one. */                                \
    ENTRY(SessionHost, bool())                                                                     \
    /* Joins the found session (online) or discovered game (ad hoc) at that index. */              \
    ENTRY(SessionJoin, bool(u32 uiIndex))                                                          \
    /* Leaves the session; the network stays up. */                                                \
    ENTRY(SessionLeave, void())                                                                    \
    /* Whether the session is left and may be quit. */                                             \
    ENTRY(SessionIsNotConnected, bool())                                                           \
    /* Whether a hosted session lets new consoles join. */                                         \
    ENTRY(SessionSetCanAcceptJoins, void(bool bCan))                                               \
    /* The object that receives the network's messages; one that resolves to nothing clears it. */ \
    ENTRY(SessionSetManager, void(GameObjHandle hObj, GetObjParams * pParams))                     \
    /* A logic message to every other console, sent next update; nothing if none or null. */       \
    ENTRY(SessionSend, void(const SendParams* pParams))                                            \
    /* To the consoles given as the hFrom values of message 41; unknown ones are dropped. */       \
    ENTRY(SessionSendToPeers,                                                                      \
          void(const SendParams* pParams, void* const* ppDestinations, u32 uiDestinationCount))    \
    /* A logic message to the host; nothing without a session or with null. */                     \
    ENTRY(SessionSendToHost, void(const SendParams* pParams))                                      \
    /* The session is whole: every console holds every other's replicas. */                        \
    ENTRY(SessionIsReady, bool())                                                                  \
    /* Whether this console hosts the session; false without one. */                               \
    ENTRY(SessionIsHost, bool())                                                                   \
    /* At most 8; a larger value is ignored. */                                                    \
    ENTRY(SessionSetMaxNbPlayers, void(u32 uiMax))                                                 \
    /* Games found: discovered ones ad hoc, found sessions online. */                              \
    ENTRY(DiscoveryGetGameCount, u32())                                                            \
    /* Copies the game's own block of the discovered game at that index; false past the end. */    \
    ENTRY(DiscoveryGetGameInfo, bool(u32 uiIndex, void* pOut))                                     \
    /* The game this console hosts, with its mode and block; false when none was made. */          \
    ENTRY(CreateGameInfo, bool(u32 uiMode, const void* pData))                                     \
    /* Host only: the game's own block anew, sent to the session. */                               \
    ENTRY(ChangeGameInfo, bool(const void* pData))                                                 \
    /* Answers searches on the local network with the hosted game. */                              \
    ENTRY(DiscoveryStartAdvertising, void())                                                       \
    /* Stops answering searches on the local network. */                                           \
    ENTRY(DiscoveryStopAdvertising, void())                                                        \
    /* The object that receives discovery's messages; nothing if none resolves. */                 \
    ENTRY(DiscoverySetManager, void(GameObjHandle hObj, GetObjParams * pParams))                   \
    /* Searches the local network; found games count from the next frames on. */                   \
    ENTRY(DiscoveryFindLANGames, bool())                                                           \
    /* Asks the console at that dotted IPv4 address for its game; false for other text. */         \
    ENTRY(DiscoveryFindGameOnAddress, bool(const char* szAddress))                                 \
    /* Ends a search of the local network. */                                                      \
    ENTRY(DiscoveryStop, void())                                                                   \
    /* 0 idle, 1 searching. */                                                                     \
    ENTRY(DiscoveryGetState, u32())
API_DECLARE_TABLE(APINetwork, 62);
