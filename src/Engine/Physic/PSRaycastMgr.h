#pragma once

/// Answers delayed ray casts. Owned by the engine root. It queues none yet.
class PSRaycastMgr {
public:
    void LaunchRaycastJobs() {}
    void EndRaycastJobs() {}
};

inline PSRaycastMgr* gpRaycastMgrPtr = nullptr;
