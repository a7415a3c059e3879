#pragma once

/// Reads the controllers. Owned by the engine root. It knows no controller yet.
class INInputMgr {
public:
    bool Init() { return true; }
    void Update(float) {}
    void StopAllVibrations() {}
    void Terminate() {}
};

inline INInputMgr* gpInputMgrPtr = nullptr;
