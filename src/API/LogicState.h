#pragma once

#include "Platform/Types.h"

class BaseObject;

/// One entry of a logic class's state table. Any of the functions may be null.
struct LogicState {
    using TransitionFn = void (BaseObject::*)(u32);
    using UpdateFn = void (BaseObject::*)(float fDeltaT);

    static constexpr u8 kNoParent = 255;

    TransitionFn pStateEnterFn = nullptr;
    TransitionFn pStateExitFn = nullptr;
    UpdateFn pPreStateFn = nullptr;
    UpdateFn pStateFn = nullptr;
    UpdateFn pPostStateFn = nullptr;
    UpdateFn pPostLogicStateFn = nullptr; ///< Runs after all objects' updates.
    u8 uiParentState = kNoParent;
};
