#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIInputTypes.h"
#include "API/APITable.h"

/// The controllers. One object may register for kMessage_InputUpdate; any may ask for a pad's array
/// of PadInputs_e, which is null only for a pad beyond kMaxPads. The arrays of logical inputs stay
/// the logic's, and must last until others are set. Every query may be null.
#define APIInput_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* Makes the first object selected the one that hears kMessage_InputUpdate; none makes it      \
     * nobody. */                                                                                  \
    ENTRY(SetLogicInputMgr, void(GameObjHandle, GetObjParams*))                                    \
    /* The logic's arrays of this frame's and last frame's logical inputs; either null makes the   \
     * count 0. */                                                                                 \
    ENTRY(SetLogicalInputs, void(u32 uiCount, float* pfInput, float* pfLastInput))                 \
    /* A pad's inputs this frame, indexed by PadInputs_e and owned by the engine; null beyond      \
     * kMaxPads. */                                                                                \
    ENTRY(GetPadInput, const float*(u32 uiPad))                                                    \
    /* A pad's inputs in the frame before; null beyond kMaxPads. */                                \
    ENTRY(GetLastPadInput, const float*(u32 uiPad))                                                \
    /* A bit for each pad that is connected, pad 0 in bit 0. */                                    \
    ENTRY(GetConnectedPads, u32())                                                                 \
    /* A bit for each pad whose inputs reach the logic, pad 0 in bit 0. */                         \
    ENTRY(SetEnabledPads, void(u32 uiMask))                                                        \
    /* Whether the pads' horizontal axes are turned round. */                                      \
    ENTRY(SetFlipX, void(bool bFlip))                                                              \
    /* The logic's note of the inputs it has used this frame. */                                   \
    ENTRY(SetInputReadMask, void(u32 uiMask))                                                      \
    /* That note, as this frame, the last frame and overall have aged it. */                       \
    ENTRY(GetInputReadMasks, InputReadMasks())                                                     \
    /* Starts a rumble of a pad, its envelope in seconds; false if the pad has no room or rumble   \
     * is off. */                                                                                  \
    ENTRY(Vibrate, bool(u32 uiPad, VibrationTypes_e, VibrationFreqs_e, const VibrationEnveloppe&)) \
    /* Stops every pad's rumble at once. */                                                        \
    ENTRY(StopAllVibration, void())                                                                \
    /* Allows rumble, or stops it and refuses it from then on. */                                  \
    ENTRY(EnableVibration, void(bool bEnable))                                                     \
    /* What is plugged into a remote; kWiiMoteExtension_None for nothing or a bad pad. */          \
    ENTRY(GetWiimoteExtension, WiiMoteExtensions_e(u32 uiPad))                                     \
    /* A remote's battery, up to kWPADBatteryFull; 0 for a bad pad. Refreshed every few seconds.   \
     */                                                                                            \
    ENTRY(GetBatteryLevel, u32(u32 uiPad))                                                         \
    /* Whether a remote's battery is low; false for a bad pad. */                                  \
    ENTRY(IsBatteryLow, bool(u32 uiPad))                                                           \
    /* One remote's play radius and sensitivity for its pointer, horizon or distance. */           \
    ENTRY(SetWiimoteSensitivity,                                                                   \
          void(WiiMoteSensitivities_e, u32 uiPad, float fPlayRadius, float fSensitivity))          \
    /* SetWiimoteSensitivity for every remote. */                                                  \
    ENTRY(SetWiimoteAllSensitivity,                                                                \
          void(WiiMoteSensitivities_e, float fPlayRadius, float fSensitivity))                     \
    /* Starts or stops looking for remotes to pair; whether that began or ended. */                \
    ENTRY(EnableSimplePairing, bool(bool bEnable))                                                 \
    /* Whether a remote's pointer is read; nothing for a bad pad. */                               \
    ENTRY(EnablePointer, void(u32 uiPad, bool bEnable))                                            \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(IsHWUnmaskedInputKBDown, bool(u32 uiKey))

API_DECLARE_TABLE(APIInput, 20);
