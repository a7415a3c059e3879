#pragma once

class GRProbeSet;

/// Keeps the active probe sets. Owned by the graphics manager. It keeps none yet.
class GRProbeSetMgr {
public:
    void RegisterProbeSet(GRProbeSet*) {}
    void UnregisterProbeSet(GRProbeSet*) {}
};
