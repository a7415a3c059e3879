#pragma once

#include "Engine/SaveGame/wii/SGSaveGameMgr_wii.h"

/// Reads and writes saved games, one request at a time. Owned by the engine root; main thread only.
class SGSaveGameMgr final : public SGSaveGameMgrImp {};

inline SGSaveGameMgr* gpSaveGameMgrPtr = nullptr;
