/*
 * Builds a channel's `PadState` from SDL's controllers, keyboard and mouse. An event watch notes
 * each press in `sPresses` as it happens, and a poll merges those notes with what is down at that
 * moment. The notes stay until `PadForgetPresses` clears them, which has to follow the taking of a
 * sample. Channel 0 combines its controller with the keyboard and mouse, while the other channels
 * have a controller alone.
 */
#include "Platform/Pad/PadDevices.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Video/VIWindow.h"

#include <SDL.h>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <utility>

namespace {

constexpr float kDeadZone = 0.15f;
constexpr u32 kRumbleMilliseconds = 250; ///< Outlasts a slow frame, but not a hung engine.

constexpr std::pair<SDL_Scancode, u32> kKeys[] = {
    {SDL_SCANCODE_SPACE, kWPADButton_A},     {SDL_SCANCODE_LSHIFT, kWPADButton_B},
    {SDL_SCANCODE_1, kWPADButton_1},         {SDL_SCANCODE_2, kWPADButton_2},
    {SDL_SCANCODE_RETURN, kWPADButton_Plus}, {SDL_SCANCODE_BACKSPACE, kWPADButton_Minus},
    {SDL_SCANCODE_ESCAPE, kWPADButton_Home}, {SDL_SCANCODE_C, kWPADButton_C},
    {SDL_SCANCODE_Z, kWPADButton_Z},         {SDL_SCANCODE_LEFT, kWPADButton_Left},
    {SDL_SCANCODE_RIGHT, kWPADButton_Right}, {SDL_SCANCODE_UP, kWPADButton_Up},
    {SDL_SCANCODE_DOWN, kWPADButton_Down},
};

constexpr std::pair<SDL_GameControllerButton, u32> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kWPADButton_A},
    {SDL_CONTROLLER_BUTTON_B, kWPADButton_B},
    {SDL_CONTROLLER_BUTTON_X, kWPADButton_1},
    {SDL_CONTROLLER_BUTTON_Y, kWPADButton_2},
    {SDL_CONTROLLER_BUTTON_START, kWPADButton_Plus},
    {SDL_CONTROLLER_BUTTON_BACK, kWPADButton_Minus},
    {SDL_CONTROLLER_BUTTON_GUIDE, kWPADButton_Home},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kWPADButton_C},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kWPADButton_Z},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kWPADButton_Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kWPADButton_Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kWPADButton_Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kWPADButton_Down},
};

// A controller keeps its channel until it is detached; `FindController` fills and empties these
// slots.
constinit SDL_GameController* spControllers[kWPADChannelCount] = {};

/// What went down since the last sample was taken, even if it has come up again since: a tap
/// shorter than a frame still reaches the game as one sample held, however often the remotes are
/// probed in between. The window's thread pumps the events, and the engine polls on that same
/// thread, inside a platform call.
struct Presses {
    std::bitset<SDL_NUM_SCANCODES> keys;
    u32 uiMouseButtons = 0;                          ///< SDL_BUTTON masks
    u32 uiControllerButtons[kWPADChannelCount] = {}; ///< Bits of SDL_GameControllerButton
};
Presses sPresses;

int NotePress(void*, SDL_Event* pEvent)
{
    switch (pEvent->type) {
    case SDL_KEYDOWN:
        // The repeats of a held key are no new presses: noted after a sample was taken, one would
        // keep the key down for a sample after its release.
        if (!pEvent->key.repeat)
            sPresses.keys.set(pEvent->key.keysym.scancode);
        break;
    case SDL_MOUSEBUTTONDOWN: sPresses.uiMouseButtons |= SDL_BUTTON(pEvent->button.button); break;
    case SDL_CONTROLLERBUTTONDOWN:
        for (u32 i = 0; i < kWPADChannelCount; ++i) {
            SDL_Joystick* pJoystick =
                spControllers[i] ? SDL_GameControllerGetJoystick(spControllers[i]) : nullptr;
            // The event names a joystick instance, not a channel, so it is matched against the
            // open controllers. Button 3 sets bit 0x8; a controller that no channel has opened yet
            // is passed over.
            if (pJoystick && SDL_JoystickInstanceID(pJoystick) == pEvent->cbutton.which)
                sPresses.uiControllerButtons[i] |= 1u << pEvent->cbutton.button;
        }
        break;
    default: break;
    }
    // SDL ignores what an event watch returns.
    return 1;
}

/// Down now, or since the last sample.
bool IsKeyDown(const Uint8* pKeys, SDL_Scancode eKey)
{
    return pKeys[eKey] || sPresses.keys.test(eKey);
}

SDL_GameController* OpenUnusedController()
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // SDL finds a controller by its instance only once it is open, so this skips those that
        // already belong to a channel.
        if (SDL_IsGameController(i) &&
            !SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            return SDL_GameControllerOpen(i);
    }
    return nullptr;
}

SDL_GameController* FindController(u32 uiChannel)
{
    BUAssert(uiChannel < kWPADChannelCount);
    // A reference to the slot itself, so that closing and opening below update the table. A
    // detached controller can be replaced within the same call.
    SDL_GameController*& pController = spControllers[uiChannel];
    if (pController && !SDL_GameControllerGetAttached(pController))
        SDL_GameControllerClose(std::exchange(pController, nullptr));
    if (!pController)
        pController = OpenUnusedController();
    return pController;
}

float ReadAxis(SDL_GameController* pController, SDL_GameControllerAxis eAxis)
{
    // Divides by 32768, so that the lowest reading gives exactly -1 and the highest just under 1.
    const float fValue = SDL_GameControllerGetAxis(pController, eAxis) / -float{INT16_MIN};
    const float fBeyond = std::abs(fValue) - kDeadZone;
    // Stretches what lies beyond the dead zone over the full range, so that the value grows from 0
    // at its edge instead of jumping to 0.15. A reading of 0.575 gives 0.425 / 0.85 = 0.5, and -1
    // stays -1.
    return fBeyond > 0.0f ? std::copysign(fBeyond / (1.0f - kDeadZone), fValue) : 0.0f;
}

u8 ReadBattery(SDL_GameController* pController)
{
    switch (SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(pController))) {
    case SDL_JOYSTICK_POWER_EMPTY: return 0;
    case SDL_JOYSTICK_POWER_LOW: return 1;
    case SDL_JOYSTICK_POWER_MEDIUM: return kWPADBatteryFull - 1;
    // Also covers wired controllers and those whose level is unknown.
    default: return kWPADBatteryFull;
    }
}

void ReadController(SDL_GameController* pController, u32 uiPressed, PadState& state)
{
    state.eDevice = kWPADDevice_Nunchuk;
    for (const auto& [eButton, uiBit] : kButtons) {
        // The shift binds before the mask: this picks out the bit that `NotePress` set for the
        // button.
        const bool bPressed = uiPressed >> eButton & 1;
        state.uiButtons |=
            bPressed || SDL_GameControllerGetButton(pController, eButton) ? uiBit : 0;
    }
    // SDL's axes grow downwards, so y is turned round for the stick but not for the pointer, which
    // has y down as well.
    state.stick = {ReadAxis(pController, SDL_CONTROLLER_AXIS_LEFTX),
                   -ReadAxis(pController, SDL_CONTROLLER_AXIS_LEFTY)};
    // The right stick gives a place, not a movement: let go, it points at the middle, which
    // `ReadMouse` takes as the stick being unused.
    state.pointer = {ReadAxis(pController, SDL_CONTROLLER_AXIS_RIGHTX),
                     ReadAxis(pController, SDL_CONTROLLER_AXIS_RIGHTY)};
    state.bPointing = true;
    state.uiBattery = ReadBattery(pController);
}

void ReadKeyboard(PadState& state)
{
    state.eDevice = kWPADDevice_Nunchuk;
    const Uint8* pKeys = SDL_GetKeyboardState(nullptr);
    for (const auto& [eKey, uiBit] : kKeys)
        state.uiButtons |= IsKeyDown(pKeys, eKey) ? uiBit : 0;

    // Opposite keys cancel out: A and D together give 0.
    const float fX = float(IsKeyDown(pKeys, SDL_SCANCODE_D)) - IsKeyDown(pKeys, SDL_SCANCODE_A);
    const float fY = float(IsKeyDown(pKeys, SDL_SCANCODE_W)) - IsKeyDown(pKeys, SDL_SCANCODE_S);
    // Keeps diagonals at length 1: W and D give about (0.71, 0.71). With no direction from the
    // keys, the controller's stick stays as read.
    if (const float fLength = std::hypot(fX, fY); fLength > 0.0f)
        state.stick = {fX / fLength, fY / fLength};
}

void ReadMouse(PadState& state)
{
    SDL_Window* pWindow = SDL_GetMouseFocus();
    // Outside the window the mouse adds nothing to this poll; a click already noted stays in
    // `sPresses`.
    if (!pWindow)
        return;
    int iX = 0, iY = 0, iWidth = 0, iHeight = 0;
    const u32 uiButtons = SDL_GetMouseState(&iX, &iY) | sPresses.uiMouseButtons;
    state.uiButtons |= uiButtons & SDL_BUTTON_LMASK ? kWPADButton_A : 0u;
    state.uiButtons |= uiButtons & SDL_BUTTON_RMASK ? kWPADButton_B : 0u;

    SDL_GetWindowSize(pWindow, &iWidth, &iHeight);
    const VIPictureArea area = VIFitPicture(iWidth, iHeight);
    // Maps the picture, without the borders around it, to -1 to 1. With the picture 800 wide from
    // 100, x = 500 gives 0 and x = 700 gives 0.5. The lower bound of 1 avoids dividing by an empty
    // area.
    const KPADVec2 pointer = {2.0f * (iX - area.iLeft) / std::max(area.iWidth, 1) - 1.0f,
                              2.0f * (iY - area.iTop) / std::max(area.iHeight, 1) - 1.0f};
    const bool bStickPoints = state.pointer.x != 0.0f || state.pointer.y != 0.0f;
    // A right stick in use goes before the mouse, and a mouse over the borders leaves the pointer
    // as it was.
    if (!bStickPoints && std::abs(pointer.x) <= 1.0f && std::abs(pointer.y) <= 1.0f) {
        state.pointer = pointer;
        state.bPointing = true;
    }
}

} // namespace

void PadOpenDevices()
{
    // Keeps SDL from putting in its own handlers for interrupt and terminate signals. It has to be
    // set before SDL starts its events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        HostWarn("game controllers are not available: %s", SDL_GetError());
    // Added even when controllers are not available, as keyboard and mouse presses come this way
    // too.
    SDL_AddEventWatch(NotePress, nullptr);
}

PadState PadPollDevices(u32 uiChannel)
{
    PadState state;
    if (SDL_GameController* pController = FindController(uiChannel))
        ReadController(pController, sPresses.uiControllerButtons[uiChannel], state);
    // The order matters: the keyboard may replace the controller's stick, and the mouse has to see
    // whether the right stick already points.
    if (uiChannel == 0) {
        ReadKeyboard(state);
        ReadMouse(state);
    }
    return state;
}

void PadForgetPresses(u32 uiChannel)
{
    BUAssert(uiChannel < kWPADChannelCount);
    sPresses.uiControllerButtons[uiChannel] = 0;
    // Keyboard and mouse feed channel 0 alone, so a sample of another channel must not take their
    // presses away.
    if (uiChannel == 0) {
        sPresses.keys.reset();
        sPresses.uiMouseButtons = 0;
    }
}

void PadRumbleDevice(u32 uiChannel, bool bOn)
{
    BUAssert(uiChannel < kWPADChannelCount);
    const u16 uiStrength = bOn ? UINT16_MAX : 0;
    // Reads the slot directly, so that a request to rumble never opens a controller; with an empty
    // slot nothing happens.
    if (SDL_GameController* pController = spControllers[uiChannel])
        SDL_GameControllerRumble(pController, uiStrength, uiStrength, kRumbleMilliseconds);
}
