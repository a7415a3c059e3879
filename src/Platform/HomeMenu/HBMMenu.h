#pragma once

// The menu's state, shared by its logic and its drawing. Private to the library.

#include "Platform/HomeMenu/HBM.h"

#include <array>

enum HBMButton_e : u32 {
    kHBMButton_Close,
    kHBMButton_ReturnToMenu,
    kHBMButton_Reset,
    kHBMButton_VolumeDown,
    kHBMButton_VolumeUp,
    kHBMButton_Rumble,
    kHBMButton_Count,
};

/// The texts of the menu, by their key in the files.
enum HBMText_e : u32 {
    kHBMText_Title,
    kHBMText_Close,
    kHBMText_ReturnToMenu,
    kHBMText_Reset,
    kHBMText_Volume,
    kHBMText_Rumble,
    kHBMText_On,
    kHBMText_Off,
    kHBMText_Battery,
    kHBMText_Count,
};

inline constexpr u32 kHBMMaxTextLength = 47;
using HBMText = std::array<char32_t, kHBMMaxTextLength + 1>; ///< Ends with a 0.

/// One cursor of a remote.
struct HBMCursor {
    HBMVec2 pos;
    bool bShown;
};

struct HBMMenu {
    HBMDataInfo info;
    std::array<HBMText, kHBMText_Count> texts;
    std::array<bool, kHBMButton_Count> bOffered;
    bool bCreated;
    bool bAdjust;

    // A showing.
    float fFade;     ///< 0 hidden to 1 shown.
    float fBlackOut; ///< 0 to 1 black.
    bool bBlackOut;
    HBMButton_e uiFocus;
    HBMSelection_e ePending;  ///< Chosen, and fading out.
    HBMSelection_e eSelected; ///< Faded out.
    std::array<HBMCursor, kWPADChannelCount> cursors;
    std::array<HBMVec2, kWPADChannelCount> lastPos;
    std::array<s8, kWPADChannelCount> batteries; ///< 0 to 4, -1 for no remote.
    std::array<bool, kWPADChannelCount> lowBatteries;

    // Sounds of the last HBMCalc, for HBMUpdateSound.
    std::array<HBMSound_e, 8> sounds;
    u32 uiSoundCount;
};

extern HBMMenu gHBMMenu;

/// The half width of the background, in the projection's units.
[[nodiscard]] float HBMHalfWidth();
[[nodiscard]] bool HBMIsShown(u32 uiButton);
