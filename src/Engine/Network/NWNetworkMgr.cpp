/*
 * Drives the network frame by frame: the receive pass takes in and dispatches what arrived, Update
 * steps the connection and matchmaking machines, the session front and discovery, and EndFrame
 * sends. Platform start-up and stop run as queued tasks on a worker thread, which leaves the
 * start-up result in mPlatformInitStatus for the connection machine to read. Init hands the kit
 * its memory hooks, factories and game info layout, then starts the worker. Teardown ends the
 * session before the worker and the kit.
 */
#include "Engine/Network/NWNetworkMgr.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Memory/MMNode.h"
#include "Engine/Network/Session/NWSession.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSArena.h"
#include "Platform/Online/zrCore.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kUdsThreadPriority = 17;
constexpr u32 kUdsThreadStackSize = 32768;
constexpr size_t kKitAlignment = 16;

/// The kit builds the engine's game infos, laid out as the logic last described them.
class NWGameInfoCreator final : public zrCreatorBase<zrGameInfo> {
public:
    [[nodiscard]] zrGameInfo* create() const override
    {
        return new NWGameInfo(gpNetworkMgrPtr ? gpNetworkMgrPtr->GetGameInfoLayout() : nullptr);
    }
};

} // namespace

// Worker ---------------------------------------------------------------------------------------

void NWUdsThread::PushNewTask(NWUdsThreadTask_e eType)
{
    {
        // The list and the shutdown flag share one lock, so once Activate(false) has returned,
        // only a stop can still get in. A refused task leaves before the signal and does not wake
        // the worker.
        BUScopedLock lock(mCS);
        if (mbShuttingDown && eType != kUdsThreadTask_PlatformStop)
            return;
        mTaskList.push_back(eType);
    }
    // Signalled after the lock is released, so the woken worker does not run straight into a held
    // mCS. Each accepted task gives one signal, matching one Wait in the worker loop.
    mhThreadWake.Signal();
}

void NWUdsThread::Activate(bool bOn)
{
    BUScopedLock lock(mCS);
    mbShuttingDown = !bOn;
}

u32 NWUdsThread::GetTaskCount()
{
    BUScopedLock lock(mCS);
    return u32(mTaskList.size());
}

void NWUdsThread::Terminate()
{
    // Lets the destructor call this again after the manager has already joined the thread.
    if (mbJoined)
        return;
    StopThread();
    // The worker may be asleep with an empty list; without this signal it would not get back to
    // its mbStop test and the join would not end.
    mhThreadWake.Signal();
    JoinThread();
}

u32 NWUdsThread::MainThreadEntryFn()
{
    while (!mbStop) {
        mhThreadWake.Wait();
        NWUdsThreadTask_e eType;
        {
            BUScopedLock lock(mCS);
            // An empty list after a wake is normal, since Terminate signals without a task. Going
            // back to the loop head tests mbStop, and the scoped lock is released on the way.
            if (mTaskList.empty())
                continue;
            eType = mTaskList.front();
            mTaskList.erase(mTaskList.begin());
        }
        // The task runs outside the lock, so the main thread can push or count tasks during a slow
        // start-up.
        mbExecutingTask = true;
        if (eType == kUdsThreadTask_PlatformInit && gpNetworkMgrPtr) {
            zrNetStartParams* pParams =
                gpNetworkMgrPtr->mConnectionStateMachine.mpNetStartParams.get();
            // Missing start parameters count as a failure: the result is then 1 and the status
            // becomes Failed instead of staying as it was.
            const u32 uiResult = pParams ? NWPlatformInit::Init(*pParams) : 1;
            gpNetworkMgrPtr->SetPlatformInitStatus(uiResult != 0 ? kNWTaskStatus_Failed
                                                                 : kNWTaskStatus_Done);
        } else if (eType == kUdsThreadTask_PlatformStop) {
            NWPlatformInit::Stop();
        }
        mbExecutingTask = false;
    }
    return 0;
}

// Socket library -------------------------------------------------------------------------------

bool NWPlatformInit::PreInit()
{
    zrMemory::setAllocateFunc2(NWNetworkMgrBC::Allocate);
    zrMemory::setAlignedAllocateFunc2(NWNetworkMgrBC::AlignedAllocate);
    zrMemory::setDeallocateFunc2(NWNetworkMgrBC::Deallocate);
    // Plain and aligned blocks come from the same allocator, so one Deallocate serves both.
    zrMemory::setAlignedDeallocateFunc2(NWNetworkMgrBC::Deallocate);
    zrMemory::setReallocateFunc2(NWNetworkMgrBC::Reallocate);
    zrMemory::setAlignedReallocateFunc2(NWNetworkMgrBC::AlignedReallocate);
    // The socket library of this host is the kit's own transport: it has nothing to set up.
    return true;
}

u32 NWPlatformInit::Init(zrNetStartParams& params)
{
    // The kit binds to the address it is given; the any-address joins the list it may use.
    params.m_localAddresses.push_back(0);
    return 0;
}

void NWPlatformInit::Stop() {}

// Manager --------------------------------------------------------------------------------------

NWNetworkMgrBC::NWNetworkMgrBC()
    : mPeerToPeer(), mConnectionStateMachine(*this), mMatchMakingStateMachine(*this),
      mPublisherStorageFile(mPeerToPeer)
{
    mDiscoveryManager.SetDiscoveryPort(HostGetOptions().uiLanPort);
}

NWNetworkMgrBC::~NWNetworkMgrBC()
{
    // The session ends first, while the worker and the kit are still up; zrCore::quit comes last
    // because the steps before it still use the kit.
    mPeerToPeer.Quit();
    // Joined in the destructor's body, before the members that the worker's tasks reach through
    // the manager are destroyed.
    mUDSThread.Terminate();
    if (mpTimeStampTask)
        mpTimeStampTask->cancel();
    zrLog::unsubscribe(&mLogger);
    zrCore::quit();
}

bool NWNetworkMgrBC::Init()
{
    // The hooks go in before zrCore::init, so that what the kit allocates while starting already
    // comes from them and can go back through Deallocate.
    zrMemory::setAllocateFunc(Allocate);
    zrMemory::setAlignedAllocateFunc(AlignedAllocate);
    zrMemory::setDeallocateFunc(Deallocate);
    zrMemory::setAlignedDeallocateFunc(Deallocate);
    zrMemory::setReallocateFunc(Reallocate);
    zrMemory::setAlignedReallocateFunc(AlignedReallocate);
    zrCore::init(false);
    zrLog::subscribe(&mLogger);
    static bool sbCreatorSet = false;
    // std::exchange returns the old value, so the factories get their creators on the first Init
    // of the process only; a later Init skips the block.
    if (!std::exchange(sbCreatorSet, true)) {
        zrGameInfoFactoryImpl::getInstance().setClass(new NWGameInfoCreator);
        // The session's consoles then account for themselves with their replica identities and
        // the replicas they hold.
        zrSessionDataFactoryImpl::getInstance().setClass(
            new zrCreator<zrSessionData, NWSessionData>);
        zrPlayerFactoryImpl::getInstance().setClass(new zrCreator<zrPlayer, NWPlayer>);
    }
    mComScoreEventSystem.Init();
    mGameInfoLayout = NWGameInfoLayout::Make(mGameInfoFieldDesc, muiGLNetworkVersion);
    // A worker that has not been joined is taken as running, so a repeated Init does not start a
    // second thread.
    const bool bStarted =
        !mUDSThread.mbJoined ||
        mUDSThread.StartThread(kUdsThreadPriority, kUdsThreadStackSize, "UDSThread");
    return bStarted || BUFail("its socket thread could not be started");
}

void NWNetworkMgrBC::StartNetwork(bool bOnline, bool bFakeLag, float fLagMin, float fLagMax,
                                  float fLagAvg, float fDropPercent)
{
    mConnectionStateMachine.mStartNetworkParams = {bOnline, bFakeLag, fLagMin,
                                                   fLagMax, fLagAvg,  fDropPercent};
    mbCanReceiveData = false;
    // A start begins only from Ready. In another state the parameters are stored and the counters
    // cleared, but the task in progress is left alone.
    if (mConnectionStateMachine.mTaskStatus == kNWTaskStatus_Ready) {
        mConnectionStateMachine.mTask = kNWConnectionTask_PlatformInit;
    }
    mMatchMakingStateMachine.Init();
    muiConsecutiveNetworkErrorsReceive = 0;
    muiConsecutiveNetworkErrorsSend = 0;
}

void NWNetworkMgrBC::SetGameInfoDesc(const CompressibleFieldDesc* pFields, u32 uiCount)
{
    // A null pointer gives an empty description whatever the count says, because the end pointer
    // is then pFields + 0.
    mGameInfoFieldDesc.assign(pFields, pFields + (pFields ? uiCount : 0));
    // The shared pointer is replaced and the old layout is not edited, so whoever still holds the
    // earlier one keeps a consistent description.
    mGameInfoLayout = NWGameInfoLayout::Make(mGameInfoFieldDesc, muiGLNetworkVersion);
    muiGameInfoSize = mGameInfoLayout->uiSize;
}

void NWNetworkMgrBC::SetGLNetworkVersion(u16 uiVersion)
{
    muiGLNetworkVersion = uiVersion;
    mGameInfoLayout = NWGameInfoLayout::Make(mGameInfoFieldDesc, muiGLNetworkVersion);
}

NWStatuses_e NWNetworkMgrBC::GetNetworkStatus() const
{
    switch (zrNetImpl::getInstance().getStatus()) {
    case ZR_NET_DONE: return kNWStatus_Ready;
    case ZR_NET_PENDING: return kNWStatus_Pending;
    case ZR_NET_STOPPED: return kNWStatus_NotRunning;
    default: return kNWStatus_Error;
    }
}

void NWNetworkMgrBC::ReceivePass()
{
    // The allocation count covers a single frame only while connected; during other tasks it keeps
    // adding up across frames.
    if (mConnectionStateMachine.mTask == kNWConnectionTask_Connected)
        muiAllocCountPerFrame = 0;
    zrNetImpl& net = zrNetImpl::getInstance();
    if (net.getStatus() != ZR_NET_DONE)
        return;
    CountReceivePass(net.receiveAll());
    net.dispatchAll();
}

void NWNetworkMgrBC::Update(float fDeltaT)
{
    // The connection machine goes first, so the later steps of this frame see the state it has
    // just reached.
    mConnectionStateMachine.Update(fDeltaT);
    if (miCurrentMode == kNWConnectivityMode_Online)
        mMatchMakingStateMachine.Update(fDeltaT);
    mPeerToPeer.Update(fDeltaT);
    mDiscoveryManager.Update();
    if (mConnectionStateMachine.IsNetworkStarted() && miCurrentMode == kNWConnectivityMode_Online)
        mComScoreEventSystem.FlushEvents();
}

void NWNetworkMgrBC::EndFrame()
{
    zrNetImpl& net = zrNetImpl::getInstance();
    if (net.getStatus() != ZR_NET_DONE)
        return;
    CountSendPass(net.sendAll());
}

void NWNetworkMgrBC::CountReceivePass(bool bOk)
{
    // Only failures in a row matter. With the limit at 20, failures 1 to 20 just count; the 21st
    // raises the error and clears the counter, so a lasting fault is reported again after 21 more.
    if (bOk) {
        muiConsecutiveNetworkErrorsReceive = 0;
    } else if (++muiConsecutiveNetworkErrorsReceive > kMaxConsecutiveNetworkErrors) {
        mConnectionStateMachine.SetNetworkErrorCode(kNWErrorGroup_Tarrow, 0, kErrorDetailReceive);
        muiConsecutiveNetworkErrorsReceive = 0;
    }
}

void NWNetworkMgrBC::CountSendPass(bool bOk)
{
    if (bOk) {
        muiConsecutiveNetworkErrorsSend = 0;
    } else if (++muiConsecutiveNetworkErrorsSend > kMaxConsecutiveNetworkErrors) {
        mConnectionStateMachine.SetNetworkErrorCode(kNWErrorGroup_Tarrow, 0, kErrorDetailSend);
        muiConsecutiveNetworkErrorsSend = 0;
    }
}

NWTaskStatus_e NWNetworkMgrBC::StartTimeStampRequest()
{
    zrLobbyService* pLobby = mConnectionStateMachine.GetLobbyService();
    zrTitleUtilities* pUtilities = pLobby ? pLobby->getTitleUtilities() : nullptr;
    if (!pUtilities)
        return kNWTaskStatus_Failed;
    // The earlier request is cancelled because both would deliver into the same mServerTimeStamp.
    if (mpTimeStampTask)
        mpTimeStampTask->cancel();
    mpTimeStampTask = pUtilities->getServerTime(&mServerTimeStamp);
    if (!mpTimeStampTask)
        return kNWTaskStatus_Failed;
    switch (mpTimeStampTask->getStatus()) {
    case ZR_TASK_PENDING: return kNWTaskStatus_Pending;
    case ZR_TASK_DONE: return kNWTaskStatus_Done;
    default: return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWNetworkMgrBC::GetTimeStampRequestStatus(u32* puiUtcSeconds)
{
    if (!mpTimeStampTask)
        return kNWTaskStatus_Failed;
    switch (mpTimeStampTask->getStatus()) {
    case ZR_TASK_PENDING: return kNWTaskStatus_Pending;
    case ZR_TASK_DONE:
        if (puiUtcSeconds)
            *puiUtcSeconds = mServerTimeStamp.m_seconds;
        // The time is handed out once: with the task released, another query returns Failed until
        // a new request is started.
        mpTimeStampTask.release();
        return kNWTaskStatus_Done;
    default: return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWNetworkMgrBC::GetBandwidthTestStatus(float* pfUp, float* pfDown)
{
    if (mBandwidthTestClient.getInitStatus() != ZR_BANDWIDTH_TEST_INITIALIZED)
        return kNWTaskStatus_Failed;
    mBandwidthTestClient.pump();
    NWTaskStatus_e eResult = kNWTaskStatus_Failed;
    if (mBandwidthTestClient.getErrorCode() == 0) {
        eResult = kNWTaskStatus_Pending;
        if (mBandwidthTestClient.getStatus() == ZR_BANDWIDTH_TEST_DONE) {
            if (pfUp)
                *pfUp = mBandwidthTestClient.getUploadResult().m_bandwidth;
            if (pfDown)
                *pfDown = mBandwidthTestClient.getDownloadResult().m_bandwidth;
            eResult = kNWTaskStatus_Done;
        }
    }
    // Done and Failed both end the test, so the client is shut down and replaced by a fresh one.
    // The results have been copied out above, before this discards them.
    if (eResult != kNWTaskStatus_Pending) {
        mBandwidthTestClient.stop();
        mBandwidthTestClient.quit();
        mBandwidthTestClient = zrBandwidthTestClient();
    }
    return eResult;
}

void NWNetworkMgrBC::PublisherStorageDownloadFile(const char* szFileName)
{
    zrLobbyService* pLobby = mConnectionStateMachine.GetLobbyService();
    if (zrStorage* pStorage = pLobby ? pLobby->getStorage("") : nullptr)
        mPublisherStorageFile.StartDownloadFile(pStorage, szFileName);
}

// Memory ---------------------------------------------------------------------------------------

void* NWNetworkMgrBC::AlignedAllocate(size_t uiSize, size_t uiAlignment)
{
    ++muiAllocCountPerFrame;
    // The Network heap first; when it has no room the host serves, so the kit never gets null.
    return BUAlloc(uiSize, std::max(uiAlignment, size_t(8)), kMemoryHeap_Network);
}

void* NWNetworkMgrBC::Allocate(size_t uiSize)
{
    return AlignedAllocate(uiSize, kKitAlignment);
}

void NWNetworkMgrBC::Deallocate(void* p)
{
    if (p)
        BUFree(p);
}

void* NWNetworkMgrBC::AlignedReallocate(void* p, size_t uiSize, size_t uiAlignment)
{
    if (!p)
        return AlignedAllocate(uiSize, uiAlignment);
    // Only a heap block says how large it is; one that the host served when the heap was full
    // cannot be copied safely, so it is left as it was, for the caller to keep.
    if (!OSIsArenaAddress(p))
        return nullptr;
    // The copy takes the smaller size: growing 100 bytes to 160 copies 100, shrinking them to 40
    // copies 40. The old block is freed only after the copy.
    const size_t uiOld = MMNode::GetNodeFromData(p)->GetDataSize();
    void* pNew = AlignedAllocate(uiSize, uiAlignment);
    std::memcpy(pNew, p, std::min(uiOld, uiSize));
    Deallocate(p);
    return pNew;
}

void* NWNetworkMgrBC::Reallocate(void* p, size_t uiSize)
{
    return AlignedReallocate(p, uiSize, kKitAlignment);
}

// Console layer --------------------------------------------------------------------------------

void NWNetworkMgrImp::AssignLocalAddresses()
{
    // Without a local address, both texts keep what they held before.
    const zrReference<zrCommonAddr> local = zrNetImpl::getInstance().getLocalCommonAddr();
    if (!local)
        return;
    local->getPrivateText(mszLocalPrivateAddress);
    local->getPublicText(mszLocalPublicAddress);
}

NWNetworkMgr::~NWNetworkMgr()
{
    // Stop runs while the derived object is still whole; the base destructor then ends the
    // session, joins the worker and quits the kit.
    Stop();
}

void NWNetworkMgr::BeginFrame()
{
    ReceivePass();
}

void NWNetworkMgr::Stop()
{
    mConnectionStateMachine.RequestStopNetwork();
    mMatchMakingStateMachine.Terminate();
    StopPlatform();
}
