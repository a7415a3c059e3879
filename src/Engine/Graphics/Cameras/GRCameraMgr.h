#pragma once

/// Keeps the render cameras. Owned by the engine root. It has none yet.
class GRCameraMgr {
public:
    void Init() {}
    void FreeCameras(bool) {}
};

inline GRCameraMgr* gpCameraMgrPtr = nullptr;
