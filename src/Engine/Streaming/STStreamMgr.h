#pragma once

#include "Engine/Streaming/wii/STStreamMgr_wii.h"

/// Owns the open disc files and the two workers that serve the IO streams' tasks by priority.
/// Owned by the engine root; any thread may ask it for files and hand it tasks.
class STStreamMgr : public STStreamMgrImp {
public:
    ~STStreamMgr() { StopWorkers(); }

    bool Init();

    /// True when neither worker has a task waiting.
    [[nodiscard]] bool IsIdle() const;

    /// Queues a task, and takes over one of the caller's references to it.
    void RequestFileOperation(STIOTask* pTask);

    // A worker calls one of these at the end of each step.
    void OnTaskCompleted(STIOTask* pTask);
    void OnTaskFailed(STIOTask* pTask, STIOErrors_e error);
    void OnTaskCancelled(STIOTask* pTask);
};

inline STStreamMgr* gpStreamMgrPtr = nullptr;

/// Held for the length of a package load to keep file caching off the disc. This console caches no
/// files, so there is nothing to hold.
class [[maybe_unused]] STAutoLockCaching {};
