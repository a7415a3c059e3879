#pragma once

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
    kLogicUpdate_AsJob = 0x100, ///< After the bulk, in the order of its dependency groups.
    kLogicUpdate_Late = 0x200,  ///< After the jobs; there is room for 32.
    kLogicUpdate_Last = 0x400,  ///< After the late ones; there is room for 32.
    kLogicUpdate_All = 0x700,
};

/// With this flag an object's states are neither left when it is deactivated nor entered anew.
inline constexpr u32 kDeactivateFlag_KeepLogicStates = 0x1;
