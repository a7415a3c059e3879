#pragma once

class PSCollisionMap;

/// Steps the rigid bodies. Owned by the engine root. It has none yet.
class PSPhysicMgr {
public:
    void Init() {}
    void Update(float) {}
    void Register(PSCollisionMap*) {}
    void Unregister(PSCollisionMap*) {}
};

inline PSPhysicMgr* gpPhysicMgrPtr = nullptr;
