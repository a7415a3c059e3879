/*
 * Finds localized strings and their timed parts for the game logic. A string handle packs a
 * package, a table and an index; GetPackage uses the first to find the package, which then answers
 * for the other two.
 */
#include "Engine/GameLogic/common/GLAPIString.h"

#include "Engine/Hud/HUDMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

GL_DEFINE_API(APIString);

namespace {

// The invalid handle is caught before its package part is extracted, as those bits name no
// package. Callers must expect null.
const PKPackage* GetPackage(StringHandle hString)
{
    return hString == kStringHandleInvalid
               ? nullptr
               : gpPackageMgrPtr->GetPackage(StringHandleGetPak(hString));
}

} // namespace

StringHandle GLAPIString::FindString(u32 uiPackageID, u32 uiCRC)
{
    return gpHUDMgrPtr->FindString(uiPackageID, uiCRC);
}

// Without a package the answer is an empty string, never null.
const char16_t* GLAPIString::GetLocalizedString(StringHandle hString, u32 uiSubString)
{
    const PKPackage* pPackage = GetPackage(hString);
    return pPackage ? pPackage->GetLocalizedString(StringHandleGetTable(hString),
                                                   StringHandleGetIdx(hString), uiSubString)
                    : u"";
}

u32 GLAPIString::GetSubStringCount(StringHandle hString)
{
    const PKPackage* pPackage = GetPackage(hString);
    return pPackage ? pPackage->GetSubStringCount(StringHandleGetTable(hString),
                                                  StringHandleGetIdx(hString))
                    : 0;
}

// When there is no package, false comes back and fStart and fEnd keep their old values.
bool GLAPIString::GetSubStringTimes(StringHandle hString, u32 uiSubString, float& fStart,
                                    float& fEnd)
{
    const PKPackage* pPackage = GetPackage(hString);
    return pPackage &&
           pPackage->GetSubStringTimes(StringHandleGetTable(hString), StringHandleGetIdx(hString),
                                       uiSubString, fStart, fEnd);
}
