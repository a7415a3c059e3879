#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Engine/Resources/RZRefResourceArray.h"

enum RZRefResRequestOp_e : u32 {
    kRefResReq_Load,
    kRefResReq_Unload,
    kRefResReq_Unresolve,
};

struct RZRefResourceRequestEntry;

/// Runs the walks over the reference graph that need no answer at once, in the order in which they
/// were asked for. Owned by the resource manager, which wakes it once a frame; any thread may push.
class RZRefResourceProcessRequestThread final : public BUThread {
public:
    ~RZRefResourceProcessRequestThread() override;

    /// Prepares the pool of requests.
    static void StaticInit();

    /// A request keeps its target alive until it has been served.
    void PushLoadRequest(const RZRefResource& ref, RZResDiscardablePriority_e ePriority);
    void PushUnloadRequest(const RZRefResource& ref);
    void PushUnresolveRequest(const RZRefResource& ref);

    void Signal();

    /// Ends the thread and serves, on the caller's, what is still waiting.
    void Stop();

    /// Serves one batch of requests. False if there were none.
    bool ProcessResRefRequest();

    /// The id of the load request that the calling thread is serving, or -1.
    [[nodiscard]] s32 GetCurrentRequestId() const;

    u32 MainThreadEntryFn() override;

    /// Whoever holds it keeps the thread from starting on further requests.
    BUCriticalSection mCSRequestList;

private:
    void PushRequest(const RZRefResource& ref, RZRefResRequestOp_e eOp,
                     RZResDiscardablePriority_e ePriority);

    const RZRefResourceRequestEntry* mpCurPoppedEntry = nullptr;
    BUDoubleList<RZRefResourceRequestEntry> mRefResRequestList;
    BUWaitableEvent mOpEvent;
};
