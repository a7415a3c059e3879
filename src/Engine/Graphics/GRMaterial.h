#pragma once

#include "API/APIResourceTypes.h"

class BUStream;
class LDChunk;

/// How a surface is drawn. It reads nothing of its chunk yet, and is not shared.
class GRMaterial {
public:
    static void StaticInit() {}
    static void StaticRelease() {}

    /// Null, with a reason, for a malformed chunk.
    static GRMaterial* LoadMaterial(BUStream&, LDChunk&, bool) { return new GRMaterial; }
    static void UnloadMaterial_HACK_UNTIL_RZMaterial(GRMaterial*) {}
    static void ReleaseMaterial(GRMaterial* pMaterial, bool) { delete pMaterial; }

    void RequestSubResourcesLoad(RZResDiscardablePriority_e, bool) {}
    void RequestSubResourcesUnload(bool) {}
    [[nodiscard]] bool IsAllResPreloaded() const { return true; }
};
