#pragma once

#include "API/APIEngineStates.h"
#include "Engine/GameLogic/GLPostedMessage.h"

/// Runs the logic objects and delivers their messages. Owned by the engine root. It runs none yet.
class GLLogicMgr {
public:
    void Update(float) {}
    void ProcessPostLogicUpdates() {}
    void ProcessInstanceToRemove() {}
    void ProcessPostedMessages(EngineStates_e) {}
    void ProcessPostedDelayedMessages(float, float, float, u32) {}

    /// Takes the message over.
    void PostDelayedMessage(GLPostedDelayedMessage* pMessage) { delete pMessage; }
};

inline GLLogicMgr* gpLogicMgrPtr = nullptr;
