#pragma once

#include "Engine/Audio2/ADOcclusionMap.h"

/// Muffles sounds behind walls. Owned by the engine root. The engine plays no sound yet.
class ADAudioOcclusionMgr {
public:
    void Update() {}

    BUList<ADOcclusionMap> mOcclusionMapsList; ///< Those of the active environments.
};

inline ADAudioOcclusionMgr* gpAudioOcclusionMgrPtr = nullptr;
