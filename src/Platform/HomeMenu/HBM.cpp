/*
 * Runs the HOME Menu as one global state, gHBMMenu, which holds its texts, focus, cursors, sounds
 * and fades; no drawing is done here. HBMCreate fills in the texts and the offered buttons,
 * HBMInit opens the menu, and HBMCalc is then called once a frame. Each call reads the controllers
 * into focus moves and button presses. A press that ends the menu is held as pending while the
 * menu fades out, and HBMCalc returns it once when the fade is done. Failures of HBMCreate leave a
 * message for HBMGetLastError.
 */
#include "Platform/HomeMenu/HBMMenu.h"

#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

HBMMenu gHBMMenu;

namespace {

// The design's origin is the centre of the screen with y pointing up, so the extents run from
// minus to plus these values.
constexpr float kDesignHalfWidth = 304.0f;
constexpr float kDesignHalfHeight = 240.0f;
/// Sixtieths of a second for the menu to fade in or out, and for the black-out.
constexpr float kFadeTicks = 12.0f;
constexpr float kBlackOutTicks = 30.0f;

// The position of a key is the index of its text, so this list, the built-in texts and the HBMText
// enumerators must keep the same order.
constexpr const char* kTextKeys[kHBMText_Count] = {
    "title", "close", "menu", "reset", "volume", "rumble", "on", "off", "battery",
};
// Shown for each text that neither the messages nor the layout supplies.
constexpr const char* kBuiltInTexts[kHBMText_Count] = {
    "HOME Menu", "Close", "Return to menu", "Reset", "Volume", "Rumble", "On", "Off", "Battery",
};

// In the design's units, before the adjust flag widens the background.
constexpr HBMRect kButtonRects[kHBMButton_Count] = {
    {168.0f, 186.0f, 288.0f, 230.0f},  // Close
    {-270.0f, -20.0f, -20.0f, 60.0f},  // Return to menu
    {20.0f, -20.0f, 270.0f, 60.0f},    // Reset
    {-80.0f, -125.0f, -40.0f, -85.0f}, // Volume down
    {180.0f, -125.0f, 220.0f, -85.0f}, // Volume up
    {-80.0f, -180.0f, 60.0f, -140.0f}, // Rumble
};

char const* gpszLastError = "";

// Lets a caller record the reason and return in one statement. Only the pointer is kept, so the
// text must be a literal or live as long. A later success does not clear it.
bool Fail(const char* pszWhy)
{
    gpszLastError = pszWhy;
    return false;
}

/// The next character of UTF-8 text, or U+FFFD for a malformed one.
char32_t NextCodePoint(std::string_view& text)
{
    // The text must not be empty; SetText checks that before each call.
    const auto uiLead = u8(text.front());
    text.remove_prefix(1);
    // The lead byte tells how many bytes follow: 0xC3 is followed by one, 0xE3 by two.
    const u32 uiTrail = uiLead >= 0xF0 ? 3 : uiLead >= 0xE0 ? 2 : uiLead >= 0xC0 ? 1 : 0;
    // A continuation byte cannot start a character, so it is replaced and only that byte is
    // consumed.
    if (uiLead >= 0x80 && uiTrail == 0)
        return U'\uFFFD';
    // The mask strips the length marker. For the bytes C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
    // is 0xE9, an e with an acute accent.
    char32_t c = uiTrail == 0 ? uiLead : uiLead & (0x3F >> uiTrail);
    for (u32 i = 0; i < uiTrail; ++i) {
        // The byte that breaks the sequence is not consumed, so the next call starts with it and
        // no valid character is lost.
        if (text.empty() || (u8(text.front()) & 0xC0) != 0x80)
            return U'\uFFFD';
        c = c << 6 | (u8(text.front()) & 0x3F);
        text.remove_prefix(1);
    }
    return c;
}

bool SetText(HBMText& out, std::string_view text)
{
    u32 uiLength = 0;
    while (!text.empty()) {
        // The limit counts characters, not bytes. One more place is needed in the array for the
        // closing zero, so this check must come before the write.
        if (uiLength == kHBMMaxTextLength)
            return false;
        out[uiLength++] = NextCodePoint(text);
    }
    out[uiLength] = 0;
    return true;
}

/// Calls `onEntry(key, value)` for each line "key<separator>value"; blank lines and lines that
/// begin with # are skipped. False for a line without the separator.
template <class OnEntry>
bool ForEachEntry(const void* pBuffer, u32 uiSize, char cSeparator, OnEntry onEntry)
{
    std::string_view rest(static_cast<const char*>(pBuffer), uiSize);
    // The text ends at the first zero byte or at uiSize, whichever comes first, so a buffer need
    // not be terminated.
    rest = rest.substr(0, rest.find('\0'));
    while (!rest.empty()) {
        const size_t uiEnd = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, uiEnd);
        // The last line may lack its newline, and then uiEnd + 1 would go past the end.
        rest.remove_prefix(std::min(uiEnd + 1, rest.size()));
        // Done before the check for blank lines, so that an empty line with Windows line endings
        // is skipped too.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first separator splits the line, so "title,Stop, now" has the value "Stop,
        // now".
        const size_t uiSeparator = line.find(cSeparator);
        if (uiSeparator == std::string_view::npos)
            return false;
        // A refusal by the callback ends the reading; the entries before it have already taken
        // effect.
        if (!onEntry(line.substr(0, uiSeparator), line.substr(uiSeparator + 1)))
            return false;
    }
    return true;
}

bool ReadTexts(const void* pBuffer, u32 uiSize, char cSeparator)
{
    // The buffer is optional, and without it the texts set so far remain.
    if (!pBuffer)
        return true;
    return ForEachEntry(
        pBuffer, uiSize, cSeparator, [](std::string_view key, std::string_view value) {
            const auto* pKey = std::ranges::find(kTextKeys, key);
            if (pKey == std::end(kTextKeys))
                return true; // Texts of later menus are no fault.
            return SetText(gHBMMenu.texts[size_t(pKey - std::begin(kTextKeys))], value);
        });
}

bool ReadConfig(const void* pBuffer, u32 uiSize)
{
    if (!pBuffer)
        return true;
    return ForEachEntry(pBuffer, uiSize, '=', [](std::string_view key, std::string_view value) {
        // The value is checked before the key, so an unknown key passes only with 0 or 1, and a
        // space around the value is an error.
        if (value != "0" && value != "1")
            return false;
        const bool bOffered = value == "1";
        // One setting governs both volume buttons, so they are shown or hidden together.
        if (key == "volume")
            gHBMMenu.bOffered[kHBMButton_VolumeDown] = gHBMMenu.bOffered[kHBMButton_VolumeUp] =
                bOffered;
        else if (key == "rumble")
            gHBMMenu.bOffered[kHBMButton_Rumble] = bOffered;
        return true;
    });
}

void Queue(HBMSound_e eSound)
{
    // When the queue is full, further sounds are dropped.
    if (gHBMMenu.uiSoundCount < gHBMMenu.sounds.size())
        gHBMMenu.sounds[gHBMMenu.uiSoundCount++] = eSound;
}

void Choose(HBMSelection_e eSelection, HBMSound_e eSound)
{
    // The first choice stands until the menu is opened again or deleted; a second press neither
    // replaces it nor sounds.
    if (gHBMMenu.ePending != kHBMSelect_None)
        return;
    gHBMMenu.ePending = eSelection;
    Queue(eSound);
}

void Press(u32 uiButton)
{
    switch (uiButton) {
    case kHBMButton_Close: return Choose(kHBMSelect_Close, kHBMSound_Select);
    case kHBMButton_ReturnToMenu: return Choose(kHBMSelect_ReturnToMenu, kHBMSound_Select);
    case kHBMButton_Reset: return Choose(kHBMSelect_Reset, kHBMSound_Select);
    case kHBMButton_VolumeDown:
    case kHBMButton_VolumeUp: {
        const u8 uiVolume = WPADGetSpeakerVolume();
        const bool bUp = uiButton == kHBMButton_VolumeUp;
        // At either end nothing changes and no sound is queued. This also keeps a volume of 0 from
        // wrapping round to 255.
        if (bUp ? uiVolume < kWPADSpeakerVolumeMax : uiVolume > 0) {
            WPADSetSpeakerVolume(u8(bUp ? uiVolume + 1 : uiVolume - 1));
            Queue(kHBMSound_Setting);
        }
        return;
    }
    case kHBMButton_Rumble: WPADEnableMotor(!WPADIsMotorEnabled()); return Queue(kHBMSound_Setting);
    default: return;
    }
}

HBMVec2 Centre(const HBMRect& rect)
{
    return {(rect.fLeft + rect.fRight) / 2, (rect.fBottom + rect.fTop) / 2};
}

/// The nearest shown button that lies in that direction from the focus, weighing a sideways step
/// twice; the focus itself if there is none.
HBMButton_e Neighbour(float fDirX, float fDirY)
{
    BUAssert(gHBMMenu.uiFocus < kHBMButton_Count); // The focus moves only to buttons.
    const HBMVec2 from = Centre(HBMGetButtonRect(gHBMMenu.uiFocus));
    HBMButton_e eBest = gHBMMenu.uiFocus;
    float fBestCost = INFINITY;
    for (u32 uiButton = 0; uiButton < kHBMButton_Count; ++uiButton) {
        if (!HBMIsShown(uiButton) || uiButton == gHBMMenu.uiFocus)
            continue;
        const HBMVec2 to = Centre(HBMGetButtonRect(uiButton));
        // The dot product is the distance in the wanted direction, the cross product below the
        // distance to the side. Going down from Close at (228, 208), Reset costs 188 + 2 * 83 =
        // 354 and Volume up 313 + 2 * 28 = 369, so Reset is taken.
        const float fAlong = (to.x - from.x) * fDirX + (to.y - from.y) * fDirY;
        const float fAcross = std::abs((to.x - from.x) * fDirY - (to.y - from.y) * fDirX);
        // Drops the buttons that lie behind or exactly level.
        if (fAlong <= 0.0f)
            continue;
        // On equal cost the button with the lower number stays.
        if (const float fCost = fAlong + 2.0f * fAcross; fCost < fBestCost) {
            fBestCost = fCost;
            eBest = HBMButton_e(uiButton);
        }
    }
    return eBest;
}

void MoveFocus(HBMButton_e uiButton)
{
    // The sound goes with a real change only, so a cursor moving about inside one button stays
    // silent.
    if (uiButton != gHBMMenu.uiFocus) {
        gHBMMenu.uiFocus = uiButton;
        Queue(kHBMSound_Focus);
    }
}

bool IsClassic(WPADDevice_e eDevice)
{
    return eDevice == kWPADDevice_Classic || eDevice == kWPADDevice_MotionPlusClassic;
}

/// The remote's newly pressed buttons, with the Classic Controller's in the remote's terms.
u32 Pressed(const HBMControllerData::Remote& remote)
{
    u32 uiTrig = remote.pSample->trig;
    // The Classic Controller's part of the sample is read only when one is attached.
    if (IsClassic(remote.eDevice)) {
        constexpr std::pair<u32, u32> kClassic[] = {
            {kWPADClassic_Up, kWPADButton_Up},     {kWPADClassic_Down, kWPADButton_Down},
            {kWPADClassic_Left, kWPADButton_Left}, {kWPADClassic_Right, kWPADButton_Right},
            {kWPADClassic_A, kWPADButton_A},       {kWPADClassic_B, kWPADButton_B},
            {kWPADClassic_Home, kWPADButton_Home},
        };
        for (const auto& [uiClassic, uiRemote] : kClassic)
            uiTrig |= remote.pSample->classic.trig & uiClassic ? uiRemote : 0;
    }
    return uiTrig;
}

/// The button under a cursor, or kHBMButton_Count.
HBMButton_e ButtonAt(HBMVec2 point)
{
    for (u32 uiButton = 0; uiButton < kHBMButton_Count; ++uiButton) {
        const HBMRect rect = HBMGetButtonRect(uiButton);
        // Edges count as inside, and a button that is not offered cannot be hit.
        if (HBMIsShown(uiButton) && point.x >= rect.fLeft && point.x <= rect.fRight &&
            point.y >= rect.fBottom && point.y <= rect.fTop)
            return HBMButton_e(uiButton);
    }
    return kHBMButton_Count;
}

void ReadCursor(u32 uiChannel, const HBMControllerData::Remote& remote)
{
    HBMCursor& cursor = gHBMMenu.cursors[uiChannel];
    // A Classic Controller has a cursor even when the remote does not point at the screen.
    cursor.bShown = remote.pSample->dpd_valid_fg > 0 || IsClassic(remote.eDevice);
    if (!cursor.bShown)
        return;
    // The controller's y points down and the design's up, hence the sign. Without the adjust flag,
    // x = 0.5 becomes 152.
    cursor.pos = {remote.pos.x * HBMHalfWidth(), -remote.pos.y * kDesignHalfHeight};

    // A cursor that rests lets the cross move the focus away from under it.
    HBMVec2& last = gHBMMenu.lastPos[uiChannel];
    // Compared in the controller's own coordinates, so switching the adjust flag does not count as
    // a move.
    const bool bMoved = last.x != remote.pos.x || last.y != remote.pos.y;
    last = remote.pos;
    if (const HBMButton_e uiButton = ButtonAt(cursor.pos); bMoved && uiButton != kHBMButton_Count)
        MoveFocus(uiButton);
}

void ReadRemote(u32 uiChannel, const HBMControllerData::Remote& remote)
{
    // The cursor comes first, so that A presses the button pointed at in this very frame.
    ReadCursor(uiChannel, remote);
    const u32 uiPressed = Pressed(remote);
    // Checked before A, so pressing both closes the menu.
    if (uiPressed & (kWPADButton_Home | kWPADButton_B))
        return Choose(kHBMSelect_Close, kHBMSound_Cancel);
    if (uiPressed & kWPADButton_A)
        return Press(gHBMMenu.uiFocus);

    constexpr struct {
        u32 uiButton;
        float fX, fY;
    } kCross[] = {{kWPADButton_Up, 0, 1},
                  {kWPADButton_Down, 0, -1},
                  {kWPADButton_Left, -1, 0},
                  {kWPADButton_Right, 1, 0}};
    // Two directions pressed at once make two steps, the second from where the first arrived.
    for (const auto& direction : kCross) {
        if (uiPressed & direction.uiButton)
            MoveFocus(Neighbour(direction.fX, direction.fY));
    }
}

void BatteryCallback(u32, WPADResult_e) {}

void ReadBatteries()
{
    for (u32 uiChannel = 0; uiChannel < kWPADChannelCount; ++uiChannel) {
        WPADDevice_e eDevice;
        // Stands for a channel without a controller; set before the probe so that a level read
        // earlier does not remain after a disconnect.
        gHBMMenu.batteries[uiChannel] = -1;
        if (WPADProbe(uiChannel, &eDevice) == kWPADResult_NoController)
            continue;
        WPADInfo info = {};
        WPADGetInfoAsync(uiChannel, &info, BatteryCallback);
        gHBMMenu.batteries[uiChannel] = s8(std::min(info.uiBattery, kWPADBatteryFull));
        gHBMMenu.lowBatteries[uiChannel] = info.bLowBattery;
    }
}

} // namespace

float HBMHalfWidth()
{
    // Only the width follows the adjust factor; the height and the button rectangles stay in
    // design units.
    return gHBMMenu.bAdjust ? kDesignHalfWidth * gHBMMenu.info.adjust.x : kDesignHalfWidth;
}

bool HBMIsShown(u32 uiButton)
{
    // The range is checked first, so kHBMButton_Count, which ButtonAt returns for no button, is a
    // valid argument.
    return uiButton < kHBMButton_Count && gHBMMenu.bOffered[uiButton];
}

bool HBMCreate(const HBMDataInfo* pInfo)
{
    // Starting from an empty menu means that a failed creation leaves bCreated false, and HBMCalc
    // then does nothing.
    HBMDelete();
    if (!pInfo->mem || pInfo->memSize < kHBMMinMemSize)
        return Fail("the menu needs more working memory");

    HBMMenu& menu = gHBMMenu;
    // A copy, so changes the caller makes to its structure afterwards are not seen.
    menu.info = *pInfo;
    // The built-in texts and the offered buttons go in first, because the buffers read below only
    // override what they mention.
    for (u32 uiText = 0; uiText < kHBMText_Count; ++uiText)
        SetText(menu.texts[uiText], kBuiltInTexts[uiText]);
    menu.bOffered.fill(true);
    // The layout's texts win over the messages'.
    if (!ReadTexts(pInfo->msgBuf, pInfo->msgBufSize, ','))
        return Fail("a line of the messages has no comma, or a text is too long");
    if (!ReadTexts(pInfo->layoutBuf, pInfo->layoutBufSize, '='))
        return Fail("a line of the layout has no =, or a text is too long");
    if (!ReadConfig(pInfo->configBuf, pInfo->configBufSize))
        return Fail("a line of the configuration is not \"volume\" or \"rumble\" = 0 or 1");
    // Set last, once every buffer has been read without error.
    menu.bCreated = true;
    return true;
}

void HBMDelete()
{
    gHBMMenu = {};
    // Choose accepts a choice only while the pending one is kHBMSelect_None, so both are set to it
    // by name and not left at the cleared value.
    gHBMMenu.ePending = gHBMMenu.eSelected = kHBMSelect_None;
}

const char* HBMGetLastError()
{
    return gpszLastError;
}

// Keeps the texts and the offered buttons, so a created menu can be opened again without another
// HBMCreate.
void HBMInit()
{
    HBMMenu& menu = gHBMMenu;
    menu.fFade = 0.0f;
    menu.uiFocus = kHBMButton_Close;
    menu.ePending = menu.eSelected = kHBMSelect_None;
    menu.cursors = {};
    // Positions that no cursor takes, so that the first one counts as a move.
    menu.lastPos.fill({INFINITY, INFINITY});
    menu.uiSoundCount = 0;
    ReadBatteries();
}

void HBMSetAdjustFlag(bool bAdjust)
{
    // HBMCreate clears the flag through HBMDelete, so it must be set after the creation.
    gHBMMenu.bAdjust = bAdjust;
}

HBMSelection_e HBMCalc(const HBMControllerData* pController)
{
    HBMMenu& menu = gHBMMenu;
    if (!menu.bCreated || !pController)
        return kHBMSelect_None;
    // With a frameDelta of 1 the fade takes about twelve calls, with 2 about six.
    const float fStep = menu.info.frameDelta / kFadeTicks;

    // The black-out comes before everything else: once it has begun, the fade and the controllers
    // stand still.
    if (menu.bBlackOut) {
        menu.fBlackOut = std::min(1.0f, menu.fBlackOut + menu.info.frameDelta / kBlackOutTicks);
        return kHBMSelect_None;
    }
    // The selection has been reported already; HBMGetSelectBtnNum still gives it.
    if (menu.eSelected != kHBMSelect_None)
        return kHBMSelect_None;
    // While fading out the controllers are not read. The choice is returned by the one call that
    // brings the fade to 0.
    if (menu.ePending != kHBMSelect_None) {
        menu.fFade = std::max(0.0f, menu.fFade - fStep);
        if (menu.fFade > 0.0f)
            return kHBMSelect_None;
        menu.eSelected = menu.ePending;
        return menu.eSelected;
    }

    // Input counts from the first frame, so a choice made early fades out from the level reached
    // so far.
    menu.fFade = std::min(1.0f, menu.fFade + fStep);
    ReadBatteries();
    for (u32 uiChannel = 0; uiChannel < kWPADChannelCount; ++uiChannel) {
        const auto& remote = pController->remotes[uiChannel];
        // Hidden by default, so a channel without a sample does not leave its last cursor on the
        // screen.
        menu.cursors[uiChannel].bShown = false;
        // Once a remote has chosen, those after it are skipped for the frame, so they cannot move
        // the focus any more.
        if (remote.pSample && menu.ePending == kHBMSelect_None)
            ReadRemote(uiChannel, remote);
    }
    return kHBMSelect_None;
}

HBMSelection_e HBMGetSelectBtnNum()
{
    return gHBMMenu.eSelected;
}

void HBMStartBlackOut()
{
    // Nothing but HBMDelete takes the flag back.
    gHBMMenu.bBlackOut = true;
}

u32 HBMGetFocus()
{
    return gHBMMenu.uiFocus;
}

HBMRect HBMGetButtonRect(u32 uiButton)
{
    // A number out of range gives an empty rectangle instead of a read past the table.
    return uiButton < kHBMButton_Count ? kButtonRects[uiButton] : HBMRect{};
}
