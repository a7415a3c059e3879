#pragma once

#include "Platform/Pad/KPAD.h"

/// What a player's hands are doing with one remote, in the units of KPAD.h.
struct PadState {
    WPADDevice_e eDevice = kWPADDevice_None;
    u32 uiButtons = 0;
    u32 uiClassicButtons = 0;
    KPADVec2 stick = {}; ///< The Nunchuk's, or the left one of the Classic Controller.
    KPADVec2 rightStick = {};
    KPADVec2 triggers = {};
    KPADVec2 pointer = {};
    bool bPointing = false;
    KPADVec3 acc = {0.0f, -1.0f, 0.0f}; ///< At rest, buttons up.
    KPADVec2 horizon = {1.0f, 0.0f};
    float fDistance = 2.0f;
    u8 uiBattery = kWPADBatteryFull;
};

// For tests, which run headless and so have no other hands on the remotes.
[[nodiscard]] PadState& PadGetState(u32 uiChannel);
[[nodiscard]] bool PadIsMotorOn(u32 uiChannel);
