#pragma once

#include "Platform/Pad/PadState.h"

// The host's devices, each as a remote with a Nunchuk. Controllers take the first free channel as
// they are plugged in; keyboard and mouse share channel 0. Call inside an OSPlatformCall.

void PadOpenDevices();

/// The state as of the window's last events, with every button that went down since the last
/// PadForgetPresses held, even if it has come up again.
[[nodiscard]] PadState PadPollDevices(u32 uiChannel);
/// A sample has taken the presses so far: from now on a button counts only while it is down.
void PadForgetPresses(u32 uiChannel);

void PadRumbleDevice(u32 uiChannel, bool bOn);
