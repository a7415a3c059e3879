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
    /* Whether a press of power or reset may end the game now; while false it waits. */            \
    ENTRY(AllowPowerAndReset, void(bool bAllow))                                                   \
    /* Whether a binary resource's data is next loaded into the custom heap. */                    \
    ENTRY(SetBinaryDataLocation, void(ResourceHandle, bool bInCustomHeap))                         \
    /* Ends the engine when it can, then starts another program with these arguments; false,       \
     * changing nothing, if they do not fit. */                                                    \
    ENTRY(QuitAndLaunchEx,                                                                         \
          bool(const char* pszProgram, u32 uiCount, const char* const* ppszArguments))             \
    /* Ends the engine when it can, then shows the console's data manager. */                      \
    ENTRY(QuitAndShowDataManager, void())                                                          \
    /* Hands the engine the HOME menu's files; HOME opens the menu from then on. */                \
    ENTRY(InitHomeMenu, void(WIIHomeMenuFilesID&))                                                 \
    /* Whether HOME may open the menu now. */                                                      \
    ENTRY(AllowHomeMenu, void(bool bAllow))

API_DECLARE_TABLE(APIWII, 6);
