#pragma once

#include "API/APIPackageTypes.h"

class BUStream;
class LDChunk;

/// The solid surfaces of an environment. Owned by its package. It reads nothing yet.
class PSCollisionMap {
public:
    PSCollisionMap(EnvironmentHandle, u32 /*uiCRC*/) {}

    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] u32 FindColMatIndexFromCRC(u32, bool) const { return 0xFFFFFFFF; }
};
