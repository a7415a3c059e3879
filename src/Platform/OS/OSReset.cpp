/*
 * Turns button presses into callbacks on the processor that run once, and maps the ways out of the
 * program to a host restart or switch-off. A press sets a flag and raises the button's line; the
 * handler uses the press up only if a callback is set, and otherwise SetCallback raises the line
 * again.
 */
#include "Platform/OS/OSReset.h"

#include "Platform/Host/Host.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSKernel.h"

#include <utility>

namespace {

class Button {
public:
    OSButtonCallback SetCallback(OSButtonCallback pfnCallback)
    {
        OSKernel::Connect(mLine);
        // Raise does not run the handler, so the new callback is in place by the time the press is
        // served.
        if (mbPressed)
            OSKernel::Raise(mLine);
        return std::exchange(mpfnCallback, pfnCallback);
    }

    void Press()
    {
        mbPressed = true;
        OSKernel::Raise(mLine);
    }

private:
    static void OnInterrupt(void* pButton)
    {
        Button& button = *static_cast<Button*>(pButton);
        // The slot is emptied before the call, so a callback that sets itself again is not wiped
        // out afterwards.
        if (button.mpfnCallback && button.mbPressed.exchange(false))
            std::exchange(button.mpfnCallback, nullptr)();
    }

    OSInterruptLine mLine = {OnInterrupt, this};
    OSButtonCallback mpfnCallback = nullptr;
    std::atomic<bool> mbPressed = false;
};

constinit Button sResetButton;
constinit Button sPowerButton;

} // namespace

OSButtonCallback OSSetResetCallback(OSButtonCallback pfnCallback)
{
    return sResetButton.SetCallback(pfnCallback);
}

OSButtonCallback OSSetPowerCallback(OSButtonCallback pfnCallback)
{
    return sPowerButton.SetCallback(pfnCallback);
}

void OSPressResetButton()
{
    sResetButton.Press();
}

void OSPressPowerButton()
{
    sPowerButton.Press();
}

void OSRestart(u32 /*uiResetCode*/)
{
    HostRestart();
}

void OSShutdownSystem()
{
    HostSwitchOff();
}

void OSReturnToMenu()
{
    HostSwitchOff();
}

void OSReturnToDataManager()
{
    HostSwitchOff();
}

void OSLaunchProgram(const char* pszProgram, const char* const* /*ppszArguments*/)
{
    HostWarn("leaving for \"%s\"", pszProgram);
    HostSwitchOff();
}
