/*
 * Passes requests between the network layer, the logic and the game session, and advertises or
 * finds games on the local network. CreateGame makes the hosted game and a discovery server then
 * answers for it; a search gathers answers into a linked list over later updates. A LAN join made
 * through ConnectAdHoc waits for the next Update, which hands it to the session. Messages to the
 * logic go through stored handles, while errors and changed game information travel through
 * gpNetworkMgrPtr.
 */
#include "Engine/Network/NWPeerToPeer.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Online/zrUtility.h"

#include <cstring>

GOGameObj* NWResolveLogicObject(GameObjHandle hObj)
{
    // Tested first, so with no object manager even the current-object handle gives null.
    if (!gpGameObjMgrPtr || hObj == kGameObjHandleLastFound || hObj == kGameObjHandleInvalid)
        return nullptr;
    if (hObj == kGameObjHandleCurrent)
        return GOGameObjMgr::GetCurrentGameObj();
    return gpGameObjMgrPtr->GetObjEx(hObj, nullptr, nullptr, kGameObjectType_Any);
}

// Front ----------------------------------------------------------------------------------------

NWPeerToPeer::NWPeerToPeer()
{
    NWSessionOwner::SetCurrent(this);
}

NWPeerToPeer::~NWPeerToPeer()
{
    // The session is ended while this front is still registered as owner; the registration is then
    // cleared only if no other owner has replaced it.
    Quit();
    mpPendingJoinRequest.release();
    if (NWSessionOwner::GetCurrent() == this)
        NWSessionOwner::SetCurrent(nullptr);
}

bool NWPeerToPeer::Init(u32)
{
    // The old session ends before the new one is built, and a join still waiting from before is
    // dropped, not carried into the new session.
    Quit();
    mpSession = std::make_unique<NWSession>(this);
    mpSession->Init();
    mpPendingJoinRequest.release();
    return true;
}

void NWPeerToPeer::Quit()
{
    if (!mpSession)
        return;
    mpSession->SessionTerminated();
    mpSession.reset();
}

void NWPeerToPeer::Update(float fDeltaT)
{
    if (mpPendingJoinRequest) {
        const zrReference<NWGameInfo> gameInfo = std::move(mpPendingJoinRequest);
        // Emptied before Connect, so a new ConnectAdHoc is accepted again and a failed join is not
        // retried every frame.
        mpPendingJoinRequest.release();
        Connect(gameInfo);
    }
    if (mpSession)
        mpSession->Update(fDeltaT);
}

void NWPeerToPeer::LeaveSession()
{
    if (mpSession)
        mpSession->Leave();
}

bool NWPeerToPeer::IsSessionReadyToQuit() const
{
    return !mpSession || mpSession->getStatus() == ZR_SESSION_NOT_CONNECTED;
}

void NWPeerToPeer::SessionTerminated()
{
    if (mpSession)
        mpSession->SessionTerminated();
    mReplicaCollection.CleanCollection();
}

bool NWPeerToPeer::SendToLogic(NWLogicManager eManager, u32 uiMessage, void* pData)
{
    const GameObjHandle hObj =
        eManager == NWLogicManager::Session ? mhLogicSessionManager : mhLogicReplicaManager;
    // Resolved at each send because the object may have died since its handle was stored; the
    // caller then gets false.
    const GOGameObj* pObj = NWResolveLogicObject(hObj);
    if (!pObj)
        return false;
    pObj->SendMessage(uiMessage, pData);
    return true;
}

void NWPeerToPeer::ReportSessionError(u32 uiDetail)
{
    if (gpNetworkMgrPtr)
        gpNetworkMgrPtr->mConnectionStateMachine.SetNetworkErrorCode(kNWErrorGroup_Tarrow, 0,
                                                                     s32(uiDetail));
}

bool NWPeerToPeer::IsAdHoc() const
{
    return gpNetworkMgrPtr && gpNetworkMgrPtr->miCurrentMode == kNWConnectivityMode_AdHoc;
}

void NWPeerToPeer::ChangeGameInfo(const zrReference<NWGameInfo>& gameInfo)
{
    if (gpNetworkMgrPtr)
        gpNetworkMgrPtr->mDiscoveryManager.ChangeGameInfo(gameInfo);
}

void NWPeerToPeer::SetLogicReplicaManager(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = gpGameObjMgrPtr ? gpGameObjMgrPtr->GetObj(hObj, pParams) : nullptr;
    // Keeps the found object's own handle, so that a relative one, such as the current object,
    // does not mean something else by the time of a send.
    mhLogicReplicaManager = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

bool NWPeerToPeer::Connect(const zrReference<NWGameInfo>& gameInfo)
{
    return mpSession && gameInfo && mpSession->Join(gameInfo);
}

bool NWPeerToPeer::ConnectAdHoc(const zrReference<NWGameInfo>& gameInfo)
{
    // A second request does not replace the waiting one. Whether a session exists is tested only
    // when Connect runs in the next update.
    if (mpPendingJoinRequest || !gameInfo)
        return false;
    mpPendingJoinRequest = gameInfo;
    return true;
}

bool NWPeerToPeer::ConnectToMatchMakingResult(NWMatchMakingInfo* pInfo)
{
    return mpSession && pInfo && mpSession->Join(pInfo);
}

void NWPeerToPeer::SetLogicSessionManager(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = gpGameObjMgrPtr ? gpGameObjMgrPtr->GetObj(hObj, pParams) : nullptr;
    mhLogicSessionManager = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

bool NWPeerToPeer::SendToSessionManager(u32 uiMessage, void* pData) const
{
    // The cast is needed because the owner interface declares SendToLogic non-const; the method
    // itself changes no member of this object.
    return const_cast<NWPeerToPeer*>(this)->SendToLogic(NWLogicManager::Session, uiMessage, pData);
}

// Discovery ------------------------------------------------------------------------------------

namespace {

/// Searches and answers stay on this machine unless the console plays on the local network.
u32 LocalScope(bool bAnswering)
{
    // On the local network a server answers on any interface (0) and a search is broadcast;
    // otherwise both use the loopback address.
    if (HostGetOptions().bLan)
        return bAnswering ? 0 : 0xFFFFFFFF;
    return 0x7F000001;
}

} // namespace

NWDiscoveryMgrBC::~NWDiscoveryMgrBC()
{
    StopDiscovery();
    StopAdvertisingSession();
}

zrReference<NWGameInfo> NWDiscoveryMgrBC::GetGameInfo(u32 uiIndex) const
{
    // With three games in the list, index 2 takes two steps to the last one, and index 3 runs off
    // the end and gives null.
    zrReference<NWGameInfo> game = mpFirstDiscoveredGame;
    for (u32 i = 0; game && i < uiIndex; ++i)
        game = game->mpNext;
    return game;
}

void NWDiscoveryMgrBC::StartAdvertisingSession(const zrReference<NWGameInfo>& gameInfo)
{
    if (mpDiscoveryServer)
        return;
    mpDiscoveryServer = std::make_unique<zrLANDiscoveryServer>();
    const bool bStarted = mpDiscoveryServer->start(gameInfo, LocalScope(true), muiDiscoveryPort);
    if (!gpNetworkMgrPtr)
        return;
    if (!bStarted) {
        gpNetworkMgrPtr->mConnectionStateMachine.SetNetworkErrorCode(
            kNWErrorGroup_UDS, kAdvertiseError, kAdvertiseErrorDetail);
        return;
    }
    if (const NWSession* pSession = gpNetworkMgrPtr->mPeerToPeer.GetSession();
        pSession && pSession->IsHost())
        zrNetImpl::getInstance().expectConnection();
}

void NWDiscoveryMgrBC::StopAdvertisingSession()
{
    if (mpDiscoveryServer) {
        mpDiscoveryServer->stop();
        mpDiscoveryServer.reset();
    }
    // Released even when no server runs, so a game that was made but not advertised is forgotten
    // too.
    mpHostCreatedGame.release();
}

void NWDiscoveryMgrBC::ChangeGameInfo(const zrReference<NWGameInfo>& gameInfo)
{
    if (mpDiscoveryServer)
        mpDiscoveryServer->setGameInfo(gameInfo);
}

bool NWDiscoveryMgrBC::FindLANGames()
{
    return Search(LocalScope(false));
}

bool NWDiscoveryMgrBC::FindGameOnAddress(const char* szAddress)
{
    u32 uiAddress = 0;
    // Text that does not parse stops the chain before Search, so the current search and the games
    // found so far stay as they were.
    return szAddress && zrLANDiscoveryClient::parseAddress(szAddress, uiAddress) &&
           Search(uiAddress);
}

bool NWDiscoveryMgrBC::Search(u32 uiAddress)
{
    // muiGameCount doubles as the position in the client's found list, so it has to return to zero
    // whenever a new client is made.
    StopDiscovery();
    ForgetDiscoveredGames();
    mpDiscoveryClient = std::make_unique<zrLANDiscoveryClient>();
    if (mpDiscoveryClient->search(uiAddress, muiDiscoveryPort, !mbAnswerLate))
        return true;
    mpDiscoveryClient.reset();
    return false;
}

void NWDiscoveryMgrBC::StopDiscovery()
{
    if (mpDiscoveryClient) {
        mpDiscoveryClient->stop();
        mpDiscoveryClient.reset();
    }
}

void NWDiscoveryMgrBC::ForgetDiscoveredGames()
{
    // Unlinked one by one, so that a long list is not released recursively.
    while (mpFirstDiscoveredGame) {
        // The next game is held before the link is cut; otherwise the rest of the list could be
        // released along with it.
        zrReference<NWGameInfo> next = mpFirstDiscoveredGame->mpNext;
        mpFirstDiscoveredGame->mpNext.release();
        mpFirstDiscoveredGame = next;
    }
    muiGameCount = 0;
}

void NWDiscoveryMgrBC::Update()
{
    if (mpDiscoveryServer)
        mpDiscoveryServer->pump();
    if (!mpDiscoveryClient)
        return;
    mpDiscoveryClient->pump();
    // Once set, the flag stays set for later searches, because the result is only ever or-ed in.
    mbAnswerLate |= mpDiscoveryClient->isLate();
    const auto& found = mpDiscoveryClient->getFound();
    // Answers arrive in order and each console once: the new ones are those past the count.
    zrReference<NWGameInfo> last = GetGameInfo(muiGameCount == 0 ? 0 : muiGameCount - 1);
    // The list holds the games counted so far, so a counted one ends it.
    BUAssert((muiGameCount == 0) == !mpFirstDiscoveredGame && (muiGameCount == 0 || last));
    // With 2 games counted and 4 answers found, last is the second game and the loop goes on with
    // found[2] and found[3].
    for (u32 i = muiGameCount; i < found.size(); ++i) {
        auto* pGame = dynamic_cast<NWGameInfo*>(found[i].gameInfo.get());
        if (!pGame)
            continue;
        pGame->mfDiscoveredTimeStamp = float(zrNetImpl::nowMs()) / 1000.0f;
        zrReference<NWGameInfo> game(pGame);
        if (!mpFirstDiscoveredGame)
            mpFirstDiscoveredGame = game;
        else
            last->mpNext = game;
        last = game;
        ++muiGameCount;
    }
}

zrReference<NWGameInfo> NWDiscoveryMgrImp::CreateGame(u32 uiMode, const void* pData)
{
    if (!gpNetworkMgrPtr)
        return nullptr;
    zrReference<NWGameInfo> game(new NWGameInfo(gpNetworkMgrPtr->GetGameInfoLayout()));
    game->muiGameMode = u8(uiMode);
    if (pData)
        game->SetGameInfo(pData);
    game->m_titleId = gpNetworkMgrPtr->mConnectionStateMachine.muiKestrawinTitleID;
    static_assert(sizeof(game->m_secID.m_bytes) % 4 == 0 &&
                  sizeof(game->m_secKey.m_bytes) % 4 == 0);
    // Each draw fills 4 bytes, so an array of 8 would take two draws, at offsets 0 and 4. The
    // static_assert keeps the last copy from running past the end.
    for (u32 i = 0; i < game->m_secID.m_bytes.size(); i += 4) {
        const u32 uiRandom = zrTrulyRandomImpl::getRandomUInt();
        std::memcpy(&game->m_secID.m_bytes[i], &uiRandom, 4);
    }
    for (u32 i = 0; i < game->m_secKey.m_bytes.size(); i += 4) {
        const u32 uiRandom = zrTrulyRandomImpl::getRandomUInt();
        std::memcpy(&game->m_secKey.m_bytes[i], &uiRandom, 4);
    }
    if (const auto local = zrNetImpl::getInstance().getLocalCommonAddr())
        game->m_hostAddress = *local;
    // Keeping the game does not advertise it: that takes StartAdvertisingSession, or
    // ChangeGameInfo when a server is already running.
    mpHostCreatedGame = game;
    return game;
}
