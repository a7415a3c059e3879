#pragma once

#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"

enum SaveGameResults_e : u32 {
    kSaveGameResult_Success,
    kSaveGameResult_Pending,
    kSaveGameResult_Failure,
    kSaveGameResult_CorruptedGame,
    kSaveGameResult_PermissionDenied,
    kSaveGameResult_NotSignedIn,
    kSaveGameResult_DeviceDisconnected,
    kSaveGameResult_NotFound,
    kSaveGameResult_SuccessNotOwner,
    kSaveGameResult_CorruptedAndNotOwner,
    kSaveGameResult_Canceled,
};

enum DeviceStates_e : u32 {
    kDeviceState_Ok,
    kDeviceState_NoDeviceSelected,
    kDeviceState_NotEnoughINodes,
    kDeviceState_MemoryCorrupted,
    kDeviceState_MaxBlocks,
    kDeviceState_MaxFiles,
    kDeviceState_NotEnoughSpace,
    kDeviceState_Unavailable,
};

enum SaveGameMgrStates_e : u32 {
    kSaveGameMgrState_Idle = 0,
    kSaveGameMgrState_Saving = 1,
    kSaveGameMgrState_Loading = 2,
    kSaveGameMgrState_Deleting = 3,
    kSaveGameMgrState_RefreshingGameList = 6,
    kSaveGameMgrState_Initializing = 8,
    kSaveGameMgrState_WritingBannerFile = 9,
    kSaveGameMgrState_CheckingExistence = 10,
};

/// On this console it is the banner that forbids copies, for all saves at once.
enum SaveGameFlags_e : u32 { kSaveGameFlag_None, kSaveGameFlag_CopyProhibited };

struct SGSaveGameInfo {
    char mszFilename[260];
    char mszDisplayName[128]; ///< UTF-8.
};

enum WIIStructIds_e : u32 { kWIIStructId_SaveBannerInfo };

/// What the console's data manager shows for the title. The textures are RGB5A3, the banner 192 by
/// 64 and the icons 48 by 48, and must be loaded whenever a save may be the first.
struct WIISaveBannerInfo {
    static constexpr u32 kMaxIcons = 8;
    static constexpr u32 kAnimType_Bounce = 0;

    WIIStructIds_e uiStructId = kWIIStructId_SaveBannerInfo;
    u32 uiSizeof = sizeof(WIISaveBannerInfo);
    ResourceHandle hBannerTexId = kResourceHandleInvalid;
    u32 uiAnimType = kAnimType_Bounce;
    ResourceHandle hIconsTexId[kMaxIcons] = {kResourceHandleInvalid}; ///< An invalid one ends them.
    u32 uiIconsSpeeds[kMaxIcons] = {};                                ///< 0 to 2.
    u32 uiRemoved1 = 0;
    u32 uiRemoved2 = 0;
    StringHandle hTitleTextId = kStringHandleInvalid;
    StringHandle hCommentTextId = kStringHandleInvalid;
    bool bAllowCopy = true;
};
static_assert(sizeof(WIISaveBannerInfo) == 100);
