#pragma once

#include "Engine/Graphics/GRDelayedDeletion.h"

class BUStream;
class LDChunk;

/// What is drawn of an environment. Owned by its package. It reads and draws nothing yet.
class GROctree : public GRDelayedDeletion {
public:
    GROctree(u32 /*uiPackageID*/, u32 /*uiCRC*/) {}

    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    void Update(float, bool) {}
    void SetRenderCamMask(u32) {}
    void UnloadMaterials_HACK_UNTIL_RZMaterial() {}

    u32 muiIdxInPackage = 0;
};
