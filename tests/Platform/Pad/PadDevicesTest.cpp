#include "Platform/Pad/PadDevices.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

/// A game controller that SDL makes up, plugged in for as long as this lives.
class VirtualController {
public:
    VirtualController()
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.userdata = this;
        desc.Rumble = [](void* pSelf, Uint16 uiLow, Uint16) {
            static_cast<VirtualController*>(pSelf)->bRumbling = uiLow != 0;
            return 0;
        };
        pJoystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
    }

    ~VirtualController() { Unplug(); }

    void Unplug()
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pJoystick))
                SDL_JoystickDetachVirtual(i);
        }
    }

    void Press(SDL_GameControllerButton eButton) const
    {
        SDL_JoystickSetVirtualButton(pJoystick, eButton, SDL_PRESSED);
    }

    void Release(SDL_GameControllerButton eButton) const
    {
        SDL_JoystickSetVirtualButton(pJoystick, eButton, SDL_RELEASED);
    }

    SDL_Joystick* pJoystick;
    bool bRumbling = false;
};

class PadDevices : public testing::Test {
protected:
    void SetUp() override
    {
        PadOpenDevices();
        if (SDL_NumJoysticks() != 0)
            GTEST_SKIP() << "a real controller would take the first pad";
    }

    static PadState Poll(u32 uiChannel)
    {
        SDL_PumpEvents();
        return PadPollDevices(uiChannel);
    }
};

TEST_F(PadDevices, AControllerIsARemoteWithANunchuk)
{
    VirtualController controller;
    ASSERT_EQ(Poll(0).uiButtons, 0u);

    controller.Press(SDL_CONTROLLER_BUTTON_X);
    controller.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    SDL_JoystickSetVirtualAxis(controller.pJoystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    SDL_JoystickSetVirtualAxis(controller.pJoystick, SDL_CONTROLLER_AXIS_LEFTY, INT16_MIN);
    SDL_JoystickSetVirtualAxis(controller.pJoystick, SDL_CONTROLLER_AXIS_RIGHTX, INT16_MIN);
    const PadState state = Poll(0);
    EXPECT_EQ(state.uiButtons, kWPADButton_1 | kWPADButton_Up);
    EXPECT_EQ(state.stick.x, 0.0f); // Within the dead zone.
    EXPECT_FLOAT_EQ(state.stick.y, 1.0f);
    EXPECT_FLOAT_EQ(state.pointer.x, -1.0f);

    for (const bool bOn : {true, false}) {
        PadRumbleDevice(0, bOn);
        EXPECT_EQ(controller.bRumbling, bOn);
    }
}

TEST_F(PadDevices, ControllersKeepTheirPadsWhileOthersComeAndGo)
{
    VirtualController first, second;
    EXPECT_EQ(Poll(0).eDevice, kWPADDevice_Nunchuk);
    EXPECT_EQ(Poll(1).eDevice, kWPADDevice_Nunchuk);
    EXPECT_EQ(Poll(2).eDevice, kWPADDevice_None);

    second.Press(SDL_CONTROLLER_BUTTON_B);
    first.Unplug();
    EXPECT_EQ(Poll(0).uiButtons, 0u);
    EXPECT_EQ(Poll(1).uiButtons, kWPADButton_B);

    const VirtualController third;
    third.Press(SDL_CONTROLLER_BUTTON_A);
    second.Unplug();
    EXPECT_EQ(Poll(0).eDevice, kWPADDevice_Nunchuk);
    EXPECT_EQ(Poll(0).uiButtons, kWPADButton_A);
    EXPECT_EQ(Poll(1).eDevice, kWPADDevice_None);
}

TEST_F(PadDevices, ATapBetweenTwoSamplesIsDownUntilASampleTakesIt)
{
    VirtualController controller;
    ASSERT_EQ(Poll(0).uiButtons, 0u);

    // The keyboard's state never shows the key down: only its two events tell of the tap.
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_2;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    // The button goes down in one pumping of the events and up in the next, before the poll.
    controller.Press(SDL_CONTROLLER_BUTTON_X);
    SDL_PumpEvents();
    controller.Release(SDL_CONTROLLER_BUTTON_X);

    // Every look at the remote before the sample sees the tap, as the HOME menu's do.
    EXPECT_EQ(Poll(0).uiButtons, kWPADButton_2 | kWPADButton_1);
    EXPECT_EQ(Poll(0).uiButtons, kWPADButton_2 | kWPADButton_1);
    PadForgetPresses(0);
    EXPECT_EQ(Poll(0).uiButtons, 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace
