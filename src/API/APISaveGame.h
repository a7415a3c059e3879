#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APISaveGameTypes.h"
#include "API/APITable.h"

/// Saved games. One request runs at a time: it answers Pending and ends with a message to the
/// registered object, or it is refused with Failure and no message. Give the banner before the
/// first save. Loaded data lasts until it is released, or until the next load.
#define APISaveGame_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(SetLogicSaveGameMgr, void(GameObjHandle, GetObjParams*))                                 \
    ENTRY(SetSaveBannerInfo, void(const WIISaveBannerInfo*))                                       \
    ENTRY(SaveGame, SaveGameResults_e(const char* pszName, const char16_t* pwszDisplayName,        \
                                      const void* pData, u32 uiSize, SaveGameFlags_e))             \
    ENTRY(LoadGame, SaveGameResults_e(const char* pszName))                                        \
    ENTRY(DeleteGame, SaveGameResults_e(const char* pszName))                                      \
    ENTRY(RefreshGameList, SaveGameResults_e(bool))                                                \
    ENTRY(SaveGameExists, SaveGameResults_e(const char* pszFolderName))                            \
    ENTRY(HasEnoughRoomFor, SaveGameResults_e(u32 uiSize))                                         \
    ENTRY(HasEnoughRoomForMultipleSaves, SaveGameResults_e(const u32* puiSizes, u32 uiCount))      \
    ENTRY(GetSaveGameTotalSize, u32(u32 uiSize))                                                   \
    ENTRY(GetNeededUserBlockCount, u32())                                                          \
    ENTRY(GetLoadedGameData, void*(u32 * puiSize))                                                 \
    ENTRY(ReleaseGameData, void(void* pData))                                                      \
    ENTRY(AllocSaveGameData, void*(u32 uiSize))                                                    \
    ENTRY(GetGameInfoCount, u32())                                                                 \
    ENTRY(GetGameInfo, const SGSaveGameInfo*(u32 uiIndex))                                         \
    ENTRY(GetCurrentState, SaveGameMgrStates_e())                                                  \
    ENTRY(GetActiveDeviceState, DeviceStates_e())

API_DECLARE_TABLE(APISaveGame, 18);
