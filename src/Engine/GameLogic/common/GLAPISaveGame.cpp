/*
 * Hands the game logic's save-game requests to the save-game manager. The calls that start an
 * operation return the manager's result code. Loading is a separate step from getting at the data:
 * LoadGame only reports a result, GetLoadedGameData hands out the buffer, and ReleaseGameData
 * gives it back.
 */
#include "Engine/GameLogic/common/GLAPISaveGame.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"

GL_DEFINE_API(APISaveGame);

void GLAPISaveGame::SetLogicSaveGameMgr(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // A lookup that finds nothing unsets the logic's manager object instead of keeping the old
    // one.
    gpSaveGameMgrPtr->mhLogicHandle = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

void GLAPISaveGame::SetSaveBannerInfo(const WIISaveBannerInfo* pInfo)
{
    // A null leaves the current banner information in place.
    if (pInfo)
        gpSaveGameMgrPtr->SetSaveBannerInfo(*pInfo);
}

SaveGameResults_e GLAPISaveGame::SaveGame(const char* pszName, const char16_t* pwszDisplayName,
                                          const void* pData, u32 uiSize, SaveGameFlags_e)
{
    // A null buffer counts as empty whatever size comes with it: null with 512 is passed on as 0
    // bytes. The flags have no effect here.
    return gpSaveGameMgrPtr->SaveGame(pszName, pwszDisplayName,
                                      {static_cast<const u8*>(pData), pData ? uiSize : 0});
}

SaveGameResults_e GLAPISaveGame::LoadGame(const char* pszName)
{
    return gpSaveGameMgrPtr->LoadGame(pszName);
}

SaveGameResults_e GLAPISaveGame::DeleteGame(const char* pszName)
{
    return gpSaveGameMgrPtr->DeleteGame(pszName);
}

SaveGameResults_e GLAPISaveGame::RefreshGameList(bool)
{
    return gpSaveGameMgrPtr->RefreshGameList();
}

SaveGameResults_e GLAPISaveGame::SaveGameExists(const char* pszFolderName)
{
    return gpSaveGameMgrPtr->SaveGameExists(pszFolderName);
}

SaveGameResults_e GLAPISaveGame::HasEnoughRoomFor(u32 uiSize)
{
    // Treats the single size as a list of one. The address of the parameter stays valid, as it
    // lives until the call returns.
    return HasEnoughRoomForMultipleSaves(&uiSize, 1);
}

SaveGameResults_e GLAPISaveGame::HasEnoughRoomForMultipleSaves(const u32* puiSizes, u32 uiCount)
{
    // A null list is passed on as an empty one, whatever the count says.
    return gpSaveGameMgrPtr->HasEnoughRoomForMultipleSaves({puiSizes, puiSizes ? uiCount : 0});
}

u32 GLAPISaveGame::GetSaveGameTotalSize(u32 uiSize)
{
    // A static function, so it does not need the manager object, unlike most calls here.
    return SGSaveGameMgr::GetSaveGameTotalSize(uiSize);
}

u32 GLAPISaveGame::GetNeededUserBlockCount()
{
    return gpSaveGameMgrPtr->GetNeededUserBlockCount();
}

void* GLAPISaveGame::GetLoadedGameData(u32* puiSize)
{
    return gpSaveGameMgrPtr->GetLoadedGameData(puiSize);
}

void GLAPISaveGame::ReleaseGameData(void* pData)
{
    gpSaveGameMgrPtr->ReleaseGameData(pData);
}

void* GLAPISaveGame::AllocSaveGameData(u32 uiSize)
{
    return SGSaveGameMgr::AllocSaveGameData(uiSize);
}

u32 GLAPISaveGame::GetGameInfoCount()
{
    return gpSaveGameMgrPtr->mGameInfoList.GetCount();
}

const SGSaveGameInfo* GLAPISaveGame::GetGameInfo(u32 uiIndex)
{
    // An index at or past the count gives null; with an empty list that is every index. The
    // pointer leads into the manager's own list, so it holds only while that list is unchanged.
    return uiIndex < GetGameInfoCount() ? &gpSaveGameMgrPtr->mGameInfoList[uiIndex] : nullptr;
}

SaveGameMgrStates_e GLAPISaveGame::GetCurrentState()
{
    return gpSaveGameMgrPtr->muiCurrentState;
}

DeviceStates_e GLAPISaveGame::GetActiveDeviceState()
{
    return gpSaveGameMgrPtr->muiActiveDeviceState;
}
