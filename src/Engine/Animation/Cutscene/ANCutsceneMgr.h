#pragma once

/// Plays cutscenes. Owned by the engine root. The engine plays no cutscene yet.
class ANCutsceneMgr {
public:
    void StopAll() {}
};

inline ANCutsceneMgr* gpCutsceneMgrPtr = nullptr;
