#pragma once

#include "Platform/Types.h"

/// The points of the frame at which posted messages are delivered.
enum EngineStates_e : u32 {
    kEngineState_AfterLogic,
    kEngineState_AfterGameObjUpdate,
    kEngineState_AfterPhysic,
    kEngineState_AfterThisFrame,
    kEngineState_Stall,
    kEngineState_AfterThisState,
};
