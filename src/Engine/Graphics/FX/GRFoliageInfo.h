#pragma once

#include "Engine/Graphics/GRDelayedDeletion.h"

class BUStream;
class LDChunk;

/// The foliage of a package or an environment, which owns it. It reads nothing yet.
class GRFoliageInfo : public GRDelayedDeletion {
public:
    [[nodiscard]] bool Load(LDChunk&, BUStream&, u32 /*uiPackageID*/) { return true; }
    void SetRenderCamMask(u32) {}
};
