#pragma once

class GROctree;

/// Keeps the planar reflections. Owned by the graphics manager. It has none yet.
class GRReflectionMgr {
public:
    void Init() {}
    void RegisterOctreeReflectionPlane(const GROctree*) {}
    void UnregisterReflectionPlane(const GROctree*) {}
};
