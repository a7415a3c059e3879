#include "Engine/Hud/HUDMgr.h"

#include "Engine/Hud/HUDWindow.h"

void HUDMgr::AddStringCRC(u32 uiCRC, StringHandle hString)
{
    const BUScopedLock lock(mStringCRCLock);
    HUDStringCRCTableByPak* pTable = mStringCRCHash.Get(StringHandleGetPak(hString));
    if (!pTable) {
        pTable = new HUDStringCRCTableByPak(StringHandleGetPak(hString));
        mStringCRCHash.Insert(pTable);
    }
    pTable->mHash.insert(uiCRC, hString);
}

StringHandle HUDMgr::FindString(u32 uiPackageID, u32 uiCRC)
{
    const BUScopedLock lock(mStringCRCLock);
    StringHandle hString = kStringHandleInvalid;
    if (HUDStringCRCTableByPak* pTable = mStringCRCHash.Get(uiPackageID))
        pTable->mHash.find(uiCRC, hString);
    return hString;
}

StringHandle HUDMgr::FindStringInAnyPackage(u32 uiCRC)
{
    const BUScopedLock lock(mStringCRCLock);
    for (HUDStringCRCTableByPak* pTable : mStringCRCHash) {
        if (StringHandle hString; pTable->mHash.find(uiCRC, hString))
            return hString;
    }
    return kStringHandleInvalid;
}

void HUDMgr::RemoveCRCFromPak(u32 uiPackageID)
{
    const auto isOfPackage = [=](u32, u32 hElement) {
        return HUDWndHandleGetPak(hElement) == uiPackageID;
    };
    mHUDWndCRCHash.Cleanup(isOfPackage);
    mHUD3DObjCRCHash.Cleanup(isOfPackage);

    const BUScopedLock lock(mStringCRCLock);
    delete mStringCRCHash.Remove(uiPackageID);
}

void HUDMgr::DestroyWin(HUDWindow* pWindow, bool)
{
    delete pWindow;
}
