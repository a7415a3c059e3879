#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

/// Which clock counts a delayed message's seconds.
enum MsgTimeDelayTypes_e : u32 {
    kMsgTimeDelayType_None,     ///< Only frames count.
    kMsgTimeDelayType_Scaled,   ///< Game time.
    kMsgTimeDelayType_Unscaled, ///< Game time without the engine's time scale.
    kMsgTimeDelayType_RealTime, ///< Unscaled, and a slow frame counts in full.
};

/// When in the logic phase an instance is updated. Without any of these it goes with the bulk.
enum LogicUpdateFlags_e : u32 {
    kLogicUpdate_None = 0,
    kLogicUpdate_AsJob = 0x100, ///< After the bulk, in the order of its dependency groups.
    kLogicUpdate_Late = 0x200,  ///< After the jobs; there is room for 32.
    kLogicUpdate_Last = 0x400,  ///< After the late ones; there is room for 32.
    kLogicUpdate_All = 0x700,
};
API_FLAG_OPERATORS(LogicUpdateFlags_e)

/// What the logic is told about a change of activation (ActivateParams, DeactivateParams).
enum ActivationFlags_e : u32 {
    kActivationFlag_None = 0,
    /// The object's states are neither left when it is deactivated nor entered anew.
    kDeactivateFlag_KeepLogicStates = 0x1,
    kActivationFlag_ByLogic = 0x40,
    kActivationFlag_ByCutscene = 0x80,
    kActivationFlag_Marked = 0x200,
};
API_FLAG_OPERATORS(ActivationFlags_e)
