#pragma once

#include "API/APIPackageTypes.h"

class BUStream;
class LDChunk;

/// Baked light over a part of an environment. Owned by its package. It reads nothing yet.
class GRLightGrid {
public:
    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }

    [[nodiscard]] bool IsActive() const { return mbActive; }
    void SetActive(bool bActive) { mbActive = bActive; }

    bool mbActive = true;
    u32 muiLightGridIndex = 0;
    u32 muiLightGridCRC = 0;
    EnvironmentHandle mhEnvHandle = kEnvironmentHandleInvalid;
};
