/*
 * Describes strings as named lists of timed sub-strings, and declares the function that packs them
 * into a resource.
 */
#pragma once

#include "DiscWriter/DWPackage.h"

struct DWSubString {
    std::u16string text;
    float fStartTime = 0.0f; ///< Seconds.
    float fEndTime = 0.0f;
};

struct DWString {
    std::string name;
    std::vector<DWSubString> subStrings;
};

DWResource DWStringTable(std::string name, const std::vector<DWString>& strings,
                         u32 uiLanguageMask = kDWAllLanguages);
