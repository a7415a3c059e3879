/*
 * Checks entry names and joins them to a directory; a null name counts as empty and is refused,
 * like any name with a slash.
 */
#include "Engine/wii/GENANDAccess.h"

#include <cstdio>
#include <string_view>

bool GENANDIsValidName(const char* pszName, u32 uiMaxLength)
{
    const std::string_view name = pszName ? pszName : "";
    return !name.empty() && name.size() <= uiMaxLength && name != "." && name != ".." &&
           name.find_first_of("/\\") == name.npos;
}

GENANDPath::GENANDPath(const char* pszDirectory, const char* pszName)
{
    std::snprintf(mszPath, sizeof(mszPath), "%s/%s", pszDirectory, pszName);
}
