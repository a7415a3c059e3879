#pragma once

/// Animates skeletons. Owned by the engine root. The engine plays no animation yet.
class ANAnimationMgr {
public:
    void Init() {}
    void AnimUpdateStart(float) {}
    void AnimUpdateEnd() {}
};

inline ANAnimationMgr* gpAnimationMgrPtr = nullptr;
