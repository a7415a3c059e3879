#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"

struct WIIHomeMenuFilesID;

/// What only this console has.
#define APIWII_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    ENTRY(AllowPowerAndReset, void(bool bAllow))                                                   \
    ENTRY(SetBinaryDataLocation, void(ResourceHandle, bool bInCustomHeap))                         \
    ENTRY(QuitAndLaunchEx,                                                                         \
          bool(const char* pszProgram, u32 uiCount, const char* const* ppszArguments))             \
    ENTRY(QuitAndShowDataManager, void())                                                          \
    UNAVAILABLE(InitHomeMenu, void(WIIHomeMenuFilesID&))                                           \
    UNAVAILABLE(AllowHomeMenu, void(bool bAllow))

API_DECLARE_TABLE(APIWII, 6);
