#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIInputTypes.h"
#include "API/APITable.h"

/// The controllers. One object may register for kMessage_InputUpdate; any may ask for a pad's array
/// of PadInputs_e, which is null only for a pad beyond kMaxPads. The arrays of logical inputs stay
/// the logic's, and must last until others are set.
#define APIInput_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(SetLogicInputMgr, void(GameObjHandle, GetObjParams*))                                    \
    ENTRY(SetLogicalInputs, void(u32 uiCount, float* pfInput, float* pfLastInput))                 \
    ENTRY(GetPadInput, const float*(u32 uiPad))                                                    \
    ENTRY(GetLastPadInput, const float*(u32 uiPad))                                                \
    ENTRY(GetConnectedPads, u32())                                                                 \
    ENTRY(SetEnabledPads, void(u32 uiMask))                                                        \
    ENTRY(SetFlipX, void(bool bFlip))                                                              \
    ENTRY(SetInputReadMask, void(u32 uiMask))                                                      \
    ENTRY(GetInputReadMasks, InputReadMasks())                                                     \
    ENTRY(Vibrate, bool(u32 uiPad, VibrationTypes_e, VibrationFreqs_e, const VibrationEnveloppe&)) \
    ENTRY(StopAllVibration, void())                                                                \
    ENTRY(EnableVibration, void(bool bEnable))                                                     \
    ENTRY(GetWiimoteExtension, WiiMoteExtensions_e(u32 uiPad))                                     \
    ENTRY(GetBatteryLevel, u32(u32 uiPad))                                                         \
    ENTRY(IsBatteryLow, bool(u32 uiPad))                                                           \
    ENTRY(SetWiimoteSensitivity,                                                                   \
          void(WiiMoteSensitivities_e, u32 uiPad, float fPlayRadius, float fSensitivity))          \
    ENTRY(SetWiimoteAllSensitivity,                                                                \
          void(WiiMoteSensitivities_e, float fPlayRadius, float fSensitivity))                     \
    ENTRY(EnableSimplePairing, bool(bool bEnable))                                                 \
    ENTRY(EnablePointer, void(u32 uiPad, bool bEnable))                                            \
    UNAVAILABLE(IsHWUnmaskedInputKBDown, bool(u32 uiKey))

API_DECLARE_TABLE(APIInput, 20);
