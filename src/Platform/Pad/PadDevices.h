#pragma once

#include "Platform/Pad/PadState.h"

// The host's devices, each as a remote with a Nunchuk. Controllers take the first free channel as
// they are plugged in; keyboard and mouse share channel 0. Call inside an OSPlatformCall.

void PadOpenDevices();

/// The state as of the window's last events.
[[nodiscard]] PadState PadPollDevices(u32 uiChannel);

void PadRumbleDevice(u32 uiChannel, bool bOn);
