#include "Platform/Video/VIWindow.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSReset.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

constexpr s32 kFirstWindowHeight = 720;
constexpr s32 kOffScreenSize = 16; ///< Nothing is drawn to that surface.
constexpr s32 kAspectHeight = 9;

constinit SDL_Window* spWindow = nullptr;
constinit thread_local bool sbIsWindowThread = false;

s32 AspectWidth()
{
    return HostGetOptions().bWidescreen ? 16 : 12;
}

/// Without a display SDL falls back on a driver that shows nothing. It may also be asked for one.
bool HasFoundDisplay()
{
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    return SDL_GetHint(SDL_HINT_VIDEODRIVER) ||
           (driver != "offscreen" && driver != "dummy" && driver != "evdev");
}

/// A Wayland display is found in the session's runtime folder, or at an absolute path. Without
/// either, SDL's attempt at one would only print a line of the Wayland library's complaint.
bool CanReachWayland()
{
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    const char* pszDisplay = std::getenv("WAYLAND_DISPLAY");
    return (pszRuntime && *pszRuntime) || (pszDisplay && pszDisplay[0] == '/');
}

void StartVideoDriver(bool bHeadless)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // They are wired to the power button already.
    if (bHeadless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else if (!CanReachWayland())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11"); // The environment's own choice still wins.

    const bool bStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (bHeadless && !bStarted)
        HostFatal("cannot draw off screen: %s", SDL_GetError());
    if (!bHeadless && !(bStarted && HasFoundDisplay()))
        HostFatal("there is no display to open a window on; --headless draws off screen");
}

} // namespace

void VIOpenWindow()
{
    // Once, since its OpenGL context is made once and stays bound to the first window.
    BUAssert(!spWindow);
    const bool bHeadless = HostGetOptions().bHeadless;
    StartVideoDriver(bHeadless);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    for (const SDL_GLattr eSize : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE})
        SDL_GL_SetAttribute(eSize, 8);

    const s32 iHeight = bHeadless ? kOffScreenSize : kFirstWindowHeight;
    spWindow =
        SDL_CreateWindow("Tarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         iHeight * AspectWidth() / kAspectHeight, iHeight,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    static SDL_GLContext spContext = spWindow ? SDL_GL_CreateContext(spWindow) : nullptr;
    if (!spContext)
        HostFatal("cannot start OpenGL 3.3: %s", SDL_GetError());

    // The console's retrace paces the frames, whatever the monitor's rate.
    SDL_GL_SetSwapInterval(0);
    sbIsWindowThread = true;
}

bool VIIsWindowThread()
{
    return sbIsWindowThread;
}

bool VIIsWindowVisible()
{
    return spWindow && !HostGetOptions().bHeadless;
}

void VIPumpEvents()
{
    for (SDL_Event event; SDL_PollEvent(&event);)
        if (event.type == SDL_QUIT)
            OSPressPowerButton();
}

VIPictureArea VIFitPicture(s32 iWindowWidth, s32 iWindowHeight)
{
    const s32 iWidth = std::min(iWindowWidth, iWindowHeight * AspectWidth() / kAspectHeight);
    const s32 iHeight = std::min(iWindowHeight, iWindowWidth * kAspectHeight / AspectWidth());
    return {(iWindowWidth - iWidth) / 2, (iWindowHeight - iHeight) / 2, iWidth, iHeight};
}

VIPictureArea VIGetPictureArea()
{
    int iWidth = 0, iHeight = 0;
    SDL_GL_GetDrawableSize(spWindow, &iWidth, &iHeight);
    return VIFitPicture(iWidth, iHeight);
}

void VISwapWindow()
{
    const OSHostWork hostWork;
    SDL_GL_SwapWindow(spWindow);
}
