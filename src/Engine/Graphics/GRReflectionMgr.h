#pragma once

/// Keeps the planar reflections. Owned by the graphics manager. It has none yet.
class GRReflectionMgr {
public:
    void Init() {}
};
