#pragma once

#include "Platform/Types.h"

/// Pads 0 to 3 are the remotes, 4 to 7 the wired ports.
inline constexpr u32 kMaxPads = 8;

/// The places in a pad's array of floats. A button is 1 while held. Crosses and sticks run from -1
/// (left, up) to 1 (right, down); so does the pointer, across the picture.
enum PadInputs_e : u32 {
    kPadInput_A = 0,
    kPadInput_B = 1,
    kPadInput_Plus = 3,
    kPadInput_Minus = 4,
    kPadInput_1 = 5,
    kPadInput_2 = 6,
    kPadInput_CrossX = 7,
    kPadInput_CrossY = 8,
    kPadInput_Acceleration = 9, ///< x, y, z, its length and its change.
    kPadInput_PointerX = 14,
    kPadInput_PointerY = 15,
    kPadInput_PointerMotion = 16, ///< x, y and its length.
    kPadInput_Horizon = 19,       ///< x, y, their changes, and the change's length.
    kPadInput_Distance = 24,      ///< Then its change, with and without its sign.
    kPadInput_Vertical = 27,      ///< x and y.
    kPadInput_NunchukZ = 29,
    kPadInput_NunchukC = 30,
    kPadInput_StickX = 31,
    kPadInput_StickY = 32,
    kPadInput_NunchukAcceleration = 33, ///< As the remote's.
    kPadInput_PointerValid = 38,
    kPadInput_MotionPlus = 39, ///< Turning speed, angle and three axes: 15 values.
    kPadInput_ClassicCrossX = 54,
    kPadInput_ClassicCrossY = 55,
    kPadInput_ClassicButtons = 56,  ///< A, B, X, Y, +, -, L, R, ZL, ZR.
    kPadInput_ClassicTriggers = 66, ///< Left and right.
    kPadInput_ClassicLeftStick = 68,
    kPadInput_ClassicRightStick = 70,
    kPadInput_Count = 72,
};

/// Comes once a frame. The receiver is to fill the logical inputs, which arrive cleared.
struct InputUpdate_MsgData {
    u32 uiPlugged; ///< One bit for each pad.
    u32 uiNbLogicInputs;
    u32 uiNbGamePad;
    float* pfHWKBInput;       ///< Null: this console has no keyboard.
    float** pfHWGamePadInput; ///< kMaxPads arrays of PadInputs_e.
    float* pfHWMouse;         ///< Null as well.
    float* pfLogicalInput;
    u32 uiUnsupportedMask;
};

/// What the logic notes of the inputs it has used. The engine only ages the masks, once a frame.
struct InputReadMasks {
    u32 uiInputReadMask;
    u32 uiFrameInputReadMask;
    u32 uiLastFrameInputReadMask;
    u32 uiGlobalInputReadMask;
};

enum VibrationTypes_e : u32 {
    kVibrationType_None,
    kVibrationType_Hit,        ///< Lasts for the envelope's total time.
    kVibrationType_Continuous, ///< Lasts one frame.
};

enum VibrationFreqs_e : u32 { kVibrationFreq_HighFreq, kVibrationFreq_LowFreq };

/// Times are in seconds. This console's motors are on while the sustain force is above 0.
struct VibrationEnveloppe {
    float fTotalTime;
    float fAttackForce;
    float fAttackDuration;
    float fSustainForce;
    float fFadeForce;
    float fFadeDuration;
};

enum WiiMoteExtensions_e : u32 {
    kWiiMoteExtension_None,
    kWiiMoteExtension_Nunchuk,
    kWiiMoteExtension_Classic,
    kWiiMoteExtension_MotionPlus,
    kWiiMoteExtension_MotionPlus_Nunchuk,
    kWiiMoteExtension_MotionPlus_Classic,
    kWiiMoteExtension_Not_Supported,
};

enum WiiMoteSensitivities_e : u32 {
    kWiimoteSensitivity_Pointer,
    kWiimoteSensitivity_Horizon,
    kWiimoteSensitivity_Distance,
    kWiimoteSensitivity_Accel,
};
