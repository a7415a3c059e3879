#pragma once

#include "API/APIGameObjTypes.h"
#include "Engine/Network/NWGameInfo.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"
#include "Platform/Online/zrLANDiscovery.h"

#include <memory>

class GOGameObj;
class NWPeerToPeer;
struct GetObjParams;

/// Resolves a logic handle as the network messages do: the current object, nothing for the last
/// found one, otherwise an object of any type. Null when none.
GOGameObj* NWResolveLogicObject(GameObjHandle hObj);

/// The front through which the network layer and the logic reach the game session: makes and
/// ends it, starts joins (a LAN join waits for the next update), owns the replica collection and
/// holds the handles of the logic's session and replica managers. Owned by the network manager;
/// main thread only.
class NWPeerToPeer final : public NWSessionOwner {
public:
    NWPeerToPeer();
    ~NWPeerToPeer() override;
    NWPeerToPeer(const NWPeerToPeer&) = delete;
    NWPeerToPeer& operator=(const NWPeerToPeer&) = delete;

    /// Makes the session; the argument is not used.
    bool Init(u32);
    void Quit();
    void Update(float fDeltaT);
    void LeaveSession();
    [[nodiscard]] bool IsSessionReadyToQuit() const;
    void SessionTerminated() override;
    bool Connect(const zrReference<NWGameInfo>& gameInfo);
    /// Keeps the game for the next update; false when a LAN join is already waiting.
    bool ConnectAdHoc(const zrReference<NWGameInfo>& gameInfo);
    bool ConnectToMatchMakingResult(NWMatchMakingInfo* pInfo);

    /// Stores the resolved handle, or the invalid one when nothing is found.
    void SetLogicSessionManager(GameObjHandle hObj, GetObjParams* pParams);
    /// Delivers a message to the logic's session manager at once; false when nobody receives it.
    bool SendToSessionManager(u32 uiMessage, void* pData) const;

    [[nodiscard]] NWSession* GetSession() const { return mpSession.get(); }

    // What the session needs of its owner.
    [[nodiscard]] NWReplicaCollection& GetReplicaCollection() override
    {
        return mReplicaCollection;
    }
    [[nodiscard]] bool CanAcceptJoins() const override { return mbCanAcceptJoins; }
    bool SendToLogic(NWLogicManager eManager, u32 uiMessage, void* pData) override;
    void ReportSessionError(u32 uiDetail) override;
    [[nodiscard]] bool IsAdHoc() const override;
    void ChangeGameInfo(const zrReference<NWGameInfo>& gameInfo) override;
    void SetLogicReplicaManager(GameObjHandle hObj, GetObjParams* pParams) override;

    std::unique_ptr<NWSession> mpSession;
    GameObjHandle mhLogicSessionManager = kGameObjHandleInvalid;
    GameObjHandle mhLogicReplicaManager = kGameObjHandleInvalid;
    NWReplicaCollection mReplicaCollection;
    zrReference<NWGameInfo> mpPendingJoinRequest;
    bool mbCanAcceptJoins = true;
};

enum NWDiscoveryState_e : u32 {
    kNWDiscoveryState_Idle = 0,
    kNWDiscoveryState_Searching = 1,
};

/// The local-network side: the game this console hosts, the server that answers searches for it,
/// and the games that a search has found (a list linked through `mpNext`). Owned by the network
/// manager; main thread only.
class NWDiscoveryMgrBC {
public:
    static constexpr u16 kDiscoveryPort = zrLANDiscoveryServer::kDefaultPort;
    static constexpr u32 kAdvertiseError = 22;
    static constexpr s32 kAdvertiseErrorDetail = 1005;

    NWDiscoveryMgrBC() = default;
    ~NWDiscoveryMgrBC();
    NWDiscoveryMgrBC(const NWDiscoveryMgrBC&) = delete;
    NWDiscoveryMgrBC& operator=(const NWDiscoveryMgrBC&) = delete;

    [[nodiscard]] zrReference<NWGameInfo> GetGameInfo(u32 uiIndex) const;
    [[nodiscard]] zrReference<NWGameInfo> GetHostCreatedGameInfo() const
    {
        return mpHostCreatedGame;
    }
    /// Answers searches with this game from now on. A console that hosts a session then, on the
    /// virtual clock, holds its next update until its first guest has come, answering searches
    /// meanwhile, so that the two consoles meet in the same frames run after run (zrNetImpl.h).
    void StartAdvertisingSession(const zrReference<NWGameInfo>& gameInfo);
    void StopAdvertisingSession();
    /// The hosted game's information has changed: searches are answered with it from now on.
    void ChangeGameInfo(const zrReference<NWGameInfo>& gameInfo);

    /// Searches the local network (or this machine, unless the console plays on the local
    /// network) for hosted games; what answers joins the list in later updates. On the virtual
    /// clock the next update waits for the first answer, unless a search has waited in vain.
    bool FindLANGames();
    /// Asks one console, by its dotted IPv4 address, for the game it hosts; what answers joins the
    /// list in later updates. False when the text is no such address or no question can be sent.
    bool FindGameOnAddress(const char* szAddress);
    void StopDiscovery();
    [[nodiscard]] NWDiscoveryState_e GetState() const
    {
        return mpDiscoveryClient ? kNWDiscoveryState_Searching : kNWDiscoveryState_Idle;
    }
    /// Answers searches and collects answers.
    void Update();
    /// The port that searches go to and are answered on (50000 unless told otherwise).
    void SetDiscoveryPort(u16 uiPort) { muiDiscoveryPort = uiPort; }

    /// Kept as a handle: the object may die while the network runs.
    GameObjHandle mhLogicDiscoveryManager = kGameObjHandleInvalid;
    zrReference<NWGameInfo> mpFirstDiscoveredGame;
    u32 muiGameCount = 0;
    zrReference<NWGameInfo> mpHostCreatedGame;
    std::unique_ptr<zrLANDiscoveryClient> mpDiscoveryClient;
    std::unique_ptr<zrLANDiscoveryServer> mpDiscoveryServer;

protected:
    void ForgetDiscoveredGames();
    bool Search(u32 uiAddress);

    u16 muiDiscoveryPort = kDiscoveryPort;
    bool mbAnswerLate = false; ///< a search waited for an answer in vain: the next ones do not
};

/// The console layer: makes the hosted game.
class NWDiscoveryMgrImp : public NWDiscoveryMgrBC {
public:
    /// A new game info of this console, with the game mode and the logic's block (copied at the
    /// layout's size), kept as the hosted game; its session id and key are drawn at random.
    zrReference<NWGameInfo> CreateGame(u32 uiMode, const void* pData);
};
