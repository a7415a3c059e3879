#pragma once

/// Keeps the game objects. Owned by the engine root. It has none yet.
class GOGameObjMgr {
public:
    void Update(float) {}
    void UpdatePrePhysicAnim(float) {}
    void UpdatePostPhysicAnim(float) {}
    void UpdateGameLogicCamera(float) {}
    void UpdateEmitterBoundingVolumes() {}
    void ProcessActivationRequests() {}
    void ProcessKillRequests(bool) {}
    void ProcessZonePendingRegister() {}
};

inline GOGameObjMgr* gpGameObjMgrPtr = nullptr;
