#pragma once

#include "API/APIEngineStates.h"

/// Runs the logic objects and delivers their messages. Owned by the engine root. It runs none yet.
class GLLogicMgr {
public:
    void Update(float) {}
    void ProcessPostLogicUpdates() {}
    void ProcessInstanceToRemove() {}
    void ProcessPostedMessages(EngineStates_e) {}
    void ProcessPostedDelayedMessages(float, float, float, u32) {}
};

inline GLLogicMgr* gpLogicMgrPtr = nullptr;
