#pragma once

class NMNavMeshMap;

/// Keeps the active navigation meshes. It lives as long as the program, and has none yet.
class NMNavMeshMgr {
public:
    void Init() {}
    void Register(NMNavMeshMap*) {}
    void Unregister(NMNavMeshMap*) {}
};

inline NMNavMeshMgr guiNavMeshMgrBuf;
