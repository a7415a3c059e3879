#pragma once

#include "Engine/Audio2/ADOcclusionMap.h"

/// Muffles sounds behind walls. Owned by the engine root. The engine plays no sound yet.
class ADAudioOcclusionMgr {
public:
    void Update() {}

    BUList<ADOcclusionMap> mOcclusionMapsList; ///< Those of the active environments.
    float mfReverbCollisionMaxDistance = 0.0f; ///< The radius of the largest zone so far.
};

inline ADAudioOcclusionMgr* gpAudioOcclusionMgrPtr = nullptr;
