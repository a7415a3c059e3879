#pragma once

// Where the text manager finds its strings. Any thread.

#include "API/APIPackageTypes.h"
#include "Engine/Hud/HUDTextArgs.h"

/// Sub-string `uiSub` of a string: of a loaded package's table, or for package 0 of the audio
/// banks' subtitles. Null when there is none, for an index past its sub-strings too.
[[nodiscard]] const char16_t* HUDFindLocalizedString(StringHandle hString, u32 uiSub);

/// How many timed sub-strings a string has, and the times of the first; false when the string's
/// package is not loaded.
struct HUDSubStringInfo {
    u32 uiCount = 0;
    float fStart = 0.0f;
    float fEnd = 0.0f;
};
[[nodiscard]] bool HUDFindSubStringInfo(StringHandle hString, HUDSubStringInfo& out);

/// printf into 16-bit text of at most `uiMax` units with its terminator; returns the units
/// written. %s takes a 16-bit string, %hs an 8-bit one in UTF-8, %c a character; numbers are as
/// in C.
u32 HUDWidePrintf(char16_t* pDest, u32 uiMax, const char16_t* pFormat, HUDTextArgs& args);
