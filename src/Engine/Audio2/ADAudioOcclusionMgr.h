#pragma once

/// Muffles sounds behind walls. Owned by the engine root. The engine plays no sound yet.
class ADAudioOcclusionMgr {
public:
    void Update() {}
};

inline ADAudioOcclusionMgr* gpAudioOcclusionMgrPtr = nullptr;
