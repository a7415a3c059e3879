/*
 * Loads the HUD windows and HUD 3D objects of a package, and switches, resolves and destroys them
 * together with it. Each library fills an array in the order of loading, and a handle is the
 * package ID with the index in that array. Loading sets mbHUDUnresolved, upon which LoadChunks
 * calls ResolveHUD and then RequestHUDData once the chunks have been walked. SetHUDActive follows
 * the state of the package, and DestroyHUD takes everything down, windows before objects.
 */
#include "Engine/Hud/HUD3DObj.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKLibrary.h"
#include "Engine/Package/PKPackage.h"

namespace {

/// Slots for the copies that the logic makes at run time.
constexpr u32 kSpareHUD3DObjects = 16;

// With flags 5 and flag 4, setting gives 5 again and clearing gives 1. The other bits stay as they
// are.
u32 WithFlag(u32 uiFlags, u32 uiFlag, bool bSet)
{
    return bSet ? uiFlags | uiFlag : uiFlags & ~uiFlag;
}

} // namespace

bool PKPackageBC::LoadHUDWindowsLib(LDChunk& chunk, BUStream& stream)
{
    u32 uiCount = 0;
    if (!PKReadEntryCount(chunk, stream, uiCount))
        return false;
    if (uiCount == 0)
        return true;
    // The capacity is tested and not the count, because a first library whose entries were all
    // skipped has a count of 0 but has still been read.
    if (mHUDWins.GetCapacity() > 0)
        return BUFail("there are two libraries of HUD windows");

    const BUScopedHeap heap(kMemoryHeap_Custom);
    mHUDWins.Init(uiCount, 0);
    mbHUDUnresolved = true;
    for (LDChunk entry; chunk.ReadSub(entry, stream);) {
        u32 uiCRC = 0;
        // An entry whose name is not accepted takes no slot. If the second of three is skipped,
        // the windows get the indices 0 and 1. Environments differ in this, as they keep their
        // place in the library.
        if (PKReadEntryName(entry, stream, *Self(), uiCRC) && !LoadHUDWindow(entry, stream, uiCRC))
            return false;
    }
    return true;
}

bool PKPackageBC::LoadHUDWindow(LDChunk& entry, BUStream& stream, u32 uiCRC)
{
    // The count before Append is the index that the new window will get, so nothing may be added
    // between here and there.
    const HUDWndHandle hWindow = MakeHUDHandle(muiPackageID, mHUDWins.GetCount());
    gpHUDMgrPtr->mHUDWndCRCHash.insert(uiCRC, hWindow);
    if (mHUDWins.IsFull())
        return true;

    LDChunk sub;
    if (!entry.RequireSub(sub, stream))
        return false;
    HUDWindow* pWindow = mHUDWins.Append(new HUDWindow);
    pWindow->mbCRCResolved = false;
    pWindow->InitWndParams({.uiWindowId = hWindow});
    bool bOk = pWindow->Load(sub, stream);
    // Assigned after Load, so the name from the library entry holds whatever Load has done to the
    // field.
    pWindow->muiCRC = uiCRC;

    // The sub-chunks after the window itself are optional. Other types are ignored, and the first
    // failure ends the loop and becomes the result.
    while (bOk && entry.ReadSub(sub, stream)) {
        if (sub.mChunk.uiType == kCMChunkType_GenSub_RefResourceArray)
            bOk = pWindow->LoadRefResourceArray(sub, stream);
        else if (sub.mChunk.uiType == kCMChunkType_ParamBlock_Data)
            bOk = pWindow->LoadParamBlock(sub, stream);
    }
    return bOk;
}

bool PKPackageBC::LoadHUD3DObjLib(LDChunk& chunk, BUStream& stream)
{
    u32 uiCount = 0;
    if (!PKReadEntryCount(chunk, stream, uiCount))
        return false;
    if (mHUD3DObjects.GetCapacity() > 0)
        return BUFail("there are two libraries of HUD 3D objects");

    const BUScopedHeap heap(kMemoryHeap_Custom);
    // A library of 10 objects gets 26 slots, unless kPKMaxLibraryEntries is lower. Even an empty
    // library gets the spare ones, which is why a count of 0 does not return early here.
    mHUD3DObjects.Init(BUMin(uiCount + kSpareHUD3DObjects, kPKMaxLibraryEntries), 0);
    mbHUDUnresolved = true;
    for (LDChunk entry; uiCount > 0 && chunk.ReadSub(entry, stream);) {
        u32 uiCRC = 0;
        if (entry.mChunk.uiType == kCMChunkType_GenSub_Resource &&
            PKReadEntryName(entry, stream, *Self(), uiCRC) && !LoadHUD3DObj(entry, stream, uiCRC))
            return false;
    }
    return true;
}

bool PKPackageBC::LoadHUD3DObj(LDChunk& entry, BUStream& stream, u32 uiCRC)
{
    const HUD3DObjHandle hObj = MakeHUDHandle(muiPackageID, mHUD3DObjects.GetCount());
    HUD3DObj* pObj = CreateHUD3DObj();
    if (!pObj)
        return BUFail("there are more HUD 3D objects than their library says");
    gpHUDMgrPtr->mHUD3DObjCRCHash.insert(uiCRC, hObj);
    pObj->muiCRC = uiCRC;

    LDChunk sub;
    if (!entry.RequireSub(sub, stream) || !pObj->Load(sub, stream))
        return false;
    // At most one sub-chunk after the object is looked at, and it counts only if it holds a
    // parameter block.
    if (entry.ReadSub(sub, stream) && sub.mChunk.uiType == kCMChunkType_ParamBlock_Data)
        return pObj->LoadParamBlock(sub, stream);
    return true;
}

HUD3DObj* PKPackageBC::CreateHUD3DObj()
{
    // The lock covers the test for room, the making of the handle and Append. Otherwise two
    // threads could both see the same count and give two objects the same handle.
    const BUScopedLock lock(mDiscardableLoadCrit);
    if (mHUD3DObjects.IsFull())
        return nullptr;

    auto* pObj = new HUD3DObj(MakeHUDHandle(muiPackageID, mHUD3DObjects.GetCount()));
    // SetHUDActive has already gone over the existing objects of an active package, so a late one
    // must get the flag here.
    if (HasFlag(kPKFlag_Active))
        pObj->AddFlags(kHUD3DObjFlag_PackageActive);
    return mHUD3DObjects.Append(pObj);
}

HUDWindow* PKPackageBC::GetHUDWindow(u32 uiIndex) const
{
    return uiIndex < mHUDWins.GetCount() ? mHUDWins[uiIndex] : nullptr;
}

HUD3DObj* PKPackageBC::GetHUD3DObj(u32 uiIndex) const
{
    return uiIndex < mHUD3DObjects.GetCount() ? mHUD3DObjects[uiIndex] : nullptr;
}

void PKPackageBC::ResolveHUD()
{
    for (HUDWindow* pWindow : mHUDWins)
        pWindow->ResolveCRC();
    for (HUD3DObj* pObj : mHUD3DObjects)
        pObj->ResolveCRC();
    // Cleared last, so LoadChunks resolves again only if another HUD library has been read since.
    mbHUDUnresolved = false;
}

// Data is requested for windows that are visible at this moment, and hidden ones are passed over.
void PKPackageBC::RequestHUDData()
{
    for (HUDWindow* pWindow : mHUDWins)
        if (pWindow->muiFlags & kHUDWndFlag_Visible)
            pWindow->LoadUsedResourcesDiscardableData(true);
}

void PKPackageBC::SetHUDActive(bool bActive)
{
    // This is a loop of its own so that each window has its new flag before any view is given its
    // object. When the package is switched off, the views are not touched.
    for (HUDWindow* pWindow : mHUDWins)
        pWindow->SetFlags(WithFlag(pWindow->muiFlags, kHUDWndFlag_PackageActive, bActive));

    // The objects that windows show have only just been registered.
    for (HUDWindow* pWindow : mHUDWins) {
        HUD3DWindow* pView = pWindow->mp3DAttribute;
        if (bActive && pView && pView->muiObjHandle != kGameObjHandleInvalid)
            pView->SetObj(pView->muiObjHandle, nullptr);
    }

    for (HUD3DObj* pObj : mHUD3DObjects)
        bActive ? pObj->AddFlags(kHUD3DObjFlag_PackageActive)
                : pObj->RemoveFlags(kHUD3DObjFlag_PackageActive);
}

void PKPackageBC::DestroyHUD()
{
    // A window takes its children with it, so the roots are picked out before any goes.
    BUArray<HUDWindow*> roots(mHUDWins.GetCount(), 0);
    for (HUDWindow* pWindow : mHUDWins)
        if (!pWindow->mpParent)
            roots.Append(pWindow);
    for (HUDWindow* pRoot : roots)
        gpHUDMgrPtr->DestroyWin(pRoot, false);
    // Comes after the roots, and goes by package ID instead of by the list in mHUDWins.
    gpHUDMgrPtr->DestroyWinFromPackage(muiPackageID);
    // The array still holds pointers to the windows destroyed above, so it is emptied before
    // anything can look one up.
    mHUDWins.Destroy();

    for (HUD3DObj* pObj : mHUD3DObjects)
        delete pObj;
    mHUD3DObjects.Destroy();
}
