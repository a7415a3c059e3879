#pragma once

#include <span>

class GOGameObj;
class PSSoftBody;

/// Keeps ropes, cloth and soft meshes. Owned by the engine root. It has none yet.
class SBSoftBodyMgr {
public:
    [[nodiscard]] std::span<PSSoftBody* const> GetSoftBodies() const { return {}; }
    void RemoveAllSpringSystemsOfGO(GOGameObj*) {}
};

inline SBSoftBodyMgr* gpSoftBodyMgrPtr = nullptr;
