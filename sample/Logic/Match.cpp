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

#include <array>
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
constexpr u32 kTask_Advertise = 1;
constexpr u32 kTask_FindSessions = 2;
constexpr u32 kDirectJoinGameType = 1;
constexpr u32 kAnalyticsCategory = 1;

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
/// "-Lan" for the local network in place of the lobby): the host advertises the game, the other
/// finds and joins it. Each console replicates its own ball, the host the crates too; each shows
/// the other's ball with a second one, which waits asleep until then and stays where it was last
/// seen when its player leaves, and the guest places its crates where the host's are. − leaves.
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

    /// The host records each crate that falls while a second player is there.
    void CrateDown(const BUVector3& vStood)
    {
        if (mbHost && mhOtherBall != kReplicaDataHandleInvalid)
            Record("crate_down", &vStood);
    }

private:
    enum States_e : u32 { kState_Playing, kState_Count };
    enum class Step : u8 { Off, Connecting, Hosting, Searching, Joining, Playing, Left };

    void Start(u32);
    void Play(float fDelta);
    void Connected();
    void Search();
    void Join();
    void Created(const NetReplicaCreate_MsgData& created);
    void Destroyed(const NetReplicaDestroy_MsgData& destroyed);
    void Leave();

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
    float mfRetry = 0.0f; ///< Seconds until the next search.
    GameObjHandle mhBall = kGameObjHandleInvalid;
    GameObjHandle mhPuppet = kGameObjHandleInvalid;
    std::array<GameObjHandle, kCrateCount> mhCrates{};
    ReplicaDataHandle mhOwnBall = kReplicaDataHandleInvalid;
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
    mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
    mhPuppet = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "OtherBall"_crc);
    for (u32 i = 0; i < kCrateCount; ++i) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "Crate%u", i + 1);
        mhCrates[i] = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, BUCRCGenerate(szName));
    }
    mhCrateReplicas.fill(kReplicaDataHandleInvalid);

    gpAPINetwork->SetConnectivityMode(mbLan ? kMode_AdHoc : kMode_Online);
    gpAPINetwork->SetGameInfoDesc(nullptr, 0);
    gpAPINetwork->SessionSetManager(kGameObjHandleCurrent, nullptr);
    gpAPIReplica->SetReplicaManager(kGameObjHandleCurrent, nullptr);
    const ReplicaClassDesc desc = ThingClass();
    (void)gpAPIReplica->RegisterReplicaClass(kThingClass, &desc);
    // Events reach the lobby's log within a second, not at the end of a long game.
    gpAPIComScore->SetFlushInterval(0.5f);
    gpAPINetwork->StartNetwork(!mbLan);
    meStep = Step::Connecting;
}

void Match::Play(float fDelta)
{
    switch (meStep) {
    case Step::Connecting: {
        u32 uiTask = 0;
        NWTaskStatus_e eStatus = kNWTaskStatus_Ready;
        gpAPINetwork->GetConnectionStateMachineTaskUpdate(&uiTask, &eStatus);
        if (uiTask == kConnectionStep_Connected)
            Connected();
        break;
    }
    case Step::Searching:
        if (mbLan && gpAPINetwork->DiscoveryGetGameCount() > 0)
            Join();
        else if ((mfRetry -= fDelta) <= 0.0f)
            Search();
        break;
    default: break;
    }

    if (meStep != Step::Playing)
        return;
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

void Match::Connected()
{
    if (!mbHost) {
        Say("Looking for a game in the courtyard.");
        return Search();
    }
    if (!gpAPINetwork->CreateGameInfo(mbLan ? 0 : 1, nullptr) || !gpAPINetwork->SessionHost()) {
        Say("The courtyard cannot be hosted.");
        meStep = Step::Off;
        return;
    }
    gpAPINetwork->SessionSetMaxNbPlayers(2);
    if (mbLan)
        gpAPINetwork->DiscoveryStartAdvertising();
    else
        (void)gpAPINetwork->MatchMakingStartTask(kTask_Advertise);
    mhOwnBall = Replicate(mhBall, kBallKind);
    for (u32 i = 0; i < kCrateCount; ++i)
        mhCrateReplicas[i] = Replicate(mhCrates[i], i + 1);
    Say("Hosting the courtyard; waiting for a second player.");
    meStep = Step::Playing;
}

void Match::Search()
{
    meStep = Step::Searching;
    mfRetry = 1.0f;
    if (mbLan) {
        (void)gpAPINetwork->DiscoveryFindLANGames();
        return;
    }
    gpAPINetwork->MatchMakingSetMaxNbGroups(4);
    (void)gpAPINetwork->MatchMakingStartTask(kTask_FindSessions);
    mfRetry = 1e9f; // until the search has ended
}

void Match::Join()
{
    if (gpAPINetwork->SessionJoin(0))
        meStep = Step::Joining;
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
        if (note.currentTask != kTask_FindSessions || meStep != Step::Searching)
            return 1;
        if (note.taskStatus == kNWTaskStatus_Done && gpAPINetwork->DiscoveryGetGameCount() > 0)
            Join();
        else
            mfRetry = 0.5f; // nothing yet: the host may not have advertised
        return 1;
    }
    case kMessage_NetJoinAccepted:
        gpAPIGameObj->SetPos(mhBall, nullptr, nullptr, nullptr, &kGuestStart);
        gpAPIPhysic->SetActivationState(mhBall, nullptr, kPSActivationState_Active);
        mhOwnBall = Replicate(mhBall, kBallKind);
        std::printf("Joined the host's game in frame %u.\n", gpAPIEngine->GetFrameCount());
        std::fflush(stdout);
        meStep = Step::Playing;
        return 1;
    case kMessage_NetJoinRefused:
        Say("The host refused to let this console join.");
        meStep = Step::Off;
        return 1;
    case kMessage_NetSessionReady:
        if (!mbHost && !mbStarted) {
            mbStarted = true;
            Record("session_start");
        }
        return 1;
    case kMessage_NetSessionEnded: Record("session_end"); return 1;
    case kMessage_NetLostConnection: Say("The online services cannot be reached."); return 1;
    case kMessage_NetReplicasCreated:
        Created(*static_cast<const NetReplicaCreate_MsgData*>(pData));
        return 1;
    case kMessage_NetReplicasDestroyed:
        Destroyed(*static_cast<const NetReplicaDestroy_MsgData*>(pData));
        return 1;
    default: return 0;
    }
}

void Match::Created(const NetReplicaCreate_MsgData& created)
{
    for (u32 i = 0; i < created.uiNumReplicas; ++i) {
        const ReplicaDataHandle hReplica = created.phReplicaHandles[i];
        u32 uiKind = 0;
        (void)gpAPIReplica->GetReplicaField(hReplica, kField_Kind, &uiKind);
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
        Say(mbHost ? "A second player has joined." : "The host's ball is in the yard.");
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
        gpAPIPhysic->SetLinearVelocity(mhPuppet, nullptr, kvZero);
        gpAPIPhysic->SetAngularVelocity(mhPuppet, nullptr, kvZero);
        const BUVector3 vTheirs = PlaceOf(mhPuppet), vMine = PlaceOf(mhBall);
        std::printf("The other player has left: their ball rests at (%.2f, %.2f, %.2f), this one "
                    "at (%.2f, %.2f, %.2f).\n",
                    vTheirs.x, vTheirs.y, vTheirs.z, vMine.x, vMine.y, vMine.z);
        TellView();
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
    meStep = Step::Left;
    gpAPINetwork->SessionLeave();
}

ReplicaDataHandle Match::Replicate(GameObjHandle hObj, u32 uiKind) const
{
    ThingFields fields{};
    fields.uiKind = uiKind;
    gpAPIGameObj->GetPos(hObj, nullptr, nullptr, &fields.vUp, &fields.vAt, &fields.vPlace);
    return gpAPIReplica->CreateReplica(kThingClass, &fields, 0);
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

/// One analytics event: {"metadata": {"event": ..., "host": ..., "frame": ...}, and where it
/// happened when there is a place}.
void Match::Record(const char* pszEvent, const BUVector3* pvPlace) const
{
    bool bOk = gpAPIComScore->BeginEvent() && gpAPIComScore->BeginMetaData() &&
               gpAPIComScore->WriteKeyString("event", pszEvent) &&
               gpAPIComScore->WriteKeyBool("host", mbHost) &&
               gpAPIComScore->WriteKeyUInt32("frame", gpAPIEngine->GetFrameCount()) &&
               gpAPIComScore->EndMetaData();
    if (bOk && pvPlace) {
        // Centimetres, so that the values stay whole numbers.
        bOk = gpAPIComScore->BeginDataKeys() && gpAPIComScore->WriteString("x_cm") &&
              gpAPIComScore->WriteString("z_cm") && gpAPIComScore->EndDataKeys() &&
              gpAPIComScore->BeginDataValues() &&
              gpAPIComScore->WriteInt32(s32(pvPlace->x * 100.0f)) &&
              gpAPIComScore->WriteInt32(s32(pvPlace->z * 100.0f)) && gpAPIComScore->EndDataValues();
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
