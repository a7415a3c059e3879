#pragma once

#include "Platform/Pad/KPAD.h"

// The menu that the HOME button opens over a game: the game dimmed behind a bar with "Close",
// "Return to menu" and "Reset", and the remotes' settings (their batteries, the speakers' volume
// and rumble). It is moved by the remotes' pointers, a Classic Controller's cursor and the cross,
// and makes its own sounds through the sound kit. docs/formats/home-menu.md describes its files.
//
// One menu exists at a time. All calls belong to the thread that called GXInit. The menu draws in
// the caller's orthographic projection: x from -304 to 304 (times `adjust.x` once the adjust flag
// is set), y from -240 at the bottom to 240 at the top, depth unused.

/// What a showing of the menu ended with.
enum HBMSelection_e : s32 {
    kHBMSelect_None = -1,        ///< Nothing yet.
    kHBMSelect_Close = 0,        ///< "Close", B or HOME: back to the game.
    kHBMSelect_ReturnToMenu = 1, ///< "Return to menu": leave the game for the console's menu.
    kHBMSelect_Reset = 2,        ///< "Reset": restart the game.
};

/// A sound of the menu, by the event it posts in the menu's sound bank.
enum HBMSound_e : u32 {
    kHBMSound_Focus = 1,   ///< The cursor or the cross reached another button.
    kHBMSound_Select = 2,  ///< A button was pressed.
    kHBMSound_Cancel = 3,  ///< The menu closes by B or HOME.
    kHBMSound_Setting = 4, ///< The volume or the rumble changed.
};

using HBMSoundCallback = void (*)(HBMSound_e eSound);

struct HBMVec2 {
    float x, y;
};

/// How the menu is set up. The buffers stay the caller's and must outlive the menu; a null buffer
/// leaves the built-in English texts and settings in place.
struct HBMDataInfo {
    const void* layoutBuf; ///< The texts of the console's language.
    const void* spkSeBuf;  ///< The remotes' speaker sounds; this console has no remote speakers.
    const void* msgBuf;    ///< Texts that the layout lacks.
    const void* configBuf; ///< Which settings the menu offers.
    void* mem;             ///< The menu's working memory.
    HBMSoundCallback sound_callback; ///< Null, or told of each sound before it plays.
    s32 backFlag;                    ///< Not 0: the game is hidden behind an opaque background.
    s32 region;                      ///< SCLanguage_e of the texts.
    s32 cursor;                      ///< Not 0: no cursor is drawn.
    s32 messageFlag;
    u32 configBufSize;
    u32 memSize;
    float frameDelta; ///< Sixtieths of a second that one HBMCalc stands for.
    HBMVec2 adjust;   ///< How much wider than 4:3 the picture is drawn, once the flag is set.
    void* pAllocator;
    // The console's library trusts its files; here the sizes bound every read.
    u32 layoutBufSize;
    u32 msgBufSize;
};

/// The remotes, as the caller reads them each frame.
struct HBMControllerData {
    struct Remote {
        const KPADStatus* pSample; ///< Newest first; null if the remote is not there.
        HBMVec2 pos;               ///< The cursor, -1 to 1 across the picture with y down.
        WPADDevice_e eDevice;
    } remotes[kWPADChannelCount];
};

/// Room that HBMCreate needs in `mem`.
inline constexpr u32 kHBMMinMemSize = 0x10000;
/// The largest sound bank that HBMCreateSound takes, and the work area it needs for it.
inline constexpr u32 kHBMMaxSoundDataSize = 100096;

/// Reads the texts and the settings. False, with nothing created, if `mem` is too small or a
/// buffer is malformed; `HBMGetLastError` says why.
[[nodiscard]] bool HBMCreate(const HBMDataInfo* pInfo);
void HBMDelete();
[[nodiscard]] const char* HBMGetLastError();

/// Starts a showing: the menu fades in with "Close" under the cross, and nothing chosen.
void HBMInit();
/// Set: the background bars span the width of a wide picture.
void HBMSetAdjustFlag(bool bAdjust);
/// Once a frame while the menu shows. Returns the selection on the frame that the menu has faded
/// out after it, kHBMSelect_None before and after.
HBMSelection_e HBMCalc(const HBMControllerData* pController);
/// Draws the frame that HBMCalc computed, over whatever was drawn before.
void HBMDraw();
/// The selection once the menu has faded out after it, until the next HBMInit.
[[nodiscard]] HBMSelection_e HBMGetSelectBtnNum();
/// The picture fades to black and the menu takes no more input: the console is about to restart.
void HBMStartBlackOut();

/// Loads the menu's sound bank (docs/formats/home-menu.md) into the sound kit, if the kit runs.
/// `pWork` holds a copy of it while it is loaded, so it needs as many bytes as the bank.
void HBMCreateSound(const void* pSoundData, u32 uiSoundSize, void* pWork, u32 uiWorkSize);
/// Posts the sounds of the last HBMCalc. Once a frame while the menu shows or closes.
void HBMUpdateSound();
void HBMDeleteSound();

// What the menu shows now, for whoever tests it.

/// The button under the cross: 0 "Close", 1 "Return to menu", 2 "Reset", 3 volume down, 4 volume
/// up, 5 rumble.
[[nodiscard]] u32 HBMGetFocus();
/// Where a button lies, in the projection's units, as it is drawn.
struct HBMRect {
    float fLeft, fBottom, fRight, fTop;
};
[[nodiscard]] HBMRect HBMGetButtonRect(u32 uiButton);
