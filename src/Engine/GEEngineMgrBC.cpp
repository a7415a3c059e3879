/*
 * Answers questions about the stored command line and carries out changes of language. The typed
 * option getters share one search, which returns an index, and read the value from the argument
 * after it. They leave the output untouched when the option is absent, except for the bool getter,
 * which then writes false.
 */
#include "Engine/GEEngineMgrBC.h"

#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Index 0 is the program's name, so 0 can mean "not found". With two arguments in all and one
// value wanted, 1 + 1 < 2 fails, and an option in last place counts as absent.
u32 GEEngineMgrBC::FindCmdLineOption(const char* pszName, u32 uiValueCount)
{
    for (u32 i = 1; pszName && i + uiValueCount < suiCmdLineArgCount; ++i) {
        if (sppCmdLine[i][0] == '-' && strcasecmp(sppCmdLine[i] + 1, pszName) == 0)
            return i;
    }
    return 0;
}

bool GEEngineMgrBC::GetCmdLineBoolOption(const char* pszName, bool* pbOut)
{
    const bool bFound = FindCmdLineOption(pszName, 0) != 0;
    if (pbOut)
        *pbOut = bFound;
    return bFound;
}

// Asks for no following value, so an option in last place still returns true and leaves pszOut as
// it was.
bool GEEngineMgrBC::GetCmdLineStrOption(const char* pszName, char* pszOut)
{
    const u32 uiOption = FindCmdLineOption(pszName, 0);
    if (uiOption != 0)
        GetCmdLineArgument(uiOption + 1, pszOut);
    return uiOption != 0;
}

bool GEEngineMgrBC::GetCmdLineIntOption(const char* pszName, int* piOut)
{
    const u32 uiOption = FindCmdLineOption(pszName, 1);
    // Text that does not start with a number gives 0, and the option still counts as given.
    if (uiOption != 0 && piOut)
        *piOut = static_cast<int>(std::strtol(sppCmdLine[uiOption + 1], nullptr, 10));
    return uiOption != 0;
}

bool GEEngineMgrBC::GetCmdLineFloatOption(const char* pszName, float* pfOut)
{
    const u32 uiOption = FindCmdLineOption(pszName, 1);
    if (uiOption != 0 && pfOut)
        *pfOut = std::strtof(sppCmdLine[uiOption + 1], nullptr);
    return uiOption != 0;
}

bool GEEngineMgrBC::GetCmdLineArgument(u32 uiIndex, char* pszOut)
{
    if (uiIndex >= suiCmdLineArgCount)
        return false;
    // The buffer needs room for kCmdLineArgumentSize characters. A null one merely asks whether
    // the argument exists.
    if (pszOut)
        std::strcpy(pszOut, sppCmdLine[uiIndex]);
    return true;
}

Languages_e GEEngineMgrBC::GetAlternateLanguage(Languages_e eLanguage)
{
    switch (eLanguage) {
    case kLanguage_SpanishSpain: return kLanguage_SpanishUS;
    case kLanguage_SpanishUS: return kLanguage_SpanishSpain;
    case kLanguage_FrenchFrance: return kLanguage_FrenchCanada;
    case kLanguage_FrenchCanada: return kLanguage_FrenchFrance;
    case kLanguage_EnglishUK: return kLanguage_EnglishUS;
    case kLanguage_EnglishUS: return kLanguage_EnglishUK;
    default: return kLanguage_None;
    }
}

u32 GEEngineMgrBC::GetUnixUTCTime()
{
    return static_cast<u32>(OSGetUnixTime());
}

void GEEngineMgrBC::SetActiveLanguage(Languages_e eLanguage, bool bAsync)
{
    // The request stays in muiNextActiveLanguage, so every frame tries it again.
    if (bAsync && gpResourceMgrPtr->IsUpdatingLanguage())
        return;

    // Setting both members marks the request as taken up.
    muiActiveLanguage = muiNextActiveLanguage = eLanguage;
    if (bAsync) {
        gpResourceMgrPtr->RequestLanguageUpdate();
    } else {
        gpPackageMgrPtr->UpdateActiveLanguage(false);
        gpAudioBankMgrPtr->UpdateActiveLanguage();
    }
}

void GEEngineMgrBC::SetAssertFilterPrefix(const char* pszFilter)
{
    // 252 characters, two commas and the terminator make 255, which fits the 256 of the member. A
    // longer or null filter leaves the previous prefix in force.
    constexpr size_t kMaxLength = 252;
    if (pszFilter && std::strlen(pszFilter) <= kMaxLength)
        std::snprintf(mszAssertIgnorePrefix, sizeof(mszAssertIgnorePrefix), ",%s,", pszFilter);
}
