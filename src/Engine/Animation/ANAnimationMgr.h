#pragma once

/// Animates skeletons. Owned by the engine root. The engine plays no animation yet.
class ANAnimationMgr {
public:
    void Init() {}
};

inline ANAnimationMgr* gpAnimationMgrPtr = nullptr;
