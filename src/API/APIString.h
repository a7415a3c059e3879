#pragma once

#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// The packages' texts, in the active language. A text lasts until the language changes; a bad
/// handle gives an empty one.
#define APIString_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(FindString, StringHandle(u32 uiPackageID, u32 uiCRC))                                    \
    ENTRY(GetLocalizedString, const char16_t*(StringHandle, u32 uiSubString))                      \
    ENTRY(GetSubStringCount, u32(StringHandle))                                                    \
    ENTRY(GetSubStringTimes, bool(StringHandle, u32 uiSubString, float& fStart, float& fEnd))

API_DECLARE_TABLE(APIString, 4);
