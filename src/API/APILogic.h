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
/// still while the global pause shares a bit with its mask. Every query may be null.
#define APILogic_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* The running class's table of states, whose size its first object fixed; null if asked for   \
     * more, or outside logic. */                                                                  \
    ENTRY(GetStatePointers, LogicState*(u32 uiStateCount))                                         \
    /* Has the running instance check its states' transitions at its next chance. */               \
    ENTRY(NotifyObjStateChange, void())                                                            \
    /* Makes the running instance's state machines change module now; nothing outside logic. */    \
    ENTRY(ForceModuleTransition, void())                                                           \
    /* Delivers a message now to each object selected; the last answer that is not zero. */        \
    ENTRY(SendMessage, u32(GameObjHandle, GetObjParams*, u32 uiMessage, void* pData))              \
    /* Delivers a copy of the payload, uiSize bytes, at that phase of the frame; the recipients    \
     * are chosen now. */                                                                          \
    ENTRY(PostMessage, void(GameObjHandle, GetObjParams*, u32 uiMessage, const void* pData,        \
                            u32 uiSize, EngineStates_e eWhen))                                     \
    /* Delivers a copy of the payload once that many frames and that many seconds of the chosen    \
     * clock have passed. */                                                                       \
    ENTRY(PostDelayedMessage,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiMessage, const void* pData, u32 uiSize,         \
               u32 uiMinFrameCount, MsgTimeDelayTypes_e, float fDelay, u32 uiPauseMask))           \
    /* How often the running instance updates at each distance; nothing outside logic. */          \
    ENTRY(SetUpdateFrequency, void(const UpdateFrequencyParams&))                                  \
    /* How often the running instance updates; leaves the record outside logic. */                 \
    ENTRY(GetUpdateFrequency, void(UpdateFrequencyParams&))

API_DECLARE_TABLE(APILogic, 8);
