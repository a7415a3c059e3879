#pragma once

#include "API/APIHUDTypes.h"

class BUStream;
class LDChunk;

enum HUD3DObjFlags_e : u32 {
    kHUD3DObjFlag_PackageActive = 0x2,
};

/// Game objects that are shown as a part of the HUD. Owned by its package. It reads nothing yet.
class HUD3DObj {
public:
    explicit HUD3DObj(HUD3DObjHandle) {}

    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] bool LoadParamBlock(LDChunk&, BUStream&) { return true; }
    void ResolveCRC() {}

    u32 muiFlags = 0;
    u32 muiCRC = 0;
};
