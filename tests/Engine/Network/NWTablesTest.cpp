/*
 * Pins the names and the order of the entries in the APINetwork and APIComScore tables by
 * comparing each table's names, joined with spaces, to a fixed string. Adding, removing, renaming
 * or moving an entry makes the comparison fail, so a deliberate change to a table has to be
 * repeated here.
 */
#include "API/APIComScore.h"
#include "API/APINetwork.h"
#include "Support/APIEntryNames.h"

#include <gtest/gtest.h>

TEST(NetworkTables, KeepTheirOrder)
{
    // The adjacent literals form one string, so each piece but the last must end in a space.
    // Without it two names would run together, such as StartTimeStampRequest and
    // GetTimeStampRequestStatus, and the comparison would fail.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APINetwork),
        "StartNetwork StartNetworkEx StopNetwork SetGameInfoDesc StartTimeStampRequest "
        "GetTimeStampRequestStatus StartBandwidthTest GetBandwidthTestStatus "
        "PublisherStorageDownloadFile PublisherStorageGetStatus ProbeHostQoS "
        "GetLocalPrivateAddress "
        "GetLocalPublicAddress SetConnectivityMode GetConnectivityMode SetGLNetworkVersion "
        "GetGLNetworkVersion SetPlayerInfoReplicaClass GetPlayerInfoReplicaClass GetNetworkStatus "
        "GetConnectionStateMachineTaskUpdate GetOnlineUserId GetConnectionId GetConsoleId "
        "SetAuthServerAddress SetLobbyServerAddress SetTitleId SetLobbyUpdateFreq GetLastError "
        "MatchMakingStartTask MatchMakingStartTaskEx MatchMakingJoinGroup MatchMakingCancelTask "
        "MatchMakingSetMaxNbGroups MatchMakingGetGroupInfo MatchMakingSetSessionStarted "
        "MatchMakingSetGameStarted MatchMakingUpdateQOSData "
        "MatchMakingGetPlayerCountAdvertisedGroup SessionHost SessionJoin SessionLeave "
        "SessionIsNotConnected SessionSetCanAcceptJoins SessionSetManager SessionSend "
        "SessionSendToPeers SessionSendToHost SessionIsReady SessionIsHost SessionSetMaxNbPlayers "
        "DiscoveryGetGameCount DiscoveryGetGameInfo CreateGameInfo ChangeGameInfo "
        "DiscoveryStartAdvertising DiscoveryStopAdvertising DiscoverySetManager "
        "DiscoveryFindLANGames DiscoveryFindGameOnAddress DiscoveryStop DiscoveryGetState");
    // EXPECT lets the test go on after a mismatch in the first table, so one run reports on both.
    EXPECT_STREQ(API_ENTRY_NAMES(APIComScore),
                 "BeginEvent EndEvent BeginMetaData EndMetaData BeginDataKeys EndDataKeys "
                 "BeginDataValues EndDataValues BeginArray EndArray WriteKeyBool WriteKeyString "
                 "WriteKeyUInt8 WriteKeyUInt32 WriteKeyUInt64 WriteKeyInt8 WriteKeyInt32 "
                 "WriteKeyInt64 WriteBool WriteString WriteUInt8 WriteUInt32 WriteUInt64 WriteInt8 "
                 "WriteInt32 WriteInt64 PushEvent SetFlushInterval");
}
