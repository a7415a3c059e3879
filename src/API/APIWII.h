#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"

struct WIIHomeMenuFilesID;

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
    /* Not bound in this build: does nothing. */                                                   \
    UNAVAILABLE(InitHomeMenu, void(WIIHomeMenuFilesID&))                                           \
    /* Not bound in this build: does nothing. */                                                   \
    UNAVAILABLE(AllowHomeMenu, void(bool bAllow))

API_DECLARE_TABLE(APIWII, 6);
