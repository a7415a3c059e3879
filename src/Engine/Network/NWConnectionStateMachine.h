#pragma once

#include "API/APINetworkTypes.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Platform/Online/zrGetHostByName.h"
#include "Platform/Online/zrLobbyService.h"
#include "Platform/Online/zrNetImpl.h"

#include <memory>

class NWNetworkMgrBC;

enum NWConnectionTask_e : u32 {
    kNWConnectionTask_Idle = 0,
    kNWConnectionTask_PlatformInit = 1,
    kNWConnectionTask_StartNetwork = 2,
    kNWConnectionTask_CheckDNS = 3,
    kNWConnectionTask_CreateAccount = 4,
    kNWConnectionTask_AuthenticateAccount = 5,
    kNWConnectionTask_LobbyConnect = 6,
    kNWConnectionTask_Connected = 7,
    kNWConnectionTask_LeaveSession = 8,
    kNWConnectionTask_LobbyDisconnect = 9,
    kNWConnectionTask_StopNetwork = 10,
    kNWConnectionTask_FriendServerLogon = 11,
    kNWConnectionTask_FriendServerDisconnect = 12,
    kNWConnectionTask_RequestAuthenticationToken = 13,
    kNWConnectionTask_NasLogin = 14,
    kNWConnectionTask_SVLRequestToken = 15,
};

/// Error codes of the engine's own group, by the step that raised them.
enum NWConnectionError_e : u32 {
    kNWConnectionError_Lost = 0,
    kNWConnectionError_PlatformInit = 1,
    kNWConnectionError_StartNetwork = 2,
    kNWConnectionError_CheckDNS = 3,
    kNWConnectionError_Authenticate = 4,
    kNWConnectionError_CreateAccount = 5,
    kNWConnectionError_LobbyConnect = 6,
};

struct NWNetStartParams {
    bool mbOnline = true;
    bool mbFakeLag = false;
    float mfLagMin = 0.0f;
    float mfLagMax = 0.0f;
    float mfLagAvg = 0.0f;
    float mfLagDropPercent = 0.0f;
};

/// The service token request's result, as the console's login library gives it.
struct DWCSvlResult {
    int status = 0;
    char svlhost[65] = {};
    char svltoken[301] = {};
};

/// Takes the console from network off to connected to the lobby and back, one step per frame at
/// most and never blocking: socket start-up (on the worker), the kit network, the console's login
/// and token, the two name look-ups, authentication, the lobby. Keeps the one network error record
/// and tells the logic of each error once (message 44), then takes the network down. Owned by the
/// network manager; main thread, except the error record, which any thread may fill.
class NWConnectionStateMachineBC : public zrLobbyEventHandler {
public:
    static constexpr s32 kErrorDetailUnknown = -1000;
    static constexpr u32 kDefaultLobbyUpdateFreq = 30;
    static constexpr float kLookupTimeoutSeconds = 5.0f;
    static constexpr u32 kMaxHostNameLength = 127;

    explicit NWConnectionStateMachineBC(NWNetworkMgrBC& manager) : mManager(manager) {}
    ~NWConnectionStateMachineBC() override;
    NWConnectionStateMachineBC(const NWConnectionStateMachineBC&) = delete;
    NWConnectionStateMachineBC& operator=(const NWConnectionStateMachineBC&) = delete;

    /// Once per frame, in the network update.
    void Update(float fDeltaT);
    /// Starts the way down at LeaveSession.
    void RequestStopNetwork();
    /// Records an error unless one is waiting to be told: the first wins. Any thread.
    void SetNetworkErrorCode(NWErrorGroup_e eGroup, u32 uiCode, s32 iDetail);
    /// The waiting error, marked not fatal; false when none. Clears nothing. Any thread.
    bool GetPendingNetworkErrorCode(NetLostConnectionError_MsgData* pOut);
    [[nodiscard]] bool IsNetworkStarted() const { return mTask == kNWConnectionTask_Connected; }
    [[nodiscard]] bool IsShutdowning() const;

    // The logic's settings; names are cut to 127 characters.
    void SetAuthAddress(const char* szName, u16 uiPort);
    void SetLSGAddress(const char* szName, u16 uiPort);
    void SetLobbyUpdateFreq(u32 uiFrames)
    {
        if (uiFrames != 0)
            muiLobbyUpdateFreq = uiFrames;
    }

    [[nodiscard]] zrLobbyService* GetLobbyService() const { return mpLobbyService.get(); }

    NWNetStartParams mStartNetworkParams;
    std::unique_ptr<zrNetStartParams> mpNetStartParams;
    char mszUsername[100] = {};
    u64 muiConsoleId = 0;
    NWTaskStatus_e mTaskStatus = kNWTaskStatus_Ready;
    NWConnectionTask_e mTask = kNWConnectionTask_Idle;
    std::unique_ptr<zrLobbyService> mpLobbyService;
    zrCommonAddr mAuthAddr;
    zrCommonAddr mLsgAddr;
    std::unique_ptr<zrGetHostByName> mpAuthGetHostByName;
    std::unique_ptr<zrGetHostByName> mpLsgGetHostByName;
    std::unique_ptr<zrAuthService> mpAuthService;
    u64 muiOnlineUserId = 0;
    u64 muiConnectionId = 0;
    BUCriticalSection mPendingErrorCS{"NetworkError"};
    DWCSvlResult mNasTokenResult;
    char mszKestrawinAuthAddress[128] = {};
    char mszKestrawinLSGAddress[128] = {};
    u16 muiKestrawinAuthPort = 0;
    u16 muiKestrawinLSGPort = 0;
    u32 muiKestrawinTitleID = 0;
    u32 muiLobbyUpdateFreq = kDefaultLobbyUpdateFreq;
    NWErrorGroup_e mLastErrorGroup = kNWErrorGroup_None;
    u32 muiLastErrorCode = 0;
    s32 miLastErrorDetail = 0;
    s32 muiLobbyErrorCode = 0;
    bool mbPumpLobbyConnection = false;
    bool mbNetworkErrorPending = false;
    bool mbZRNetStopped = false;
    bool mbIdentityRenewed = false; ///< the stored id was found taken and replaced, this run

private:
    /// One name look-up of the DNS step. A failure stays latched until the step starts anew, so
    /// that a look-up deleted after failing never counts as done.
    struct Lookup {
        const char* szName = nullptr;
        zrCommonAddr* pAddress = nullptr;
        std::unique_ptr<zrGetHostByName>* ppLookup = nullptr;
        NWTaskStatus_e eResult = kNWTaskStatus_Ready;
    };

    void StartTask();
    void PumpTask();
    void HandleResult();
    void PumpLobby();
    void TellLogic();

    NWTaskStatus_e StartPlatformInit();
    NWTaskStatus_e StartStartNetwork();
    NWTaskStatus_e PumpStartNetwork();
    NWTaskStatus_e StartNasLogin();
    NWTaskStatus_e StartCheckDNS();
    NWTaskStatus_e PumpCheckDNS();
    NWTaskStatus_e StartLookup(Lookup& lookup);
    NWTaskStatus_e PumpLookup(Lookup& lookup);
    /// Quits and deletes both look-ups, if they are there.
    void EndLookups();
    NWTaskStatus_e StartAuthenticate();
    NWTaskStatus_e PumpAuthenticate();
    NWTaskStatus_e StartLobbyConnect();
    NWTaskStatus_e PumpLobbyConnect();
    NWTaskStatus_e PumpLeaveSession();
    NWTaskStatus_e StartLobbyDisconnect();
    NWTaskStatus_e PumpLobbyDisconnect();
    NWTaskStatus_e PumpStopNetwork();
    void OnDone();
    void OnFailed();
    void QuitLogin();

    NWNetworkMgrBC& mManager;
    Lookup mLookups[2];
    bool mbLoginStarted = false;
};
