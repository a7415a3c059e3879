#include "API/APICamera.h"
#include "API/APIComScore.h"
#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APINetwork.h"
#include "API/APIPhysic.h"
#include "API/APIReplica.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/NetPlay.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

/// One replicated thing of the yard: a ball or a crate, its place, its turn and how it moves, in
/// the layout of the replica class below.
struct ThingFields {
    u32 uiKind; ///< 0 a ball, 1 to 6 the crate of that number
    BUVector3 vPlace;
    BUVector3 vUp;
    BUVector3 vAt;
    BUVector3 vVelocity; ///< metres a second
    BUVector3 vSpin;     ///< radians a second about each axis
};
static_assert(sizeof(ThingFields) == 64);

enum ThingField_e : u32 {
    kField_Kind,
    kField_Place,
    kField_Up,
    kField_At,
    kField_Velocity,
    kField_Spin,
    kField_Count
};

constexpr u32 kThingClass = "CourtyardThing"_crc;
constexpr u32 kBallKind = 0;
constexpr u32 kCrateCount = 6;

/// The pose goes out with every update; the kind only with the full record.
enum ThingGroups_e : u16 { kGroup_Pose, kGroup_Kind, kGroup_Count };

ReplicaClassDesc ThingClass()
{
    static std::array<ReplicaFieldDesc, kField_Count> fields = [] {
        std::array<ReplicaFieldDesc, kField_Count> all{};
        all[kField_Kind].fieldDesc.uiType = kCompressibleField_RangedUInt32;
        all[kField_Kind].fieldDesc.rangedUInt32Desc = {0, 15};
        all[kField_Kind].uiGroupIdx = kGroup_Kind;
        for (u32 i = kField_Place; i < kField_Count; ++i) {
            all[i].fieldDesc.uiType = kCompressibleField_Vector3;
            all[i].uiGroupIdx = kGroup_Pose;
        }
        return all;
    }();
    static constexpr ReplicaGroupReplicationMethods_e kMethods[kGroup_Count] = {
        kReplicaGroupReplicationMethods_AlwaysReplicate, kReplicaGroupReplicationMethods_Reliable};
    return {fields.data(), kMethods, kField_Count, kGroup_Count};
}

// What the logic knows of the network's numbers.
constexpr u32 kConnectionStep_Connected = 7;
constexpr u32 kMode_Online = 0;
constexpr u32 kMode_AdHoc = 1;
constexpr u32 kDirectJoinGameType = 1;
constexpr u32 kMaxGroups = 4; ///< sessions that a find asks for
constexpr u32 kAnalyticsCategory = 1;
constexpr u32 kNetworkStatus_Error = 2;
constexpr u32 kNetworkStatus_NotRunning = 3;
constexpr u32 kDiscovery_Idle = 0;

/// Where the online services are unless the console is told otherwise: the stand-in lobby on
/// this machine, on its usual port, which serves the accounts as well.
constexpr const char* kServicesHost = "localhost";
constexpr u16 kServicesPort = 28910;
constexpr u32 kTitleId = "Tarrow Courtyard"_crc;
/// Raised whenever what the consoles say to each other changes, so that unlike ones never meet.
constexpr u16 kNetVersion = 3;
/// Frames between lobby pumps: more often on a link known to be fast.
constexpr u32 kLobbyPumpFrames = 30, kFastLobbyPumpFrames = 10;
constexpr float kFastLinkBytes = 256.0f * 1024.0f;
/// The notice that the host shows, from the publisher's files on the lobby.
constexpr const char* kNoticeFile = "courtyard-notice.txt";
constexpr u32 kNoticeLength = 120;
/// How long a console that has left waits for its last events to go out before it goes off line.
constexpr float kLingerSeconds = 1.0f;
/// A crate stands while its up axis leans less than this cosine from the vertical.
constexpr float kUprightCos = 0.9f;

/// What a console looking for a game is told of it, as the game's own block of its game info.
struct YardInfo {
    u32 uiCratesStanding;
    u32 uiPlayers;
};

constexpr CompressibleFieldDesc RangedUInt(u32 uiMax)
{
    CompressibleFieldDesc desc{};
    desc.uiType = kCompressibleField_RangedUInt32;
    desc.rangedUInt32Desc = {0, uiMax};
    return desc;
}

constexpr std::array<CompressibleFieldDesc, 2> kYardInfoFields = {RangedUInt(6), RangedUInt(8)};

/// What the consoles say to each other besides their replicas: the guest greets the host with its
/// version, the host welcomes it with the count of crates standing and tells it each fall.
enum Talk_e : u32 { kTalk_Hello = 1, kTalk_Welcome = 2, kTalk_CrateDown = 3 };
struct TalkFields {
    u32 uiValue; ///< the version for a hello, else the crates standing
};
constexpr std::array<CompressibleFieldDesc, 1> kTalkFields = {RangedUInt(0xFFFF)};

/// Each console's player record, the network's player information: its seat, 1 for the host.
constexpr u32 kPlayerClass = "CourtyardPlayer"_crc;
constexpr u32 kNoReplicaClass = 0xFFFFFFFF;
/// A player record's first field, where a thing has its kind: no kind of thing.
constexpr u32 kPlayerKind = 15;
struct PlayerFields {
    u32 uiKind;
    u32 uiSeat;
};
enum PlayerField_e : u32 { kPlayerField_Kind, kPlayerField_Seat, kPlayerField_Count };

ReplicaClassDesc PlayerClass()
{
    static std::array<ReplicaFieldDesc, kPlayerField_Count> fields = [] {
        std::array<ReplicaFieldDesc, kPlayerField_Count> all{};
        all[kPlayerField_Kind].fieldDesc = RangedUInt(15);
        all[kPlayerField_Seat].fieldDesc = RangedUInt(8);
        return all;
    }();
    static constexpr ReplicaGroupReplicationMethods_e kMethods[1] = {
        kReplicaGroupReplicationMethods_Reliable};
    return {fields.data(), kMethods, kPlayerField_Count, 1};
}

/// Where the second console's ball starts: beside the first, in line with the stack's right side.
constexpr BUVector3 kGuestStart = {-2.2f, 0.5f, -6.0f};

/// How fast a ball that stands for the other console's catches up with where it was seen, for
/// each metre that it lags.
constexpr float kCatchUp = 8.0f;

class Match* gpMatch = nullptr;

BUVector3 PlaceOf(GameObjHandle hObj)
{
    BUVector3 vPlace{};
    gpAPIGameObj->GetPos(hObj, nullptr, nullptr, nullptr, nullptr, &vPlace);
    return vPlace;
}

/// Says where the picture is taken from, so that where each ball stands can be found in it.
void TellView()
{
    const GameObjHandle hCam = gpAPICamera->GetRenderCam(0);
    BUVector3 vUp{}, vAt{}, vEye{};
    gpAPIGameObj->GetPos(hCam, nullptr, nullptr, &vUp, &vAt, &vEye);
    std::printf("Seen from (%.3f, %.3f, %.3f) along (%.4f, %.4f, %.4f) up (%.4f, %.4f, %.4f), "
                "%.4f radians high, %.4f wide to high.\n",
                vEye.x, vEye.y, vEye.z, vAt.x, vAt.y, vAt.z, vUp.x, vUp.y, vUp.z,
                gpAPICamera->GetFOVAngle(hCam, nullptr),
                gpAPICamera->GetAspectRatio(hCam, nullptr));
    std::fflush(stdout);
}

/// Plays the yard with a second console when the command line says "-Host" or "-Join" (and
/// "-Lan" for the local network in place of the lobby; "-HostAddress a.b.c.d" asks that console
/// alone; "-FakeLag s" gives the network that much simulated lag to keep): the host advertises the
/// game, the other finds and joins it. Each console replicates its own ball and its player record,
/// the host the crates too; each shows the other's ball with a second one, which waits asleep until
/// then and stays where it was last seen when its player leaves, and the guest places its crates
/// where the host's are. The guest greets the host, which welcomes it with the crates still
/// standing and tells it of each fall. − leaves; a second later the console goes off line.
class Match final : public BaseObject {
public:
    explicit Match(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Playing, StateFn(&Match::Play), StateFn(&Match::Start));
        SetNextState(kState_Playing);
        gpMatch = this;
    }
    ~Match() override
    {
        if (gpMatch == this)
            gpMatch = nullptr;
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override;

    /// The host counts each crate that falls, tells the guest, and records it while a second
    /// player is there.
    void CrateDown(const BUVector3& vStood)
    {
        if (!mbHost || meStep != Step::Playing)
            return;
        muiCratesDown = std::min(muiCratesDown + 1, kCrateCount);
        const YardInfo info = Info();
        (void)gpAPINetwork->ChangeGameInfo(&info);
        if (mhOtherBall == kReplicaDataHandleInvalid)
            return;
        Tell(kTalk_CrateDown, info.uiCratesStanding);
        Record("crate_down", &vStood);
    }

private:
    enum States_e : u32 { kState_Playing, kState_Count };
    enum class Step : u8 {
        Off,
        Connecting,
        Hosting,
        Searching,
        Retrying, ///< after a join that came to nothing, the next courtyard found
        Joining,
        Playing,
        Left,
        Forgetting,
        Stopping,
        Offline
    };

    void Start(u32);
    void StartNetwork();
    void Play(float fDelta);
    void Connecting();
    void Connected();
    void TellConnection() const;
    void PaceLobby() const;
    void Search();
    void Found();
    void Join(u32 uiIndex);
    void Created(const NetReplicaCreate_MsgData& created);
    void Destroyed(const NetReplicaDestroy_MsgData& destroyed);
    void Heard(const NWNetworkData& data);
    void OpenToJoins(bool bOpen) const;
    void Leave();
    void GoOffline();
    void AskLobby();

    [[nodiscard]] YardInfo Info() const { return {kCrateCount - muiCratesDown, mbHost ? 1u : 2u}; }
    void Tell(Talk_e eTalk, u32 uiValue, void* pTo = nullptr) const;
    ReplicaDataHandle Replicate(GameObjHandle hObj, u32 uiKind) const;
    static void Publish(ReplicaDataHandle hReplica, GameObjHandle hObj);
    void DrivePuppet() const;
    void PlaceCrates() const;
    void Record(const char* pszEvent, const BUVector3* pvPlace = nullptr) const;

    Step meStep = Step::Off;
    bool mbHost = false;
    bool mbLan = false;
    bool mbStarted = false; ///< The session's start is recorded.
    bool mbMinusHeld = false;
    bool mbGreeted = false;        ///< The guest has said hello.
    bool mbAskingTime = false;     ///< The lobby's clock is asked for.
    bool mbFetchingNotice = false; ///< The publisher's notice is on its way.
    char mszHostAddress[kCmdLineTextSize] = {};
    float mfRetry = 0.0f;    ///< Seconds until the next search, or until going off line.
    u32 muiServerTime = 0;   ///< The lobby's clock when asked, seconds since 1970 UTC; 0 unknown.
    u32 muiServerTimeAt = 0; ///< This console's clock when the lobby's came, in the same units.
    u32 muiCratesDown = 0;
    u32 muiTried = 0;               ///< Courtyards of the last find whose join came to nothing.
    void* mpOtherConsole = nullptr; ///< The other console as the network names it.
    GameObjHandle mhBall = kGameObjHandleInvalid;
    GameObjHandle mhPuppet = kGameObjHandleInvalid;
    std::array<GameObjHandle, kCrateCount> mhCrates{};
    ReplicaDataHandle mhOwnBall = kReplicaDataHandleInvalid;
    ReplicaDataHandle mhOwnPlayer = kReplicaDataHandleInvalid;
    ReplicaDataHandle mhOtherBall = kReplicaDataHandleInvalid;
    std::array<ReplicaDataHandle, kCrateCount> mhCrateReplicas{};
};

void Match::Start(u32)
{
    bool bHost = false, bJoin = false, bLan = false;
    bHost = gpAPIDebug->GetCmdLineBoolOption("Host", &bHost) || bHost;
    bJoin = gpAPIDebug->GetCmdLineBoolOption("Join", &bJoin) || bJoin;
    bLan = gpAPIDebug->GetCmdLineBoolOption("Lan", &bLan) || bLan;
    if (!bHost && !bJoin)
        return;
    mbHost = !bJoin;
    mbLan = bLan;
    if (!gpAPIDebug->GetCmdLineStrOption("HostAddress", mszHostAddress))
        mszHostAddress[0] = '\0';
    mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
    mhPuppet = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "OtherBall"_crc);
    for (u32 i = 0; i < kCrateCount; ++i) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "Crate%u", i + 1);
        mhCrates[i] = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, BUCRCGenerate(szName));
    }
    mhCrateReplicas.fill(kReplicaDataHandleInvalid);

    gpAPINetwork->SetConnectivityMode(mbLan ? kMode_AdHoc : kMode_Online);
    gpAPINetwork->SetAuthServerAddress(kServicesHost, kServicesPort);
    gpAPINetwork->SetLobbyServerAddress(kServicesHost, kServicesPort);
    gpAPINetwork->SetTitleId(kTitleId);
    gpAPINetwork->SetGLNetworkVersion(kNetVersion);
    gpAPINetwork->SetGameInfoDesc(kYardInfoFields.data(), kYardInfoFields.size());
    gpAPINetwork->SessionSetManager(kGameObjHandleCurrent, nullptr);
    gpAPINetwork->DiscoverySetManager(kGameObjHandleCurrent, nullptr);
    gpAPIReplica->SetReplicaManager(kGameObjHandleCurrent, nullptr);
    const ReplicaClassDesc desc = ThingClass();
    (void)gpAPIReplica->RegisterReplicaClass(kThingClass, &desc);
    const ReplicaClassDesc player = PlayerClass();
    if (gpAPIReplica->RegisterReplicaClass(kPlayerClass, &player))
        gpAPINetwork->SetPlayerInfoReplicaClass(kPlayerClass);
    // Events reach the lobby's log within a second, not at the end of a long game.
    gpAPIComScore->SetFlushInterval(0.5f);
    StartNetwork();
    meStep = Step::Connecting;
}

/// With "-FakeLag s", the network is given a simulated lag of between half and one and a half
/// times that many seconds.
void Match::StartNetwork()
{
    float fLag = 0.0f;
    if (gpAPIDebug->GetCmdLineFloatOption("FakeLag", &fLag) && fLag > 0.0f)
        gpAPINetwork->StartNetworkEx(!mbLan, true, 0.5f * fLag, 1.5f * fLag, fLag, 0.0f);
    else
        gpAPINetwork->StartNetwork(!mbLan);
}

void Match::Play(float fDelta)
{
    AskLobby();
    switch (meStep) {
    case Step::Connecting: Connecting(); break;
    case Step::Searching:
        if (mbLan && gpAPINetwork->DiscoveryGetGameCount() > 0)
            Found();
        else if ((mfRetry -= fDelta) <= 0.0f)
            Search();
        break;
    case Step::Retrying:
        if ((mfRetry -= fDelta) <= 0.0f)
            Found();
        break;
    case Step::Left:
        if (gpAPINetwork->SessionIsNotConnected() && (mfRetry -= fDelta) <= 0.0f)
            GoOffline();
        break;
    case Step::Forgetting: GoOffline(); break;
    case Step::Stopping:
        if (gpAPINetwork->GetNetworkStatus() == kNetworkStatus_NotRunning) {
            Say("This console is off line.");
            meStep = Step::Offline;
        }
        break;
    default: break;
    }

    if (meStep != Step::Playing)
        return;
    if (!mbHost && !mbGreeted && gpAPINetwork->SessionIsReady()) {
        mbGreeted = true;
        Tell(kTalk_Hello, gpAPINetwork->GetGLNetworkVersion());
    }
    Publish(mhOwnBall, mhBall);
    for (u32 i = 0; i < kCrateCount && mbHost; ++i)
        Publish(mhCrateReplicas[i], mhCrates[i]);
    DrivePuppet();
    if (!mbHost)
        PlaceCrates();

    const float* pfPad = gpAPIInput->GetPadInput(0);
    const bool bMinus = pfPad && pfPad[kPadInput_Minus] > 0.5f;
    if (bMinus && !mbMinusHeld)
        Leave();
    mbMinusHeld = bMinus;
}

void Match::Connecting()
{
    if (gpAPINetwork->GetNetworkStatus() == kNetworkStatus_Error) {
        NetLostConnectionError_MsgData error{};
        char szLine[96];
        if (gpAPINetwork->GetLastError(&error))
            std::snprintf(szLine, sizeof szLine, "The network failed: error %u of group %u.",
                          error.uiErrorCode, u32(error.uiErrorGroup));
        else
            std::snprintf(szLine, sizeof szLine, "The network failed.");
        Say(szLine);
        meStep = Step::Off;
        return;
    }
    u32 uiTask = 0;
    NWTaskStatus_e eStatus = kNWTaskStatus_Ready;
    gpAPINetwork->GetConnectionStateMachineTaskUpdate(&uiTask, &eStatus);
    if (uiTask == kConnectionStep_Connected)
        Connected();
}

void Match::Connected()
{
    TellConnection();
    PaceLobby();
    if (!mbLan) {
        mbAskingTime = gpAPINetwork->StartTimeStampRequest() != kNWTaskStatus_Failed;
        if (mbHost) {
            gpAPINetwork->PublisherStorageDownloadFile(kNoticeFile);
            mbFetchingNotice = true;
        }
    }
    if (!mbHost) {
        Say("Looking for a game in the courtyard.");
        return Search();
    }
    const YardInfo info = Info();
    if (!gpAPINetwork->CreateGameInfo(mbLan ? 0 : 1, &info) || !gpAPINetwork->SessionHost() ||
        !gpAPINetwork->SessionIsHost()) {
        Say("The courtyard cannot be hosted.");
        meStep = Step::Off;
        return;
    }
    gpAPINetwork->SessionSetMaxNbPlayers(2);
    if (mbLan)
        gpAPINetwork->DiscoveryStartAdvertising();
    else
        (void)gpAPINetwork->MatchMakingStartTask(kNWMatchmakingTask_AdvertiseSession);
    mhOwnBall = Replicate(mhBall, kBallKind);
    for (u32 i = 0; i < kCrateCount; ++i)
        mhCrateReplicas[i] = Replicate(mhCrates[i], i + 1);
    const PlayerFields seat{kPlayerKind, 1};
    mhOwnPlayer = gpAPIReplica->CreateReplica(gpAPINetwork->GetPlayerInfoReplicaClass(), &seat,
                                              kReplicaUserFlag_None);
    Say("Hosting the courtyard; waiting for a second player.");
    meStep = Step::Playing;
}

/// Who this console is on the network, and how it is reached.
void Match::TellConnection() const
{
    const char* pszPrivate = gpAPINetwork->GetLocalPrivateAddress();
    const char* pszPublic = gpAPINetwork->GetLocalPublicAddress();
    if (gpAPINetwork->GetConnectivityMode() != kMode_Online) {
        std::printf("On the local network at %s, speaking version %u.\n",
                    *pszPrivate ? pszPrivate : "no address", gpAPINetwork->GetGLNetworkVersion());
        std::fflush(stdout);
        return;
    }
    std::printf("On the online services as user %llu of console %llu, connection %llu, at %s (%s "
                "outside), speaking version %u.\n",
                static_cast<unsigned long long>(gpAPINetwork->GetOnlineUserId()),
                static_cast<unsigned long long>(gpAPINetwork->GetConsoleId()),
                static_cast<unsigned long long>(gpAPINetwork->GetConnectionId()),
                *pszPrivate ? pszPrivate : "no address", *pszPublic ? pszPublic : "unknown",
                gpAPINetwork->GetGLNetworkVersion());
    std::fflush(stdout);
}

/// A link known to be fast hears the lobby more often.
void Match::PaceLobby() const
{
    float fUp = 0.0f, fDown = 0.0f;
    const bool bMeasured = gpAPINetwork->StartBandwidthTest() != kNWTaskStatus_Failed &&
                           gpAPINetwork->GetBandwidthTestStatus(&fUp, &fDown) == kNWTaskStatus_Done;
    const bool bFast = bMeasured && std::min(fUp, fDown) > kFastLinkBytes;
    gpAPINetwork->SetLobbyUpdateFreq(bFast ? kFastLobbyPumpFrames : kLobbyPumpFrames);
}

/// Follows what was asked of the lobby: its clock, for the analytics, and the host's notice.
void Match::AskLobby()
{
    if (mbAskingTime) {
        const NWTaskStatus_e eStatus = gpAPINetwork->GetTimeStampRequestStatus(&muiServerTime);
        mbAskingTime = eStatus == kNWTaskStatus_Pending || eStatus == kNWTaskStatus_Ready;
        if (eStatus == kNWTaskStatus_Done)
            muiServerTimeAt = gpAPIEngine->GetUnixUTCTime();
    }
    if (mbFetchingNotice)
        mbFetchingNotice = gpAPINetwork->PublisherStorageGetStatus() == kNWTaskStatus_Pending;
}

void Match::Search()
{
    meStep = Step::Searching;
    muiTried = 0;
    mfRetry = 1.0f;
    if (mbLan) {
        if (gpAPINetwork->DiscoveryGetState() != kDiscovery_Idle)
            return;
        if (mszHostAddress[0])
            (void)gpAPINetwork->DiscoveryFindGameOnAddress(mszHostAddress);
        else
            (void)gpAPINetwork->DiscoveryFindLANGames();
        return;
    }
    gpAPINetwork->MatchMakingSetMaxNbGroups(kMaxGroups);
    (void)gpAPINetwork->MatchMakingStartTaskEx(kNWMatchmakingTask_FindSessionsByGameType,
                                               kDirectJoinGameType);
    mfRetry = 1e9f; // until the search has ended
}

/// Picks a courtyard with room among the games found, and joins it: the first, or after joins that
/// came to nothing the next one in the same find, which lists each session once (a find tells
/// nothing else that would set a courtyard apart from a copy of it). Once all have failed, it
/// searches again.
void Match::Found()
{
    const u32 uiCount = gpAPINetwork->DiscoveryGetGameCount();
    if (mbLan) {
        YardInfo info{};
        if (!gpAPINetwork->DiscoveryGetGameInfo(0, &info))
            return;
        std::printf("Found a courtyard on the local network with %u crates standing.\n",
                    info.uiCratesStanding);
        std::fflush(stdout);
        gpAPINetwork->DiscoveryStop();
        return Join(0);
    }
    std::array<u32, kMaxGroups> auiRoom{};
    u32 uiRoom = 0;
    for (u32 i = 0; i < uiCount && uiRoom < kMaxGroups; ++i) {
        u32 uiType = 0, uiMax = 0, uiPlayers = 0;
        char szName[33] = {};
        if (gpAPINetwork->MatchMakingGetGroupInfo(i, &uiType, &uiMax, &uiPlayers, szName) &&
            uiType == kDirectJoinGameType && std::strcmp(szName, "courtyard") == 0 &&
            uiPlayers < uiMax)
            auiRoom[uiRoom++] = i;
    }
    if (muiTried > 0 && muiTried >= uiRoom)
        return Search();
    if (uiRoom > 0) {
        const u32 i = auiRoom[muiTried];
        u32 uiType = 0, uiMax = 0, uiPlayers = 0;
        char szName[33] = {};
        (void)gpAPINetwork->MatchMakingGetGroupInfo(i, &uiType, &uiMax, &uiPlayers, szName);
        std::printf("Found the courtyard through the lobby, with %u of %u players.\n", uiPlayers,
                    uiMax);
        std::fflush(stdout);
        gpAPINetwork->MatchMakingCancelTask(kNWMatchmakingTask_FindSessionsByGameType);
        gpAPINetwork->ProbeHostQoS();
        return Join(i);
    }
    mfRetry = 0.5f; // none with room yet
}

void Match::Join(u32 uiIndex)
{
    if (gpAPINetwork->SessionJoin(uiIndex)) {
        meStep = Step::Joining;
    } else if (!mbLan) {
        ++muiTried;
        meStep = Step::Retrying;
        mfRetry = 0.5f;
    }
}

u32 Match::HandleMessage(u32 uiMessage, void* pData)
{
    switch (uiMessage) {
    case kMessage_NetAdvertiseSessionRequest: {
        auto& request = *static_cast<NetAdvertiseSessionRequest_MsgData*>(pData);
        std::strcpy(request.szMatchMakingSessionName, "courtyard");
        request.uiMatchMakingMaxPlayers = 2;
        request.uiGameType = kDirectJoinGameType;
        return 1;
    }
    case kMessage_NetMatchMakingTaskNotification: {
        const auto& note = *static_cast<const NetMatchMakingTaskNotification_MsgData*>(pData);
        if (note.currentTask == kNWMatchmakingTask_AdvertiseSession &&
            note.taskStatus == kNWTaskStatus_Done)
            Say("The lobby lists the courtyard.");
        if (note.currentTask != kNWMatchmakingTask_FindSessionsByGameType ||
            meStep != Step::Searching)
            return 1;
        if (note.taskStatus == kNWTaskStatus_Done)
            Found();
        else
            mfRetry = 0.5f; // nothing yet: the host may not have advertised
        return 1;
    }
    case kMessage_PublisherStorageFileDownloaded: {
        const auto& file = *static_cast<const PublisherStorageFileData*>(pData);
        // The file is outside text: only its first printable line is shown.
        char szNotice[kNoticeLength + 1] = {};
        const auto* pText = static_cast<const char*>(file.pData);
        for (u32 i = 0; i < file.uiDataSize && i < kNoticeLength && std::isprint(u8(pText[i])); ++i)
            szNotice[i] = pText[i];
        if (szNotice[0])
            std::printf("The lobby's notice: %s\n", szNotice);
        std::fflush(stdout);
        return 1;
    }
    case kMessage_NetJoinAccepted: {
        gpAPIGameObj->SetPos(mhBall, nullptr, nullptr, nullptr, &kGuestStart);
        gpAPIPhysic->SetActivationState(mhBall, nullptr, kPSActivationState_Active);
        mhOwnBall = Replicate(mhBall, kBallKind);
        const PlayerFields seat{kPlayerKind, 2};
        mhOwnPlayer = gpAPIReplica->CreateReplica(gpAPINetwork->GetPlayerInfoReplicaClass(), &seat,
                                                  kReplicaUserFlag_None);
        std::printf("Joined the host's game in frame %u.\n", gpAPIEngine->GetFrameCount());
        std::fflush(stdout);
        meStep = Step::Playing;
        return 1;
    }
    case kMessage_NetJoinRefused:
        Say("The host refused to let this console join.");
        // Through the lobby anyone can list a copy of a courtyard that refuses every guest: the
        // next one of the find is tried as after a join that went unanswered.
        if (mbLan) {
            meStep = Step::Off;
        } else {
            ++muiTried;
            meStep = Step::Retrying;
            mfRetry = 0.5f;
        }
        return 1;
    case kMessage_NetSessionReady:
        if (!mbHost && !mbStarted) {
            mbStarted = true;
            Record("session_start");
        }
        return 1;
    case kMessage_NetSessionEnded:
        Record("session_end");
        // A join that ends unanswered (the host unreachable or silent) is tried elsewhere.
        if (meStep == Step::Joining) {
            ++muiTried;
            Say("The courtyard did not answer; trying another.");
            meStep = mbLan ? Step::Searching : Step::Retrying;
            mfRetry = 0.5f;
        }
        return 1;
    case kMessage_NetLostConnection: Say("The online services cannot be reached."); return 1;
    case kMessage_NetNetworkData: Heard(*static_cast<const NWNetworkData*>(pData)); return 1;
    case kMessage_NetReplicasCreated:
        Created(*static_cast<const NetReplicaCreate_MsgData*>(pData));
        return 1;
    case kMessage_NetReplicasDestroyed:
        Destroyed(*static_cast<const NetReplicaDestroy_MsgData*>(pData));
        return 1;
    default: return 0;
    }
}

/// What the other console said.
void Match::Heard(const NWNetworkData& data)
{
    TalkFields said{};
    std::memcpy(&said, data.pRawData, sizeof said);
    switch (data.uiMessageType) {
    case kTalk_Hello:
        if (!mbHost)
            return;
        std::printf("The guest speaks version %u; this console speaks %u.\n", said.uiValue,
                    gpAPINetwork->GetGLNetworkVersion());
        Tell(kTalk_Welcome, Info().uiCratesStanding, data.hFrom);
        break;
    case kTalk_Welcome:
        std::printf("The host welcomes this console: %u crates stand.\n", said.uiValue);
        break;
    case kTalk_CrateDown:
        std::printf("The host says %u crates still stand.\n", said.uiValue);
        break;
    default: return;
    }
    std::fflush(stdout);
}

/// To the host, or the console given, or, from the host, to every other.
void Match::Tell(Talk_e eTalk, u32 uiValue, void* pTo) const
{
    TalkFields fields{uiValue};
    const SendParams params{eTalk, kTalkFields.data(), kTalkFields.size(), &fields,
                            kNWSendFlag_None};
    if (pTo)
        gpAPINetwork->SessionSendToPeers(&params, &pTo, 1);
    else if (mbHost)
        gpAPINetwork->SessionSend(&params);
    else
        gpAPINetwork->SessionSendToHost(&params);
}

/// While a second player is in, the host's game is started and takes nobody else.
void Match::OpenToJoins(bool bOpen) const
{
    gpAPINetwork->SessionSetCanAcceptJoins(bOpen);
    if (mbLan) {
        if (bOpen)
            gpAPINetwork->DiscoveryStartAdvertising();
        else
            gpAPINetwork->DiscoveryStopAdvertising();
        return;
    }
    gpAPINetwork->MatchMakingSetSessionStarted(!bOpen);
    gpAPINetwork->MatchMakingSetGameStarted(!bOpen);
    gpAPINetwork->MatchMakingUpdateQOSData();
}

void Match::Created(const NetReplicaCreate_MsgData& created)
{
    for (u32 i = 0; i < created.uiNumReplicas; ++i) {
        const ReplicaDataHandle hReplica = created.phReplicaHandles[i];
        // The other console says what each replica is: its class decides how it is read.
        const u32 uiClass = gpAPIReplica->GetReplicaClass(hReplica);
        if (uiClass == kPlayerClass) {
            PlayerFields seat{};
            if (gpAPIReplica->IsReplicaLocal(hReplica) ||
                !gpAPIReplica->ReadReplicaField(hReplica, kPlayerField_Seat,
                                                kCompressibleField_RangedUInt32, sizeof seat.uiSeat,
                                                &seat.uiSeat))
                continue;
            mpOtherConsole = gpAPIReplica->GetReplicaOwner(hReplica);
            std::printf("Player %u plays on the other console.\n", seat.uiSeat);
            std::fflush(stdout);
            continue;
        }
        u32 uiKind = 0;
        if (uiClass != kThingClass ||
            !gpAPIReplica->ReadReplicaField(hReplica, kField_Kind, kCompressibleField_RangedUInt32,
                                            sizeof uiKind, &uiKind))
            continue;
        if (uiKind >= 1 && uiKind <= kCrateCount && !mbHost) {
            mhCrateReplicas[uiKind - 1] = hReplica;
            continue;
        }
        if (uiKind != kBallKind || mhOtherBall != kReplicaDataHandleInvalid)
            continue;
        mhOtherBall = hReplica;
        BUVector3 vPlace{};
        (void)gpAPIReplica->GetReplicaField(hReplica, kField_Place, &vPlace);
        gpAPIGameObj->SetPos(mhPuppet, nullptr, nullptr, nullptr, &vPlace);
        gpAPIGameObj->Activate(mhPuppet, nullptr, kActivateRequest_Activate);
        if (mbHost && !mbStarted) {
            mbStarted = true;
            Record("session_start");
        }
        if (mbHost) {
            OpenToJoins(false);
            Say("A second player has joined.");
        } else {
            Say("The host's ball is in the yard.");
        }
    }
}

void Match::Destroyed(const NetReplicaDestroy_MsgData& destroyed)
{
    for (u32 i = 0; i < destroyed.uiNumReplicas; ++i) {
        const ReplicaDataHandle hReplica = destroyed.phReplicaHandles[i];
        for (ReplicaDataHandle& hCrate : mhCrateReplicas) {
            if (hCrate == hReplica)
                hCrate = kReplicaDataHandleInvalid;
        }
        if (hReplica != mhOtherBall)
            continue;
        // The ball stays where it was last seen, still.
        mhOtherBall = kReplicaDataHandleInvalid;
        mpOtherConsole = nullptr;
        gpAPIPhysic->SetLinearVelocity(mhPuppet, nullptr, kvZero);
        gpAPIPhysic->SetAngularVelocity(mhPuppet, nullptr, kvZero);
        const BUVector3 vTheirs = PlaceOf(mhPuppet), vMine = PlaceOf(mhBall);
        std::printf("The other player has left: their ball rests at (%.2f, %.2f, %.2f), this one "
                    "at (%.2f, %.2f, %.2f).\n",
                    vTheirs.x, vTheirs.y, vTheirs.z, vMine.x, vMine.y, vMine.z);
        TellView();
        if (mbHost)
            OpenToJoins(true);
    }
}

void Match::Leave()
{
    const BUVector3 vMine = PlaceOf(mhBall);
    const BUVector3 vTheirs = PlaceOf(mhPuppet);
    std::printf("Leaving the game: this ball rests at (%.2f, %.2f, %.2f), the other at (%.2f, "
                "%.2f, %.2f).\n",
                vMine.x, vMine.y, vMine.z, vTheirs.x, vTheirs.y, vTheirs.z);
    TellView();
    // The other console's things stay where they are; what leaving destroys is no news here.
    mhOtherBall = kReplicaDataHandleInvalid;
    mhCrateReplicas.fill(kReplicaDataHandleInvalid);
    gpAPIPhysic->SetLinearVelocity(mhPuppet, nullptr, kvZero);
    gpAPIPhysic->SetAngularVelocity(mhPuppet, nullptr, kvZero);
    gpAPIReplica->DestroyReplica(mhOwnPlayer);
    mhOwnPlayer = kReplicaDataHandleInvalid;
    meStep = Step::Left;
    mfRetry = kLingerSeconds;
    gpAPINetwork->SessionLeave();
}

/// Once out of the session and its last events sent, the console forgets its classes, which
/// nothing uses any more, and leaves the network.
void Match::GoOffline()
{
    gpAPIReplica->DestroyReplica(mhOwnBall);
    mhOwnBall = kReplicaDataHandleInvalid;
    for (ReplicaDataHandle& hCrate : mhCrateReplicas) {
        if (mbHost)
            gpAPIReplica->DestroyReplica(hCrate);
        hCrate = kReplicaDataHandleInvalid;
    }
    // What is destroyed goes with the next update; the classes are let go after it.
    if (meStep == Step::Left) {
        meStep = Step::Forgetting;
        return;
    }
    const bool bForgotten = gpAPIReplica->UnregisterReplicaClass(kPlayerClass) &&
                            gpAPIReplica->UnregisterReplicaClass(kThingClass);
    if (bForgotten)
        gpAPINetwork->SetPlayerInfoReplicaClass(kNoReplicaClass);
    else
        Say("Replicas of the yard's classes remain.");
    gpAPINetwork->StopNetwork();
    meStep = Step::Stopping;
}

ReplicaDataHandle Match::Replicate(GameObjHandle hObj, u32 uiKind) const
{
    ThingFields fields{};
    fields.uiKind = uiKind;
    gpAPIGameObj->GetPos(hObj, nullptr, nullptr, &fields.vUp, &fields.vAt, &fields.vPlace);
    return gpAPIReplica->CreateReplica(kThingClass, &fields, kReplicaUserFlag_None);
}

void Match::Publish(ReplicaDataHandle hReplica, GameObjHandle hObj)
{
    if (hReplica == kReplicaDataHandleInvalid)
        return;
    ThingFields fields{};
    gpAPIGameObj->GetPos(hObj, nullptr, nullptr, &fields.vUp, &fields.vAt, &fields.vPlace);
    gpAPIPhysic->GetLinearVelocity(hObj, nullptr, fields.vVelocity);
    gpAPIPhysic->GetAngularVelocity(hObj, nullptr, fields.vSpin);
    gpAPIReplica->SetReplicaField(hReplica, kField_Place, &fields.vPlace);
    gpAPIReplica->SetReplicaField(hReplica, kField_Up, &fields.vUp);
    gpAPIReplica->SetReplicaField(hReplica, kField_At, &fields.vAt);
    gpAPIReplica->SetReplicaField(hReplica, kField_Velocity, &fields.vVelocity);
    gpAPIReplica->SetReplicaField(hReplica, kField_Spin, &fields.vSpin);
}

/// Pushes the copy of the other ball towards where it was last seen, as a body, so that it knocks
/// crates over here as it does there.
void Match::DrivePuppet() const
{
    if (mhOtherBall == kReplicaDataHandleInvalid)
        return;
    ThingFields seen{};
    (void)gpAPIReplica->GetReplicaField(mhOtherBall, kField_Place, &seen.vPlace);
    (void)gpAPIReplica->GetReplicaField(mhOtherBall, kField_Up, &seen.vUp);
    (void)gpAPIReplica->GetReplicaField(mhOtherBall, kField_At, &seen.vAt);
    (void)gpAPIReplica->GetReplicaField(mhOtherBall, kField_Velocity, &seen.vVelocity);
    (void)gpAPIReplica->GetReplicaField(mhOtherBall, kField_Spin, &seen.vSpin);
    const BUVector3 vLag = seen.vPlace - PlaceOf(mhPuppet);
    gpAPIGameObj->SetPos(mhPuppet, nullptr, &seen.vUp, &seen.vAt, nullptr);
    gpAPIPhysic->SetLinearVelocity(mhPuppet, nullptr, seen.vVelocity + vLag * kCatchUp);
    gpAPIPhysic->SetAngularVelocity(mhPuppet, nullptr, seen.vSpin);
}

/// The host's crates are the true ones: here they stand, move and fall where the host's do.
void Match::PlaceCrates() const
{
    for (u32 i = 0; i < kCrateCount; ++i) {
        if (mhCrateReplicas[i] == kReplicaDataHandleInvalid)
            continue;
        ThingFields seen{};
        (void)gpAPIReplica->GetReplicaField(mhCrateReplicas[i], kField_Place, &seen.vPlace);
        (void)gpAPIReplica->GetReplicaField(mhCrateReplicas[i], kField_Up, &seen.vUp);
        (void)gpAPIReplica->GetReplicaField(mhCrateReplicas[i], kField_At, &seen.vAt);
        (void)gpAPIReplica->GetReplicaField(mhCrateReplicas[i], kField_Velocity, &seen.vVelocity);
        (void)gpAPIReplica->GetReplicaField(mhCrateReplicas[i], kField_Spin, &seen.vSpin);
        gpAPIGameObj->SetPos(mhCrates[i], nullptr, &seen.vUp, &seen.vAt, &seen.vPlace);
        gpAPIPhysic->SetLinearVelocity(mhCrates[i], nullptr, seen.vVelocity);
        gpAPIPhysic->SetAngularVelocity(mhCrates[i], nullptr, seen.vSpin);
    }
}

/// One analytics event: {"metadata": {"event", "host", "frame", "seat", "user", "console",
/// "utc", "crates_change", "crates_standing", "group_members"}}, and, where it happened at a
/// place, that place, which crates stand, the frame, the console and the lobby's time as data.
void Match::Record(const char* pszEvent, const BUVector3* pvPlace) const
{
    const u64 uiConsole = gpAPINetwork->GetConsoleId();
    const u32 uiFrame = gpAPIEngine->GetFrameCount();
    const u32 uiStanding = Info().uiCratesStanding;
    // The lobby's clock, as it was when asked and moved on by the time since.
    const s64 iUtc = muiServerTime ? s64(muiServerTime) +
                                         (s64(gpAPIEngine->GetUnixUTCTime()) - s64(muiServerTimeAt))
                                   : 0;
    bool bOk = gpAPIComScore->BeginEvent() && gpAPIComScore->BeginMetaData() &&
               gpAPIComScore->WriteKeyString("event", pszEvent) &&
               gpAPIComScore->WriteKeyBool("host", mbHost) &&
               gpAPIComScore->WriteKeyUInt32("frame", uiFrame) &&
               gpAPIComScore->WriteKeyUInt8("seat", mbHost ? 1 : 2) &&
               gpAPIComScore->WriteKeyUInt64("user", gpAPINetwork->GetOnlineUserId()) &&
               gpAPIComScore->WriteKeyUInt64("console", uiConsole) &&
               gpAPIComScore->WriteKeyInt64("utc", iUtc) &&
               gpAPIComScore->WriteKeyInt8("crates_change", pvPlace ? -1 : 0) &&
               gpAPIComScore->WriteKeyInt32("crates_standing", s32(uiStanding)) &&
               gpAPIComScore->WriteKeyUInt32(
                   "group_members", gpAPINetwork->MatchMakingGetPlayerCountAdvertisedGroup()) &&
               gpAPIComScore->EndMetaData();
    if (bOk && pvPlace) {
        // Centimetres and decimetres, so that the values stay whole numbers.
        bOk = gpAPIComScore->BeginDataKeys();
        for (const char* pszKey :
             {"x_cm", "z_cm", "y_dm", "standing", "count", "frame", "console", "utc_ms"})
            bOk = bOk && gpAPIComScore->WriteString(pszKey);
        bOk = bOk && gpAPIComScore->EndDataKeys() && gpAPIComScore->BeginDataValues() &&
              gpAPIComScore->WriteInt32(s32(pvPlace->x * 100.0f)) &&
              gpAPIComScore->WriteInt32(s32(pvPlace->z * 100.0f)) &&
              gpAPIComScore->WriteInt8(s8(pvPlace->y * 10.0f)) && gpAPIComScore->BeginArray();
        for (const GameObjHandle hCrate : mhCrates) {
            BUVector3 vUp{};
            gpAPIGameObj->GetPos(hCrate, nullptr, nullptr, &vUp, nullptr, nullptr);
            bOk = bOk && gpAPIComScore->WriteBool(vUp.y > kUprightCos);
        }
        bOk = bOk && gpAPIComScore->EndArray() && gpAPIComScore->WriteUInt8(u8(uiStanding)) &&
              gpAPIComScore->WriteUInt32(uiFrame) && gpAPIComScore->WriteUInt64(uiConsole) &&
              gpAPIComScore->WriteInt64(iUtc * 1000) && gpAPIComScore->EndDataValues();
    }
    if (bOk && gpAPIComScore->EndEvent())
        gpAPIComScore->PushEvent(kAnalyticsCategory);
}

} // namespace

void NetPlayCrateDown(const BUVector3& vStood)
{
    if (gpMatch)
        gpMatch->CrateDown(vStood);
}

LOGIC_CLASS(Match);
