#pragma once

#include "API/APIPackageTypes.h"
#include "API/APITable.h"

/// The packages' texts, in the active language. A text lasts until the language changes; a bad
/// handle gives an empty one.
#define APIString_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* The text of that name in a package's string table; kStringHandleInvalid if none. */         \
    ENTRY(FindString, StringHandle(u32 uiPackageID, u32 uiCRC))                                    \
    /* One part of a text in the active language, owned by its package; an empty one for a bad     \
     * handle. */                                                                                  \
    ENTRY(GetLocalizedString, const char16_t*(StringHandle, u32 uiSubString))                      \
    /* How many parts a text has; 0 for a bad handle. */                                           \
    ENTRY(GetSubStringCount, u32(StringHandle))                                                    \
    /* When one part of a text is shown, in seconds; false and zeros for a bad part, false alone   \
     * for a bad handle. */                                                                        \
    ENTRY(GetSubStringTimes, bool(StringHandle, u32 uiSubString, float& fStart, float& fEnd))

API_DECLARE_TABLE(APIString, 4);
