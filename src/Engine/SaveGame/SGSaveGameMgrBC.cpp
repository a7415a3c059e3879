/*
 * Keeps the data of the last load for the game logic and reports the end of a request to it. The
 * state says which request was running and so which message goes out.
 */
#include "Engine/SaveGame/SGSaveGameMgrBC.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObjMgr.h"

#include <algorithm>

namespace {

constexpr u32 kDataAlignment = 32;

} // namespace

void* SGSaveGameMgrBC::GetLoadedGameData(u32* puiSize) const
{
    if (puiSize)
        *puiSize = muiLastLoadedDataSize;
    return mpLastLoadedData;
}

void SGSaveGameMgrBC::ReleaseGameData(void* pData)
{
    // Loaded data is forgotten before it is freed, so the destructor cannot free it again. Another
    // block leaves it untouched.
    if (pData == mpLastLoadedData) {
        mpLastLoadedData = nullptr;
        muiLastLoadedDataSize = 0;
    }
    BUFree(pData);
}

void* SGSaveGameMgrBC::AllocSaveGameData(u32 uiSize)
{
    return BUAlloc(uiSize, kDataAlignment, kMemoryHeap_Custom);
}

void SGSaveGameMgrBC::KeepLoadedData(std::span<const u8> data)
{
    // The old pointer is overwritten, so an earlier block must have been released by now.
    mpLastLoadedData = BUAlloc(data.size(), kDataAlignment);
    muiLastLoadedDataSize = data.size();
    std::ranges::copy(data, static_cast<u8*>(mpLastLoadedData));
}

void SGSaveGameMgrBC::SendMessageToGL(SaveGameResults_e eResult)
{
    muiLastResult = eResult;
    const auto Send = [&](u32 uiMessage) {
        gpGameObjMgrPtr->SendMessage(mhLogicHandle, uiMessage, &eResult);
    };
    // The exchange yields the request that has ended. Writing the banner reports as a save;
    // initialising and idle send nothing.
    switch (std::exchange(muiCurrentState, kSaveGameMgrState_Idle)) {
    case kSaveGameMgrState_Saving:
    case kSaveGameMgrState_WritingBannerFile: Send(kMessage_GameSaved); break;
    case kSaveGameMgrState_Loading: Send(kMessage_GameLoaded); break;
    case kSaveGameMgrState_Deleting: Send(kMessage_GameDeleted); break;
    case kSaveGameMgrState_RefreshingGameList: Send(kMessage_GameListRefreshed); break;
    case kSaveGameMgrState_CheckingExistence: Send(kMessage_SaveGameExists); break;
    case kSaveGameMgrState_Initializing:
    case kSaveGameMgrState_Idle: break;
    }
}
