/*
 * Runs the network's way up and down as a table of steps driven by two fields, mTask and
 * mTaskStatus. Update starts a step that is Ready, pumps it, and hands a Done or Failed result to
 * OnDone or OnFailed, which pick the next step and leave it Ready for the following frame. Errors
 * from the steps, the lobby pump or other threads meet in one locked record, which Update empties
 * into a message to the logic before it turns the machine towards LeaveSession. The way up relies
 * on its order: the start parameters, the lobby service, the looked-up addresses and the
 * authentication client are each made by one step and used by a later one.
 */
#include "Engine/Network/NWConnectionStateMachine.h"

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Online/zrConsoleIdentity.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

/// Copies at most 127 characters and terminates.
void CopyHostName(char (&szOut)[128], const char* szName)
{
    // Zeroing the whole buffer is what terminates the name: strncpy adds no zero when it cuts, but
    // byte 127 is never written after this. A 200-character name keeps its first 127, and a null
    // name gives an empty string. The zeroing comes first, so szName must not point into szOut.
    std::memset(szOut, 0, sizeof(szOut));
    if (szName)
        std::strncpy(szOut, szName, NWConnectionStateMachineBC::kMaxHostNameLength);
}

/// A dotted IPv4 address in host order; false for anything else (a name to look up).
bool ParseDottedAddress(const char* szText, u32& uiAddress)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    char cExtra = 0;
    if (std::sscanf(szText, "%u.%u.%u.%u%c", &a, &b, &c, &d, &cExtra) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return false;
    uiAddress = a << 24 | b << 16 | c << 8 | d;
    return true;
}

} // namespace

NWConnectionStateMachineBC::~NWConnectionStateMachineBC()
{
    // The service holds this object as its event handler, so the connection is closed here, while
    // the members are still alive.
    if (mpLobbyService)
        mpLobbyService->disconnect();
}

bool NWConnectionStateMachineBC::IsShutdowning() const
{
    // Update asks this before it reacts to an error, so that an error raised on the way down does
    // not send the machine back to LeaveSession.
    return mTask == kNWConnectionTask_LeaveSession || mTask == kNWConnectionTask_LobbyDisconnect ||
           mTask == kNWConnectionTask_StopNetwork ||
           mTask == kNWConnectionTask_FriendServerDisconnect;
}

void NWConnectionStateMachineBC::SetAuthAddress(const char* szName, u16 uiPort)
{
    CopyHostName(mszKestrawinAuthAddress, szName);
    muiKestrawinAuthPort = uiPort;
}

void NWConnectionStateMachineBC::SetLSGAddress(const char* szName, u16 uiPort)
{
    CopyHostName(mszKestrawinLSGAddress, szName);
    muiKestrawinLSGPort = uiPort;
}

void NWConnectionStateMachineBC::RequestStopNetwork()
{
    // The DNS step may be left with a look-up under way; nothing waits for it any more, and one
    // left behind would make the next start's look-up count as failed.
    EndLookups();
    // Whatever step was running is dropped without its result being handled. Ready makes the next
    // StartTask begin LeaveSession, and the rest of the way down follows from OnDone and OnFailed.
    mTask = kNWConnectionTask_LeaveSession;
    mTaskStatus = kNWTaskStatus_Ready;
}

void NWConnectionStateMachineBC::SetNetworkErrorCode(NWErrorGroup_e eGroup, u32 uiCode, s32 iDetail)
{
    BUScopedLock lock(mPendingErrorCS);
    // A later error is often just a consequence of the first, so it is discarded until TellLogic
    // has emptied the record. The steps depend on this: they record a precise detail first, and
    // the general error from OnFailed then changes nothing.
    if (mbNetworkErrorPending)
        return;
    mLastErrorGroup = eGroup;
    muiLastErrorCode = uiCode;
    miLastErrorDetail = iDetail;
    mbNetworkErrorPending = true;
}

bool NWConnectionStateMachineBC::GetPendingNetworkErrorCode(NetLostConnectionError_MsgData* pOut)
{
    BUScopedLock lock(mPendingErrorCS);
    // The record stays pending, so TellLogic still delivers it. When false is returned pOut has
    // not been written.
    if (!mbNetworkErrorPending || !pOut)
        return false;
    *pOut = {mLastErrorGroup, muiLastErrorCode, miLastErrorDetail, false};
    return true;
}

void NWConnectionStateMachineBC::Update(float)
{
    // Start, pump and result can all happen in one call. NasLogin, for example, goes from Ready to
    // Pending to Done here and leaves SVLRequestToken Ready, which waits for the next frame.
    if (mTaskStatus == kNWTaskStatus_Ready)
        StartTask();
    // Done and Failed are let through as well because CheckDNS has to be pumped even after its
    // start has settled; the other steps look at Pending alone.
    if (mTaskStatus == kNWTaskStatus_Pending || mTaskStatus == kNWTaskStatus_Done ||
        mTaskStatus == kNWTaskStatus_Failed)
        PumpTask();
    if (mTaskStatus == kNWTaskStatus_Done || mTaskStatus == kNWTaskStatus_Failed)
        HandleResult();
    PumpLobby();
    // This comes after the step and the lobby pump, so an error recorded by either is told in the
    // same frame. Pumping is switched off because PumpLobby would otherwise record the same lost
    // connection again on its next run. A step that failed has already moved to a shutdown step,
    // which is left to carry on.
    if (mbNetworkErrorPending) {
        TellLogic();
        mbPumpLobbyConnection = false;
        if (!IsShutdowning())
            RequestStopNetwork();
    }
}

void NWConnectionStateMachineBC::PumpLobby()
{
    if (!mbPumpLobbyConnection || !mpLobbyService)
        return;
    // In a resting state the lobby is pumped only on frames divisible by the frequency: with the
    // default of 30, on frames 30, 60, 90 and so on. SetLobbyUpdateFreq ignores 0, which keeps
    // this modulo from dividing by zero.
    const bool bResting = mTask == kNWConnectionTask_Idle || mTask == kNWConnectionTask_Connected;
    if (bResting && gpEngineMgrPtr->GetFrameCount() % muiLobbyUpdateFreq != 0)
        return;
    mpLobbyService->pump();
    const zrLobbyStatus eStatus = mpLobbyService->getStatus();
    // Pumping is enabled only once PumpLobbyConnect has seen a connection, so a status other than
    // connected here means it was lost. The status itself becomes the error's detail.
    if (eStatus != ZR_LOBBY_CONNECTED) {
        SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_Lost, eStatus);
        mManager.mComScoreEventSystem.Suspend();
    }
}

void NWConnectionStateMachineBC::TellLogic()
{
    NetLostConnectionError_MsgData message{};
    {
        // The record is copied and cleared under the lock, but the message is sent after the lock
        // is released, so no receiver runs while it is held. An error that another thread records
        // in between is kept for a later frame.
        BUScopedLock lock(mPendingErrorCS);
        message = {mLastErrorGroup, muiLastErrorCode, miLastErrorDetail, true};
        mbNetworkErrorPending = false;
        muiLastErrorCode = 0;
        miLastErrorDetail = 0;
        mLastErrorGroup = kNWErrorGroup_None;
    }
    mManager.mPeerToPeer.SendToSessionManager(kMessage_NetLostConnection, &message);
}

// Steps ---------------------------------------------------------------------------------------

void NWConnectionStateMachineBC::StartTask()
{
    // Failed is the starting value so that a step without a case here fails at once, and
    // OnFailed's default then sends it to StopNetwork.
    NWTaskStatus_e eStatus = kNWTaskStatus_Failed;
    switch (mTask) {
    // Returning before the status is assigned leaves it Ready, so a resting state is neither
    // pumped nor given a result.
    case kNWConnectionTask_Idle:
    case kNWConnectionTask_Connected: return; // resting
    case kNWConnectionTask_PlatformInit: eStatus = StartPlatformInit(); break;
    case kNWConnectionTask_StartNetwork: eStatus = StartStartNetwork(); break;
    case kNWConnectionTask_NasLogin: eStatus = StartNasLogin(); break;
    case kNWConnectionTask_SVLRequestToken:
        // The console's service token: this host's login needs none, so it is empty.
        mNasTokenResult = {};
        eStatus = kNWTaskStatus_Pending;
        break;
    case kNWConnectionTask_CheckDNS: eStatus = StartCheckDNS(); break;
    case kNWConnectionTask_AuthenticateAccount: eStatus = StartAuthenticate(); break;
    case kNWConnectionTask_LobbyConnect: eStatus = StartLobbyConnect(); break;
    case kNWConnectionTask_LeaveSession:
        mManager.mPeerToPeer.LeaveSession();
        mbPumpLobbyConnection = false;
        eStatus = kNWTaskStatus_Pending;
        break;
    case kNWConnectionTask_LobbyDisconnect: eStatus = StartLobbyDisconnect(); break;
    case kNWConnectionTask_StopNetwork:
        mManager.ActivateUDSThread(false);
        // Cleared on each start of the step, so that PumpStopNetwork stops the kit again when the
        // step is retried.
        mbZRNetStopped = false;
        eStatus = kNWTaskStatus_Pending;
        break;
    default: break; // steps this console never enters
    }
    mTaskStatus = eStatus;
}

void NWConnectionStateMachineBC::PumpTask()
{
    switch (mTask) {
    case kNWConnectionTask_PlatformInit:
        // The result comes from the worker through the manager. StartPlatformInit sets it to
        // Pending before queuing the work, so an older result is not taken for this one.
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = mManager.GetPlatformInitStatus();
        break;
    case kNWConnectionTask_StartNetwork:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpStartNetwork();
        break;
    case kNWConnectionTask_NasLogin:
    case kNWConnectionTask_SVLRequestToken:
        // This host's login and token requests answer at once.
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = kNWTaskStatus_Done;
        break;
    case kNWConnectionTask_CheckDNS:
        // Pumped whatever the start gave, so that a failed start also ends the other look-up.
        mTaskStatus = PumpCheckDNS();
        break;
    case kNWConnectionTask_AuthenticateAccount:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpAuthenticate();
        break;
    case kNWConnectionTask_LobbyConnect:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpLobbyConnect();
        break;
    case kNWConnectionTask_LeaveSession:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpLeaveSession();
        break;
    case kNWConnectionTask_LobbyDisconnect:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpLobbyDisconnect();
        break;
    case kNWConnectionTask_StopNetwork:
        if (mTaskStatus == kNWTaskStatus_Pending)
            mTaskStatus = PumpStopNetwork();
        break;
    default: break;
    }
}

void NWConnectionStateMachineBC::HandleResult()
{
    if (mTaskStatus == kNWTaskStatus_Done)
        OnDone();
    else
        OnFailed();
    // OnDone and OnFailed only choose the step; this is what lets the next Update start it,
    // including when the same step was chosen again.
    mTaskStatus = kNWTaskStatus_Ready;
}

void NWConnectionStateMachineBC::OnDone()
{
    switch (mTask) {
    case kNWConnectionTask_PlatformInit: mTask = kNWConnectionTask_StartNetwork; break;
    // The local addresses and the peer-to-peer layer are set up once the kit reports that it has
    // started. Any mode but Online goes straight to Connected, so IsNetworkStarted can be true
    // without a lobby connection. The downcast is unchecked and requires the manager to be an
    // NWNetworkMgrImp.
    case kNWConnectionTask_StartNetwork:
        static_cast<NWNetworkMgrImp&>(mManager).AssignLocalAddresses();
        mManager.mPeerToPeer.Init(1);
        mTask = mManager.miCurrentMode == kNWConnectivityMode_Online ? kNWConnectionTask_NasLogin
                                                                     : kNWConnectionTask_Connected;
        break;
    case kNWConnectionTask_NasLogin: mTask = kNWConnectionTask_SVLRequestToken; break;
    case kNWConnectionTask_SVLRequestToken: mTask = kNWConnectionTask_CheckDNS; break;
    case kNWConnectionTask_CheckDNS: mTask = kNWConnectionTask_AuthenticateAccount; break;
    case kNWConnectionTask_AuthenticateAccount: mTask = kNWConnectionTask_LobbyConnect; break;
    // The connection id and the event log are taken from the lobby service after it has connected.
    // Resume here is the counterpart of the Suspend in PumpLobby.
    case kNWConnectionTask_LobbyConnect:
        muiConnectionId = mpLobbyService->getTaskManager()->getConnectionId();
        mManager.mComScoreEventSystem.Resume(mpLobbyService->getEventLog(false));
        mTask = kNWConnectionTask_Connected;
        break;
    case kNWConnectionTask_LeaveSession: mTask = kNWConnectionTask_LobbyDisconnect; break;
    case kNWConnectionTask_LobbyDisconnect: mTask = kNWConnectionTask_StopNetwork; break;
    case kNWConnectionTask_StopNetwork: mTask = kNWConnectionTask_Idle; break;
    default: break;
    }
}

void NWConnectionStateMachineBC::OnFailed()
{
    // The detail given here is the fallback of -1000. It reaches the logic only when the step
    // recorded nothing more exact, since the first error wins.
    const auto Fail = [this](NWConnectionError_e eCode, NWConnectionTask_e eNext) {
        SetNetworkErrorCode(kNWErrorGroup_Tarrow, eCode, kErrorDetailUnknown);
        mTask = eNext;
    };
    switch (mTask) {
    case kNWConnectionTask_PlatformInit:
        Fail(kNWConnectionError_PlatformInit, kNWConnectionTask_StopNetwork);
        break;
    case kNWConnectionTask_StartNetwork:
        Fail(kNWConnectionError_StartNetwork, kNWConnectionTask_StopNetwork);
        break;
    case kNWConnectionTask_NasLogin:
    case kNWConnectionTask_SVLRequestToken:
        // The login is ended here, so that the next start begins afresh.
        QuitLogin();
        mTask = kNWConnectionTask_StopNetwork;
        break;
    case kNWConnectionTask_CheckDNS:
        Fail(kNWConnectionError_CheckDNS, kNWConnectionTask_StopNetwork);
        break;
    case kNWConnectionTask_AuthenticateAccount:
        // A client that failed is not kept for the next start, which makes its own.
        mpAuthService.reset();
        Fail(kNWConnectionError_Authenticate, kNWConnectionTask_StopNetwork);
        break;
    // The lobby service has been asked to connect by now, so this failure takes the whole way
    // down, including LobbyDisconnect. The earlier steps have no lobby connection to close and go
    // directly to StopNetwork.
    case kNWConnectionTask_LobbyConnect:
        Fail(kNWConnectionError_LobbyConnect, kNWConnectionTask_LeaveSession);
        break;
    // Failures on the way down do not halt it: leaving and disconnecting move on regardless, and
    // StopNetwork is repeated on later frames until it succeeds.
    case kNWConnectionTask_LeaveSession: mTask = kNWConnectionTask_LobbyDisconnect; break;
    case kNWConnectionTask_LobbyDisconnect:
    case kNWConnectionTask_StopNetwork: mTask = kNWConnectionTask_StopNetwork; break;
    default: mTask = kNWConnectionTask_StopNetwork; break;
    }
}

NWTaskStatus_e NWConnectionStateMachineBC::StartPlatformInit()
{
    mManager.ActivateUDSThread(true);
    // The parameters are kept between starts, so the fields set below are written again each time,
    // and the address list is emptied.
    if (!mpNetStartParams)
        mpNetStartParams = std::make_unique<zrNetStartParams>();
    const HostOptions& options = HostGetOptions();
    mpNetStartParams->m_gamePort = options.uiNetPort;
    // Nothing listens beyond loopback unless the console plays on the local network.
    mpNetStartParams->m_bindAddress = options.bLan ? 0 : 0x7F000001;
    mpNetStartParams->m_acceptOutOfOrder = true;
    mpNetStartParams->m_localAddresses.clear();
    mpNetStartParams->m_threadStackSize = 32768;
    mpNetStartParams->m_online = mStartNetworkParams.mbOnline;
    // The mode is fixed for this run here. OnDone reads the current mode, so a later change of the
    // desired one has no effect on the path until the next start.
    mManager.miCurrentMode = mManager.miDesiredMode;
    // Pending has to be set before the task is queued; the other way round, it could overwrite a
    // result the worker had already given.
    mManager.SetPlatformInitStatus(kNWTaskStatus_Pending);
    mManager.PushUdsTask(kUdsThreadTask_PlatformInit);
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWConnectionStateMachineBC::StartStartNetwork()
{
    NWTaskStatus_e eStatus = kNWTaskStatus_Pending;
    // Needs the parameters made by PlatformInit. Detail 1 marks a start that was refused outright,
    // whereas PumpStartNetwork reports the kit's own status.
    if (!zrNetImpl::getInstance().start(*mpNetStartParams)) {
        SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_StartNetwork, 1);
        eStatus = kNWTaskStatus_Failed;
    }
    // Created on the first start and kept through later stops, even if the kit's start has just
    // failed.
    if (!mpLobbyService) {
        mpLobbyService = std::make_unique<zrLobbyService>();
        mpLobbyService->setEventHandler(this);
    }
    return eStatus;
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpStartNetwork()
{
    zrNetImpl& net = zrNetImpl::getInstance();
    net.pump();
    switch (const zrNetStatus eStatus = net.getStatus()) {
    case ZR_NET_PENDING: return kNWTaskStatus_Pending;
    case ZR_NET_DONE: return kNWTaskStatus_Done;
    // A status that is neither pending nor done ends the step, with that status as the detail.
    default:
        SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_StartNetwork, eStatus);
        return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWConnectionStateMachineBC::StartNasLogin()
{
    // A retry starts from a login that has been ended, never on top of the last one.
    QuitLogin();
    mbLoginStarted = true;
    return kNWTaskStatus_Pending;
}

void NWConnectionStateMachineBC::QuitLogin()
{
    // Clearing the token result keeps a token from an earlier login from reaching
    // StartAuthenticate.
    mbLoginStarted = false;
    mNasTokenResult = {};
}

NWTaskStatus_e NWConnectionStateMachineBC::StartCheckDNS()
{
    // The host's own setting of where the services are wins over the logic's.
    const HostOptions& options = HostGetOptions();
    if (!options.lobbyHost.empty()) {
        SetAuthAddress(options.lobbyHost.c_str(), options.uiLobbyPort);
        SetLSGAddress(options.lobbyHost.c_str(), options.uiLobbyPort);
    }
    // Refilling the table resets each result to Ready, which lifts a failure latched by an earlier
    // run. The entries point at members of this object, so the addresses and look-ups written
    // through them outlive the step.
    mLookups[0] = {mszKestrawinAuthAddress, &mAuthAddr, &mpAuthGetHostByName};
    mLookups[1] = {mszKestrawinLSGAddress, &mLsgAddr, &mpLsgGetHostByName};
    bool bPending = false;
    bool bFailed = false;
    for (Lookup& lookup : mLookups) {
        lookup.eResult = StartLookup(lookup);
        bPending |= lookup.eResult == kNWTaskStatus_Pending;
        bFailed |= lookup.eResult == kNWTaskStatus_Failed;
    }
    // Pending outranks Failed: if one name fails while the other is still being looked up, the
    // step waits for the second before it fails, and no look-up is left running.
    if (bPending)
        return kNWTaskStatus_Pending;
    return bFailed ? kNWTaskStatus_Failed : kNWTaskStatus_Done;
}

NWTaskStatus_e NWConnectionStateMachineBC::StartLookup(Lookup& lookup)
{
    // An address that is already valid is used again, and the name is not read in that case.
    if (lookup.pAddress->isValid())
        return kNWTaskStatus_Done;
    u32 uiAddress = 0;
    // The port 1 given with the address is not used for connecting: StartAuthenticate and
    // StartLobbyConnect take only the IP and add their configured ports.
    if (ParseDottedAddress(lookup.szName, uiAddress)) {
        *lookup.pAddress = zrCommonAddr(uiAddress, 1);
        return kNWTaskStatus_Done;
    }
    // A look-up object still in place means an earlier one was not finished off. This attempt
    // fails, and PumpCheckDNS deletes the leftover in the same Update, so the next start finds the
    // slot empty.
    if (*lookup.ppLookup)
        return kNWTaskStatus_Failed;
    *lookup.ppLookup = std::make_unique<zrGetHostByName>(4096);
    // When start refuses, the object stays in its slot until PumpCheckDNS sees the Failed result
    // and removes it.
    return (*lookup.ppLookup)->start(lookup.szName, kLookupTimeoutSeconds) ? kNWTaskStatus_Pending
                                                                           : kNWTaskStatus_Failed;
}

void NWConnectionStateMachineBC::EndLookups()
{
    // The loop goes over the addresses of the two owners so that it can empty them. Each look-up
    // is told to quit before it is deleted, and an empty slot is skipped, so calling this with
    // nothing under way does nothing.
    for (std::unique_ptr<zrGetHostByName>* ppLookup : {&mpAuthGetHostByName, &mpLsgGetHostByName}) {
        if (*ppLookup) {
            (*ppLookup)->quit();
            ppLookup->reset();
        }
    }
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpCheckDNS()
{
    bool bPending = false;
    bool bFailed = false;
    for (Lookup& lookup : mLookups) {
        // Settled results are not pumped again. PumpLookup answers Done for an empty slot, so
        // pumping a failed look-up after its deletion would turn the failure into a success.
        if (lookup.eResult != kNWTaskStatus_Failed && lookup.eResult != kNWTaskStatus_Done)
            lookup.eResult = PumpLookup(lookup);
        else if (lookup.eResult == kNWTaskStatus_Failed && *lookup.ppLookup) {
            (*lookup.ppLookup)->quit();
            lookup.ppLookup->reset();
        }
        bPending |= lookup.eResult == kNWTaskStatus_Pending;
        bFailed |= lookup.eResult == kNWTaskStatus_Failed;
    }
    if (bPending)
        return kNWTaskStatus_Pending;
    return bFailed ? kNWTaskStatus_Failed : kNWTaskStatus_Done;
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpLookup(Lookup& lookup)
{
    zrGetHostByName* pLookup = lookup.ppLookup->get();
    if (!pLookup)
        return kNWTaskStatus_Done;
    NWTaskStatus_e eResult = kNWTaskStatus_Failed;
    switch (const zrLookupStatus eStatus = pLookup->getStatus()) {
    // Pumps once and reports Pending; the new status is read on the next frame.
    case ZR_LOOKUP_PENDING: pLookup->pump(); return kNWTaskStatus_Pending;
    case ZR_LOOKUP_SUCCEEDED:
        // Only the first address is used. An empty list or an address of 0 leaves the result
        // Failed with no error recorded here, so OnFailed supplies the general one.
        if (pLookup->getNumAddresses() > 0) {
            *lookup.pAddress = zrCommonAddr(pLookup->getAddressAt(0), 1);
            if (pLookup->getAddressAt(0) != 0)
                eResult = kNWTaskStatus_Done;
        }
        break;
    default: SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_CheckDNS, eStatus); break;
    }
    // Success and failure both end here, with the object deleted; the outcome lives on in the
    // caller's Lookup entry.
    pLookup->quit();
    lookup.ppLookup->reset();
    return eResult;
}

NWTaskStatus_e NWConnectionStateMachineBC::StartAuthenticate()
{
    // A retry from PumpAuthenticate finds the client still there and reuses it with the new id.
    if (!mpAuthService) {
        mpAuthService = std::make_unique<zrAuthService>(
            muiKestrawinTitleID, zrCommonAddr(mAuthAddr.getPublicIP(), muiKestrawinAuthPort));
    }
    // The console names itself to the lobby by a random id stored once, never by its hardware
    // address. That id is as good as its account's name, so the game, and all it shows and logs,
    // sees only numbers made from it that give nothing of it away.
    const u64 uiStoredId = zrConsoleIdentity::getStoredId();
    // The name is "T" and the low 48 bits as 12 hex digits, padded with zeros: a stored id of
    // 0x1234ABCDEF012345 gives "Tabcdef012345", and 0x2A gives "T00000000002a".
    std::snprintf(mszUsername, sizeof(mszUsername), "T%012llx",
                  static_cast<unsigned long long>(uiStoredId & 0xFFFF'FFFF'FFFFull));
    muiConsoleId = zrConsoleIdentity::getPublicId();
    // Drops the low 16 bits and keeps the upper 48, so 0x1234ABCDEF012345 would give
    // 0x1234ABCDEF01.
    muiOnlineUserId = muiConsoleId >> 16;
    return mpAuthService->authorizeNASToken(mNasTokenResult.svltoken, uiStoredId, muiOnlineUserId,
                                            mszUsername)
               ? kNWTaskStatus_Pending
               : kNWTaskStatus_Failed;
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpAuthenticate()
{
    if (!mpAuthService)
        return kNWTaskStatus_Failed;
    // Zero means the request has finished, and the error code is read only then.
    if (mpAuthService->getStatus() != 0)
        return kNWTaskStatus_Pending;
    muiLobbyErrorCode = mpAuthService->getErrorCode();
    // A user name that already exists counts as success, so a console whose account was made
    // earlier goes on to the lobby.
    if (muiLobbyErrorCode == ZR_AUTH_NO_ERROR ||
        muiLobbyErrorCode == ZR_AUTH_CREATE_USERNAME_EXISTS)
        return kNWTaskStatus_Done;
    // Another console has claimed this console's id while the lobby had forgotten its account:
    // the id is lost, so the console goes on under a new one, once.
    if (muiLobbyErrorCode == ZR_AUTH_INVALID_CREDENTIALS && !mbIdentityRenewed) {
        // The flag is not cleared in this class, so a second refusal of this kind ends in the
        // error below instead of a loop. The renewal must precede StartAuthenticate, which reads
        // the stored id afresh and whose result becomes the step's status.
        mbIdentityRenewed = true;
        zrConsoleIdentity::renew();
        return StartAuthenticate();
    }
    SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_Authenticate, muiLobbyErrorCode);
    return kNWTaskStatus_Failed;
}

NWTaskStatus_e NWConnectionStateMachineBC::StartLobbyConnect()
{
    if (!mpLobbyService)
        return kNWTaskStatus_Failed;
    const zrAuthInfo* pAuth = mpAuthService ? mpAuthService->getAuthInfo() : nullptr;
    const bool bAccepted = mpLobbyService->connect(
        zrCommonAddr(mLsgAddr.getPublicIP(), muiKestrawinLSGPort), pAuth, true);
    // The authentication info was obtained from this client, so the client is released only after
    // connect has returned, whether or not the connection was accepted.
    mpAuthService.reset();
    if (bAccepted)
        return kNWTaskStatus_Pending;
    SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_LobbyConnect, 1);
    return kNWTaskStatus_Failed;
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpLobbyConnect()
{
    // Pumping stays off while connecting. PumpLobby runs later in the same Update and would report
    // a status of connecting as a lost connection.
    mbPumpLobbyConnection = false;
    if (!mpLobbyService)
        return kNWTaskStatus_Failed;
    mpLobbyService->pump();
    switch (mpLobbyService->getStatus()) {
    case ZR_LOBBY_CONNECTING: return kNWTaskStatus_Pending;
    case ZR_LOBBY_CONNECTED: mbPumpLobbyConnection = true; return kNWTaskStatus_Done;
    default:
        SetNetworkErrorCode(kNWErrorGroup_Tarrow, kNWConnectionError_LobbyConnect,
                            mpLobbyService->getErrorCode());
        return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpLeaveSession()
{
    // Quit waits until the session is ready for it, and the step stays Pending for as many frames
    // as that takes.
    if (!mManager.mPeerToPeer.IsSessionReadyToQuit())
        return kNWTaskStatus_Pending;
    mManager.mPeerToPeer.Quit();
    return kNWTaskStatus_Done;
}

NWTaskStatus_e NWConnectionStateMachineBC::StartLobbyDisconnect()
{
    // This is the normal path when the stop came before StartNetwork had made a lobby service: the
    // failure simply leads on to StopNetwork.
    if (!mpLobbyService)
        return kNWTaskStatus_Failed;
    mpLobbyService->disconnect();
    return kNWTaskStatus_Pending;
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpLobbyDisconnect()
{
    if (!mpLobbyService)
        return kNWTaskStatus_Failed;
    switch (mpLobbyService->getStatus()) {
    // Never having connected counts as disconnected, so a stop requested before the lobby step
    // passes straight through.
    case ZR_LOBBY_NOT_CONNECTED:
    case ZR_LOBBY_DISCONNECTED: return kNWTaskStatus_Done;
    case ZR_LOBBY_DISCONNECTING: return kNWTaskStatus_Pending;
    default: return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWConnectionStateMachineBC::PumpStopNetwork()
{
    zrNetImpl& net = zrNetImpl::getInstance();
    if (!mbZRNetStopped) {
        net.stop();
        // The parameters outlive the stop, so the socket number in them is reset and the next
        // start does not see the old one.
        if (mpNetStartParams)
            mpNetStartParams->m_socket = -1;
        mbZRNetStopped = true;
    }
    // Not stopped yet is reported as Failed, not Pending. OnFailed chooses StopNetwork again
    // without recording an error, so the step runs anew on the next frame.
    if (net.getStatus() != ZR_NET_STOPPED)
        return kNWTaskStatus_Failed;
    // The platform layer is shut down only after the kit has reported that it stopped. The ids
    // belong to the connection that has ended and are cleared with it.
    NWPlatformInit::Stop();
    muiOnlineUserId = 0;
    muiConnectionId = 0;
    return kNWTaskStatus_Done;
}
