#pragma once

#include <span>

class PSSoftBody;

/// Keeps ropes, cloth and soft meshes. Owned by the engine root. It has none yet.
class SBSoftBodyMgr {
public:
    [[nodiscard]] std::span<PSSoftBody* const> GetSoftBodies() const { return {}; }
};

inline SBSoftBodyMgr* gpSoftBodyMgrPtr = nullptr;
