#pragma once

/// Keeps the active navigation meshes. It lives as long as the program, and has none yet.
class NMNavMeshMgr {
public:
    void Init() {}
};

inline NMNavMeshMgr guiNavMeshMgrBuf;
