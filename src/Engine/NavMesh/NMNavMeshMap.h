#pragma once

#include "API/APIPackageTypes.h"

class BUStream;
class LDChunk;

/// The navigation meshes of an environment. Owned by its package. It reads nothing yet.
class NMNavMeshMap {
public:
    explicit NMNavMeshMap(EnvironmentHandle) {}

    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] u32 GetNavMeshCount() const { return 0; }
    [[nodiscard]] u32 FindNavMeshIndexFromCRC(u32, bool) const { return 0xFFFFFFFF; }
};
