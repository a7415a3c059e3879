#pragma once

#include "Engine/Graphics/GRDelayedDeletion.h"

class BUStream;
class LDChunk;

/// Baked light at scattered points of an environment. Owned by its package. It reads nothing yet.
class GRProbeSet : public GRDelayedDeletion {
public:
    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }

    u32 muiOwnerPakID = 0;
    u32 muiIdxInPak = 0; ///< Of its environment.
    u32 muiProbeSetIdx = 0;
};
