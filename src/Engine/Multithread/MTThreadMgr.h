#pragma once

#include "Engine/Multithread/MTThreadData.h"
#include "Engine/Multithread/MTThreadMgrBC.h"

class MTThreadMgrImp : public MTThreadMgrBC {};

/// Schedules jobs, and gives every thread its MTThreadData. Owned by the engine root; the static
/// operations work without it, on any engine thread.
class MTThreadMgr : public MTThreadMgrImp {
public:
    /// The calling thread's record.
    [[nodiscard]] static MTThreadData* GetThreadData()
    {
        BUThreadData* pData = BUThreadDataMgr::GetThreadData();
        return pData ? static_cast<MTThreadData*>(pData) : GetStaticThreadData();
    }

    /// Installs one of a few spare records, for a thread that was not started as a BUThread.
    static MTThreadData* GetStaticThreadData();

    /// Installs the record on the calling thread and starts its heap stack. The name is for the
    /// reader only.
    static void SetThreadData(MTThreadData* pData, const char* pszName);
    static void ReleaseThreadData();

    /// Runs a thread's body with a record on its stack. The memory manager makes this the start
    /// function of all threads.
    static u32 ThreadDataThreadStart(BUThread* pThread);

private:
    static constexpr u32 kStaticThreadDataCount = 8;

    static MTThreadData mStaticThreadData[kStaticThreadDataCount];
    static inline u32 muiThreadDataCount = 0;
    static inline constinit BUCriticalSection mThreadDataCS{"ThreadData"};
};

inline MTThreadMgr* gpThreadMgrPtr = nullptr;
