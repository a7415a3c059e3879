#pragma once

#include "Platform/Types.h"

// The link to the four remotes: who is there, their batteries and their motors. Behind it are the
// host's devices or an input file. Any engine thread may call it.

constexpr u32 kWPADChannelCount = 4;
constexpr u8 kWPADBatteryFull = 4;

enum WPADResult_e : s32 {
    kWPADResult_Ok = 0,
    kWPADResult_NoController = -1,
    kWPADResult_Busy = -2,
};

/// A remote, by what is plugged into it.
enum WPADDevice_e : u32 {
    kWPADDevice_Remote = 0,
    kWPADDevice_Nunchuk = 1,
    kWPADDevice_Classic = 2,
    kWPADDevice_MotionPlus = 5,
    kWPADDevice_MotionPlusNunchuk = 6,
    kWPADDevice_MotionPlusClassic = 7,
    kWPADDevice_MotionPlusUnknown = 250,
    kWPADDevice_None = 253,
};

enum WPADButtons_e : u32 {
    kWPADButton_Left = 0x0001,
    kWPADButton_Right = 0x0002,
    kWPADButton_Down = 0x0004,
    kWPADButton_Up = 0x0008,
    kWPADButton_Plus = 0x0010,
    kWPADButton_2 = 0x0100,
    kWPADButton_1 = 0x0200,
    kWPADButton_B = 0x0400,
    kWPADButton_A = 0x0800,
    kWPADButton_Minus = 0x1000,
    kWPADButton_Z = 0x2000, ///< On the Nunchuk, like C.
    kWPADButton_C = 0x4000,
    kWPADButton_Home = 0x8000,
};

enum WPADClassicButtons_e : u32 {
    kWPADClassic_Up = 0x0001,
    kWPADClassic_Left = 0x0002,
    kWPADClassic_ZR = 0x0004,
    kWPADClassic_X = 0x0008,
    kWPADClassic_A = 0x0010,
    kWPADClassic_Y = 0x0020,
    kWPADClassic_B = 0x0040,
    kWPADClassic_ZL = 0x0080,
    kWPADClassic_R = 0x0200,
    kWPADClassic_Plus = 0x0400,
    kWPADClassic_Home = 0x0800,
    kWPADClassic_Minus = 0x1000,
    kWPADClassic_L = 0x2000,
    kWPADClassic_Down = 0x4000,
    kWPADClassic_Right = 0x8000,
};

struct WPADInfo {
    bool bPointerOn;
    bool bHasAttachment;
    bool bLowBattery;
    u8 uiBattery; ///< Up to kWPADBatteryFull.
};

using WPADInfoCallback = void (*)(u32 uiChannel, WPADResult_e eResult);

/// Looks for the remote anew.
[[nodiscard]] WPADResult_e WPADProbe(u32 uiChannel, WPADDevice_e* peDevice);

/// Sends a remote away. It comes back when one of its buttons is pressed.
void WPADDisconnect(u32 uiChannel);

/// A motor that is not told to go on stops by itself after a moment.
void WPADControlMotor(u32 uiChannel, bool bOn);

/// The callback always comes, and may come before the call returns.
void WPADGetInfoAsync(u32 uiChannel, WPADInfo* pInfo, WPADInfoCallback pfnCallback);

// Pairing is the host's business, so these only keep to their turns: false if out of turn.
bool WPADStartSimpleSync();
bool WPADStopSimpleSync();

// The owner's choices, made in the HOME menu, for all remotes at once.

inline constexpr u8 kWPADSpeakerVolumeMax = 10;
/// 0 is silent. It starts at 7.
[[nodiscard]] u8 WPADGetSpeakerVolume();
/// A volume above the largest is taken as the largest.
void WPADSetSpeakerVolume(u8 uiVolume);
/// While rumble is off, no motor turns. It starts on.
[[nodiscard]] bool WPADIsMotorEnabled();
void WPADEnableMotor(bool bEnable);

/// The motor of a wired pad. Nothing can be plugged into those ports here.
inline void PADControlMotor(u32, bool) {}
