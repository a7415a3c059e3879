#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APISaveGameTypes.h"
#include "BaseUtils/Containers/BUArray.h"

/// The portable layer of the save-game manager: what the logic sees of it.
class SGSaveGameMgrBC {
public:
    /// Null unless the last load succeeded. The size may be left out.
    [[nodiscard]] void* GetLoadedGameData(u32* puiSize) const;
    /// Frees the loaded data, or a block from AllocSaveGameData.
    void ReleaseGameData(void* pData);
    [[nodiscard]] static void* AllocSaveGameData(u32 uiSize);

    BUArray<SGSaveGameInfo> mGameInfoList{0, 8}; ///< As of the last refresh.
    GameObjHandle mhLogicHandle = kGameObjHandleInvalid;
    SaveGameMgrStates_e muiCurrentState = kSaveGameMgrState_Idle;
    SaveGameResults_e muiLastResult = kSaveGameResult_Success;
    DeviceStates_e muiActiveDeviceState = kDeviceState_Ok;

protected:
    ~SGSaveGameMgrBC() { ReleaseLoadedData(); }

    void KeepLoadedData(std::span<const u8> data);
    void ReleaseLoadedData() { ReleaseGameData(mpLastLoadedData); }

    /// Returns to idle, then tells the logic, which may start its next request at once.
    void SendMessageToGL(SaveGameResults_e eResult);

private:
    void* mpLastLoadedData = nullptr;
    u32 muiLastLoadedDataSize = 0;
};
