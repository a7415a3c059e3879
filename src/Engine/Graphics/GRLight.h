#pragma once

#include "BaseUtils/Math/BUVector3.h"

class GOLight;

/// A light as one camera uses it in one frame.
struct GRLight {
    GOLight* pLight = nullptr;
    u32 uiMask = 0;
    BUVector3 position{};
    float fRange = 0.0f;
    float fFadeIntensity = 0.0f;
};
