#pragma once

/// Steps the rigid bodies. Owned by the engine root. It has none yet.
class PSPhysicMgr {
public:
    void Init() {}
    void Update(float) {}
};

inline PSPhysicMgr* gpPhysicMgrPtr = nullptr;
