#pragma once

#include "API/APIEngineStates.h"
#include "API/APIGameObjTypes.h"
#include "API/APILogicTypes.h"
#include "API/APITable.h"

struct LogicState;
struct UpdateFrequencyParams;

/// Messages between objects, and the running logic instance's own settings.
///
/// A message goes to every object that the handle and query select when it is sent or posted.
/// SendMessage delivers at once and returns the last answer that is not zero. The other two copy
/// the payload. A delayed message waits for both its frames and its seconds, and its seconds stand
/// still while the global pause shares a bit with its mask.
#define APILogic_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(GetStatePointers, LogicState*(u32 uiStateCount))                                         \
    ENTRY(NotifyObjStateChange, void())                                                            \
    ENTRY(ForceModuleTransition, void())                                                           \
    ENTRY(SendMessage, u32(GameObjHandle, GetObjParams*, u32 uiMessage, void* pData))              \
    ENTRY(PostMessage, void(GameObjHandle, GetObjParams*, u32 uiMessage, const void* pData,        \
                            u32 uiSize, EngineStates_e eWhen))                                     \
    ENTRY(PostDelayedMessage,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiMessage, const void* pData, u32 uiSize,         \
               u32 uiMinFrameCount, MsgTimeDelayTypes_e, float fDelay, u32 uiPauseMask))           \
    ENTRY(SetUpdateFrequency, void(const UpdateFrequencyParams&))                                  \
    ENTRY(GetUpdateFrequency, void(UpdateFrequencyParams&))

API_DECLARE_TABLE(APILogic, 8);
