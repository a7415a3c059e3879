#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APISaveGameTypes.h"
#include "API/APITable.h"

/// Saved games. One request runs at a time: it answers Pending and ends with a message to the
/// registered object, or it is refused with Failure and no message. Give the banner before the
/// first save. Loaded data lasts until it is released, or until the next load.
/// Every query may be null.
#define APISaveGame_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* Makes the first object selected the one told when a request ends; none makes it nobody. */  \
    ENTRY(SetLogicSaveGameMgr, void(GameObjHandle, GetObjParams*))                                 \
    /* The banner that the console shows for the game's saves; nothing for null. */                \
    ENTRY(SetSaveBannerInfo, void(const WIISaveBannerInfo*))                                       \
    /* Starts writing a save of that name, shown by its display name; Pending, or Failure for a    \
     * bad name, no data or another request. */                                                    \
    ENTRY(SaveGame, SaveGameResults_e(const char* pszName, const char16_t* pwszDisplayName,        \
                                      const void* pData, u32 uiSize, SaveGameFlags_e))             \
    /* Starts reading the save of that name; Pending, or Failure for a bad name or another         \
     * request. */                                                                                 \
    ENTRY(LoadGame, SaveGameResults_e(const char* pszName))                                        \
    /* Starts deleting the save of that name; Pending, or Failure for a bad name or another        \
     * request. */                                                                                 \
    ENTRY(DeleteGame, SaveGameResults_e(const char* pszName))                                      \
    /* Starts listing the saves, for GetGameInfo; the argument is ignored. */                      \
    ENTRY(RefreshGameList, SaveGameResults_e(bool))                                                \
    /* Starts looking for that folder in the storage's root; Pending or Failure. */                \
    ENTRY(SaveGameExists, SaveGameResults_e(const char* pszFolderName))                            \
    /* Whether a save of that many bytes of game data fits; sets the needed blocks. */             \
    ENTRY(HasEnoughRoomFor, SaveGameResults_e(u32 uiSize))                                         \
    /* Whether saves of these sizes in bytes fit together; null counts as none. */                 \
    ENTRY(HasEnoughRoomForMultipleSaves, SaveGameResults_e(const u32* puiSizes, u32 uiCount))      \
    /* The bytes of storage that a save of that many bytes of game data takes. */                  \
    ENTRY(GetSaveGameTotalSize, u32(u32 uiSize))                                                   \
    /* What was missing at the last question for room, in the blocks that the player is shown. */  \
    ENTRY(GetNeededUserBlockCount, u32())                                                          \
    /* The data of the last load that succeeded, and its size in bytes if the pointer is not null; \
     * null otherwise. */                                                                          \
    ENTRY(GetLoadedGameData, void*(u32 * puiSize))                                                 \
    /* Frees the loaded data, or a block from AllocSaveGameData. */                                \
    ENTRY(ReleaseGameData, void(void* pData))                                                      \
    /* A block of that many bytes to build a save in, freed with ReleaseGameData. */               \
    ENTRY(AllocSaveGameData, void*(u32 uiSize))                                                    \
    /* How many saves the last refresh found. */                                                   \
    ENTRY(GetGameInfoCount, u32())                                                                 \
    /* One save that the last refresh found, owned by the engine until the next; null past the     \
     * count. */                                                                                   \
    ENTRY(GetGameInfo, const SGSaveGameInfo*(u32 uiIndex))                                         \
    /* What the save-game manager is doing. */                                                     \
    ENTRY(GetCurrentState, SaveGameMgrStates_e())                                                  \
    /* The state of the storage, as of the last request. */                                        \
    ENTRY(GetActiveDeviceState, DeviceStates_e())

API_DECLARE_TABLE(APISaveGame, 18);
