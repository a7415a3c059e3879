#pragma once

// The host's window, or a surface off screen, with its OpenGL context. For the platform layers:
// call from the drawing thread, inside an OSPlatformCall.

#include "Platform/Types.h"

/// Makes the context current on the calling thread. A failure is fatal.
void VIOpenWindow();

[[nodiscard]] bool VIIsWindowThread();

/// False off screen, where there is nothing to show a picture on.
[[nodiscard]] bool VIIsWindowVisible();

/// Empties SDL's event queue, which also brings its keyboard, mouse and controller state up to
/// date. Closing the window presses the power button.
void VIPumpEvents();

struct VIPictureArea {
    s32 iLeft;
    s32 iTop;
    s32 iWidth;
    s32 iHeight;
};

/// The largest area of the console's aspect ratio in the middle of a window of that size.
[[nodiscard]] VIPictureArea VIFitPicture(s32 iWindowWidth, s32 iWindowHeight);

/// Where the picture lies in the window, in pixels.
[[nodiscard]] VIPictureArea VIGetPictureArea();

/// Other threads run meanwhile.
void VISwapWindow();
