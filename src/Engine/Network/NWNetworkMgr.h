#pragma once

#include "API/APINetworkTypes.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUSemaphore.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Network/NWComScoreEventSystem.h"
#include "Engine/Network/NWConnectionStateMachine.h"
#include "Engine/Network/NWMatchMakingStateMachine.h"
#include "Engine/Network/NWPeerToPeer.h"
#include "Engine/Network/NWStorageFile.h"
#include "Platform/Online/zrBandwidthTestClient.h"

#include <memory>
#include <vector>

enum NWUdsThreadTask_e : u8 {
    kUdsThreadTask_DiscoverLANGames = 0,
    kUdsThreadTask_GetConnectionStatus = 1,
    kUdsThreadTask_PlatformInit = 2,
    kUdsThreadTask_PlatformStop = 3,
    kUdsThreadTask_PumpIndependentServerLogon = 4,
};

/// The console's socket library, started and stopped on the worker thread. On this host the
/// library is the kit's own network, so starting it only checks that nothing forbids it.
struct NWPlatformInit {
    static bool PreInit();
    /// 0 on success, 1 on failure.
    static u32 Init(zrNetStartParams& params);
    static void Stop();
};

/// Runs the socket library's blocking start-up and stop away from the main thread. Owned by the
/// network manager; tasks are pushed on the main thread and run in order on the worker.
class NWUdsThread final : public BUThread {
public:
    ~NWUdsThread() override { Terminate(); }

    /// Drops every task but a stop while shutting down.
    void PushNewTask(NWUdsThreadTask_e eType);
    /// Off: only stop tasks are taken from now on.
    void Activate(bool bOn);
    /// Stops and joins the thread; tasks still queued are dropped.
    void Terminate();
    [[nodiscard]] bool IsExecutingTask() const { return mbExecutingTask; }
    [[nodiscard]] u32 GetTaskCount();

    u32 MainThreadEntryFn() override;

private:
    BUCriticalSection mCS{"UDSThread"};
    std::vector<NWUdsThreadTask_e> mTaskList;
    BUSemaphore mhThreadWake{0};
    bool mbShuttingDown = false;
    volatile bool mbExecutingTask = false;
};

enum NWConnectivityMode_e : u32 {
    kNWConnectivityMode_Online = 0,
    kNWConnectivityMode_AdHoc = 1,
};

enum NWStatuses_e : u32 {
    kNWStatus_Ready = 0,
    kNWStatus_Pending = 1,
    kNWStatus_Error = 2,
    kNWStatus_NotRunning = 3,
};

/// Swallows the kit's diagnostics: the engine prints none of them.
class NWNetworkLogger final : public zrLogSubscriber {
public:
    void publish(const char*, const char*) override {}
};

/// The root of online play: owns the connection and matchmaking machines, the peer-to-peer front,
/// LAN discovery, the publisher file, analytics and the socket worker, and brackets every frame
/// with the kit's receive/dispatch and send passes. One instance, in static storage, owned by the
/// engine root; main thread only, except the memory hooks (any thread) and the worker's body.
class NWNetworkMgrBC {
public:
    static constexpr u32 kMaxConsecutiveNetworkErrors = 20;
    static constexpr s32 kErrorDetailReceive = 1002;
    static constexpr s32 kErrorDetailSend = 1001;
    static constexpr u32 kNoReplicaClass = 0xFFFFFFFF;

    NWNetworkMgrBC();
    virtual ~NWNetworkMgrBC();
    NWNetworkMgrBC(const NWNetworkMgrBC&) = delete;
    NWNetworkMgrBC& operator=(const NWNetworkMgrBC&) = delete;

    bool Init();
    void Update(float fDeltaT);
    void EndFrame();

    // The logic's requests.
    void StartNetwork(bool bOnline, bool bFakeLag, float fLagMin, float fLagMax, float fLagAvg,
                      float fDropPercent);
    /// Copies the description; the layout it gives serves every game info built from now on.
    void SetGameInfoDesc(const CompressibleFieldDesc* pFields, u32 uiCount);
    /// The logic's network version, which game infos built from now on carry.
    void SetGLNetworkVersion(u16 uiVersion);
    [[nodiscard]] std::shared_ptr<const NWGameInfoLayout> GetGameInfoLayout() const
    {
        return mGameInfoLayout;
    }
    NWTaskStatus_e StartTimeStampRequest();
    NWTaskStatus_e GetTimeStampRequestStatus(u32* puiUtcSeconds);
    static NWTaskStatus_e StartBandwidthTest() { return kNWTaskStatus_Failed; }
    NWTaskStatus_e GetBandwidthTestStatus(float* pfUp, float* pfDown);
    void PublisherStorageDownloadFile(const char* szFileName);
    NWTaskStatus_e PublisherStorageGetStatus() { return mPublisherStorageFile.PumpDownloadFile(); }
    [[nodiscard]] NWStatuses_e GetNetworkStatus() const;

    // For the connection machine.
    void PushUdsTask(NWUdsThreadTask_e eType) { mUDSThread.PushNewTask(eType); }
    void ActivateUDSThread(bool bOn) { mUDSThread.Activate(bOn); }
    [[nodiscard]] NWTaskStatus_e GetPlatformInitStatus() const { return mPlatformInitStatus; }
    void SetPlatformInitStatus(NWTaskStatus_e eStatus) { mPlatformInitStatus = eStatus; }

    // Memory hooks of the kit: blocks of the Network heap.
    static void* Allocate(size_t uiSize);
    static void* AlignedAllocate(size_t uiSize, size_t uiAlignment);
    static void Deallocate(void* p);
    static void* Reallocate(void* p, size_t uiSize);
    static void* AlignedReallocate(void* p, size_t uiSize, size_t uiAlignment);

    char mszLocalPrivateAddress[16] = {};
    char mszLocalPublicAddress[16] = {};
    bool mbCanReceiveData = false;
    NWConnectivityMode_e miDesiredMode = kNWConnectivityMode_Online;
    NWConnectivityMode_e miCurrentMode = kNWConnectivityMode_Online;
    NWDiscoveryMgrImp mDiscoveryManager;
    NWPeerToPeer mPeerToPeer;
    NWConnectionStateMachineBC mConnectionStateMachine;
    NWMatchMakingStateMachineBC mMatchMakingStateMachine;
    NWStorageFile mPublisherStorageFile;
    zrBandwidthTestClient mBandwidthTestClient;
    u32 muiPlayerInfoReplicaClass = kNoReplicaClass;
    std::vector<CompressibleFieldDesc> mGameInfoFieldDesc;
    u32 muiGameInfoSize = 0;
    u32 muiConsecutiveNetworkErrorsReceive = 0;
    u32 muiConsecutiveNetworkErrorsSend = 0;
    NWUdsThread mUDSThread;
    volatile NWTaskStatus_e mPlatformInitStatus = kNWTaskStatus_Ready;
    NWNetworkLogger mLogger;
    NWComScoreEventSystem mComScoreEventSystem;
    zrReference<zrRemoteTask> mpTimeStampTask;
    zrTimeStamp mServerTimeStamp;
    u16 muiGLNetworkVersion = 0;

    /// Kit allocations through the hooks since the count was last cleared.
    static inline u32 muiAllocCountPerFrame = 0;

    /// Count one receive or send pass: more than 20 failures in a row raise a network error
    /// (details 1002 and 1001) and start the count again; a success clears it.
    void CountReceivePass(bool bOk);
    void CountSendPass(bool bOk);

protected:
    /// The receive pass: take what arrived, count a failure, dispatch.
    void ReceivePass();

private:
    std::shared_ptr<const NWGameInfoLayout> mGameInfoLayout;
};

/// The console layer: local-address strings and the stop hook.
class NWNetworkMgrImp : public NWNetworkMgrBC {
public:
    void AssignLocalAddresses();
    void StopPlatform() {}
};

class NWNetworkMgr final : public NWNetworkMgrImp {
public:
    ~NWNetworkMgr() override;

    void BeginFrame();
    /// Asks the connection machine down and ends matchmaking; the engine then runs network frames
    /// until `HasConnectionTask` is false.
    void Stop();
    [[nodiscard]] bool HasConnectionTask() const
    {
        return mConnectionStateMachine.mTask != kNWConnectionTask_Idle;
    }
};

inline NWNetworkMgr* gpNetworkMgrPtr = nullptr;
