#pragma once

#include "Platform/Types.h"

/// Reads and writes saved games. Owned by the engine root. It saves nothing yet.
class SGSaveGameMgr {
public:
    bool Init() { return true; }
    void Update(float) {}
    void Terminate() {}
    [[nodiscard]] u32 GetCurrentSubState() const { return 0; }
};

inline SGSaveGameMgr* gpSaveGameMgrPtr = nullptr;
