#pragma once

#include "Platform/Pad/KPAD.h"

/// Writes one sample into a cleared array of PadInputs_e. `fFlipX` is 1 or -1.
void INFillPadArray(float* pfInput, const KPADStatus& sample, WPADDevice_e eDevice, float fFlipX);

[[nodiscard]] bool INIsHomePressed(const KPADStatus& sample, WPADDevice_e eDevice);
