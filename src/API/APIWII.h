#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"

/// The files of the HOME menu, as binary-data resources (docs/formats/home-menu.md). The layouts
/// are the texts of each language.
struct WIIHomeMenuFilesID {
    u32 uiVersion;
    ResourceHandle hConfig_txt;
    ResourceHandle hHome_csv;
    ResourceHandle hHomeBtn_arc; ///< Japanese.
    ResourceHandle hHomeBtn_CHN_arc;
    ResourceHandle hHomeBtn_ENG_arc;
    ResourceHandle hHomeBtn_FRA_arc;
    ResourceHandle hHomeBtn_GER_arc;
    ResourceHandle hHomeBtn_ITA_arc;
    ResourceHandle hHomeBtn_KOR_arc;
    ResourceHandle hHomeBtn_NED_arc;
    ResourceHandle hHomeBtn_SPA_arc;
    ResourceHandle hHomeBtnIcon_tpl;
    ResourceHandle hHomeButtonSe_arc; ///< The menu's sound bank.
    ResourceHandle hSpeakerSe_arc;
};
static_assert(sizeof(WIIHomeMenuFilesID) == 60);

/// What only this console has.
#define APIWII_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    ENTRY(AllowPowerAndReset, void(bool bAllow))                                                   \
    ENTRY(SetBinaryDataLocation, void(ResourceHandle, bool bInCustomHeap))                         \
    ENTRY(QuitAndLaunchEx,                                                                         \
          bool(const char* pszProgram, u32 uiCount, const char* const* ppszArguments))             \
    ENTRY(QuitAndShowDataManager, void())                                                          \
    ENTRY(InitHomeMenu, void(WIIHomeMenuFilesID&))                                                 \
    ENTRY(AllowHomeMenu, void(bool bAllow))

API_DECLARE_TABLE(APIWII, 6);
