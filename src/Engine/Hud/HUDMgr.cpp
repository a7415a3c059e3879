/*
 * Builds the HUD's window tree and makes, finds, copies and destroys the windows in it. A window
 * handle leads to the root, to the table of run-time windows or into a package, and GetWindow
 * makes that choice. New windows come from MakeWindow, also when a subtree is copied, and
 * DestroyWin gives their table slots back. The manager also picks the lights of the HUD camera and
 * maps CRCs to windows and strings; the light list and the string tables each have their own lock.
 */
#include "Engine/Hud/HUDMgr.h"

#include "BaseUtils/BUAssert.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameObj/GOGameObjFlags.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZRefResourceArray.h"

namespace {

/// Screens of this aspect ratio or wider are laid out as 16:9.
constexpr float kWideAspectRatio = 1.6f;

/// A game object that is enabled has all of these.
constexpr int kEnabledObjFlags = kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;

constexpr HUDWndFlags_e kRootFlags =
    kHUDWndFlag_Visible | kHUDWndFlag_PackageActive | kHUDWndFlag_KeepResources;

/// How many lights of each kind the HUD camera takes.
constexpr u32 kMaxPointLights = 1024;
constexpr u32 kMaxSpotLights = 256;
constexpr u32 kMaxAmbientLights = 20;
constexpr u32 kMaxIrradianceLights = 4;
constexpr u32 kMaxAreaLights = 64;
constexpr u32 kMaxDirLights = 20;

} // namespace

void HUDMgrBC::StaticInit()
{
    // The manager's constructor already creates a root, a plain window and its attributes, so this
    // has to run before it.
    HUDWindow::StaticInit();
    HUDRootWindow::StaticInit();
    HUD2DWindow::StaticInit();
    HUDTextWindow::StaticInit();
}

HUDMgrBC::HUDMgrBC()
{
    mp3DObjCamera = new GRHudCamera;

    HUDRootWindow* pRoot = mpGlobalRoot[kScreen_Main] = new HUDRootWindow(kScreen_Main);
    HUDWndParam root{.uiWindowId = kHUDWndHandleRoot, .uiFlags = kRootFlags};
    for (BUVector4& color : root.baseColors)
        color = {1.0f, 1.0f, 1.0f, 0.0f};
    pRoot->InitWndParams(root);

    // Until the real size is set, RequestHitTest maps any point to pixel (0, 0).
    mScreenViewport[kScreen_Main] = {0.0f, 0.0f, 0.0f, 0.0f};
    mpHUDCamera[kScreen_Main] = new GRHudCamera;

    mpDefaultWindow = new HUDWindow;
    mpDefaultWindow->InitWndParams({});
    mpDefaultWindow->CreateTextAttribute();
    mpDefaultWindow->Create2DAttribute();
    mpDefaultWindow->Create3DAttribute();
}

HUDMgrBC::~HUDMgrBC()
{
    // Goes through DestroyWin instead of a plain delete so that the children are unlinked before
    // the root is freed.
    DestroyWin(mpGlobalRoot[kScreen_Main], false);
    mpGlobalRoot[kScreen_Main] = nullptr;
    delete mpHUDCamera[kScreen_Main];
    // This window was never put in the tree or the handle table, so a plain delete is enough.
    delete mpDefaultWindow;
    delete mp3DObjCamera;
    mHUDWndCRCHash.clear();
    mHUD3DObjCRCHash.clear();
    const BUScopedLock lock(mStringCRCCS);
    // Asking for the first table each time is right because the previous one has just been
    // removed. A table is its own list node, so it must leave the hash before it is deleted.
    while (HUDStringCRCTableByPak* pTable = mStringCRCHash.GetNext(nullptr)) {
        mStringCRCHash.Remove(pTable);
        delete pTable;
    }
}

HUDWindow* HUDMgrBC::GetWindow(HUDWndHandle hWindow) const
{
    if (hWindow == kHUDWndHandleRoot)
        return mpGlobalRoot[kScreen_Main];
    if (hWindow == kHUDWndHandleInvalid)
        return nullptr;
    // The special values are compared whole above, before the handle is taken apart by bits.
    // Without the run-time bit it splits into a package and an index, and a package that is not
    // loaded gives null.
    if (hWindow & kHUDWndHandleRunTime)
        return sRTCWndHandles.GetObj(hWindow & ~kHUDWndHandleRunTime);
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(HUDWndHandleGetPak(hWindow));
    return pPackage ? pPackage->GetHUDWindow(HUDWndHandleGetIdx(hWindow)) : nullptr;
}

HUDWindow* HUDMgrBC::CreateWin(HUDWndHandle hParent, s32 iPriority, u32 uiPackageId, const char*)
{
    return MakeWindow(kHUDWndType_Base, hParent, iPriority, uiPackageId);
}

HUDWindow* HUDMgrBC::CreateWin(HUDWndTypesDeprecated_e eType, HUDWndHandle hParent, s32 iPriority,
                               u32 uiPackageId, const char*)
{
    return MakeWindow(eType, hParent, iPriority, uiPackageId);
}

HUDWindow* HUDMgrBC::MakeWindow(HUDWndTypesDeprecated_e eType, HUDWndHandle hParent, s32 iPriority,
                                u32 uiPackageId)
{
    HUDWindow* pParent = GetWindow(hParent);
    if (!pParent)
        return nullptr;

    const BUScopedHeap heap(kMemoryHeap_Custom);
    // Decided once, from the screen of the parent: an aspect ratio of 1.78 makes the window wide,
    // 1.33 does not.
    const bool bWide = gpGraphicsMgrPtr->mfAspectRatio[pParent->GetScreen()] >= kWideAspectRatio;
    const HUDWndFlags_e uiFlags =
        kHUDWndFlag_RunTime | (bWide ? kHUDWndFlag_Wide : kHUDWndFlag_None);

    // Only the manager makes run-time windows: the flag setters keep the bit as it is.
    auto* pWindow = new HUDWindow;
    pWindow->muiFlags = kHUDWndFlag_RunTime;
    pWindow->InitWndParams({.uiFlags = uiFlags, .iPriority = iPriority});
    switch (eType) {
    case kHUDWndType_Text: pWindow->CreateTextAttribute(); break;
    case kHUDWndType_2D: pWindow->Create2DAttribute(); break;
    case kHUDWndType_3D: pWindow->Create3DAttribute(); break;
    default: break;
    }

    // With the table full the window still exists, but only the tree reaches it.
    pWindow->muiHandle = kHUDWndHandleRunTime | sRTCWndHandles.GetHandle(pWindow);
    pWindow->muiPackageId = uiPackageId;
    pWindow->SetFlags(uiFlags | kHUDWndFlag_PackageActive);
    // Joins the tree last, when its handle, package, flags and attributes are in place.
    pParent->AddChild(pWindow, true);
    return pWindow;
}

bool HUDMgrBC::DestroyWin(HUDWindow* pWindow, bool bFromGL)
{
    if (!pWindow)
        return false;
    // A child of another package is only unlinked: the recursion does not enter it, so its own
    // subtree stays whole. With bFromGL the same holds for children that were not made at run
    // time.
    const u32 uiPackage = pWindow->GetOwnerPackage();
    for (HUDWindow* pChild = pWindow->mpChild; pChild;) {
        // Read before the child is unlinked and perhaps deleted, after which its mpNext can no
        // longer be used.
        HUDWindow* pNext = pChild->mpNext;
        pWindow->RemoveChild(pChild);
        if (pChild->GetOwnerPackage() == uiPackage &&
            (!bFromGL || (pChild->muiFlags & kHUDWndFlag_RunTime)))
            DestroyWin(pChild, bFromGL);
        pChild = pNext;
    }
    if (HUDWindow* pParent = pWindow->mpParent)
        pParent->RemoveChild(pWindow);
    // The slot is given back while the window still exists, because FreeHandle reads its handle
    // and compares its address.
    if (pWindow->muiFlags & kHUDWndFlag_RunTime)
        FreeHandle(pWindow);
    delete pWindow;
    return true;
}

void HUDMgrBC::FreeHandle(HUDWindow* pWindow)
{
    // A stale or missing handle frees nothing, so it cannot take another window's slot.
    const u32 uiHandle = pWindow->muiHandle & ~kHUDWndHandleRunTime;
    // A window made while the table was full has the handle 0x80000000, which masks to 0. Whatever
    // the table holds there is not this window, so nothing is freed.
    if (sRTCWndHandles.GetObj(uiHandle) == pWindow)
        sRTCWndHandles.FreeHandle(uiHandle);
}

HUDWindow* HUDMgrBC::CopyWin(HUDWindow* pSource, HUDWndHandle hParentOfCopy)
{
    return CopySubtree(pSource, hParentOfCopy, nullptr);
}

HUDWindow* HUDMgrBC::CopySubtree(HUDWindow* pSource, HUDWndHandle hParentOfCopy,
                                 const HUDWindow* pTopCopy)
{
    // The copy belongs to the source's package, whatever package the parent is in. The base type
    // makes no attributes, and the code below relies on that when it assigns the attribute
    // pointers without deleting anything.
    HUDWindow* pCopy =
        CreateWin(kHUDWndType_Base, hParentOfCopy, pSource->miPriority, pSource->GetOwnerPackage());
    if (!pCopy)
        return nullptr;
    // A source that has no CRC of its own passes on the one it was copied from, so a copy of a
    // copy still leads back to the named window.
    pCopy->muiSourceCRC = pSource->muiCRC != 0xFFFFFFFF ? pSource->muiCRC : pSource->muiSourceCRC;

    HUDWndParam param;
    pSource->GetWndParams(&param);
    pCopy->SetWndParams(&param);

    // The array is shared, not duplicated, so the copy takes a reference of its own. The parameter
    // blocks below work the same way.
    if ((pCopy->mpRefResourceArrayRef = pSource->mpRefResourceArrayRef))
        pCopy->mpRefResourceArrayRef->AddRef();
    if ((pCopy->mpParamBlocks = pSource->mpParamBlocks))
        pCopy->mpParamBlocks->AddRef();

    if (const HUDTextWindow* pText = pSource->mpTextAttribute) {
        HUDTextWndParam text;
        pText->GetWndParams(&text);
        pCopy->mpTextAttribute = new HUDTextWindow(text, pCopy);
        pText->Copy(pCopy->mpTextAttribute);
    }
    if (const HUD2DWindow* p2D = pSource->mp2DAttribute) {
        HUD2dWndParam image;
        p2D->GetWndParams(&image);
        pCopy->mp2DAttribute = new HUD2DWindow(image, pCopy);
        p2D->Copy(pCopy->mp2DAttribute);
    }
    if (const HUD3DWindow* p3D = pSource->mp3DAttribute) {
        HUD3dWndParam view;
        p3D->GetWndParams(&view);
        pCopy->mp3DAttribute = new HUD3DWindow(view, pCopy);
        // The constructor only stored the handle. SetObj resolves it and marks the object as shown
        // by the HUD.
        if (view.hGameObj != kGameObjHandleInvalid)
            pCopy->mp3DAttribute->SetObj(view.hGameObj, nullptr);
    }

    // The outermost call passes null and so makes its own copy the one to skip; deeper calls hand
    // it on. If S is copied under its own child C, the new window becomes a child of C and is
    // passed over when the children of C are copied.
    if (!pTopCopy)
        pTopCopy = pCopy;
    for (HUDWindow* pChild = pSource->mpChild; pChild; pChild = pChild->mpNext) {
        // A copy placed inside its own source would otherwise be copied into itself, over and
        // over, until the handle table ran out.
        if (pChild == pTopCopy)
            continue;
        // With the handle table full a copy cannot be named as a parent; its subtree stays out.
        if (HUDWindow* pChildCopy = CopySubtree(pChild, pCopy->muiHandle, pTopCopy))
            pCopy->AddChild(pChildCopy, true);
    }
    return pCopy;
}

void HUDMgrBC::DestroyWinFromPackage(u32 uiPackageID)
{
    DestroyWinFromPackageHierarchy(uiPackageID, mpGlobalRoot[kScreen_Main]);
}

void HUDMgrBC::DestroyWinFromPackageHierarchy(u32 uiPackageID, HUDWindow* pStart)
{
    // Searches below windows of other packages, while the subtree of a match is left to
    // DestroyWin. pStart itself is never destroyed, so the root survives.
    for (HUDWindow* pChild = pStart->mpChild; pChild;) {
        HUDWindow* pNext = pChild->mpNext;
        if (pChild->GetOwnerPackage() == uiPackageID)
            DestroyWin(pChild, false);
        else
            DestroyWinFromPackageHierarchy(uiPackageID, pChild);
        pChild = pNext;
    }
}

HUDWindow* HUDMgrBC::RequestHitTest(BUVector2 vPoint, Screens_e eScreen)
{
    // The logic's call turns away screens that do not exist; each has its root from the start.
    BUAssert(eScreen < kScreen_Count && mpGlobalRoot[eScreen]);
    const BURect& screen = mScreenViewport[eScreen];
    // With a viewport of 1280 by 720 at the origin, the point (0.5, 0.5) becomes pixel (640, 360).
    const BUVector2 vPixel{vPoint.x * screen.w + screen.x, vPoint.y * screen.h + screen.y};
    HUDWindow* found[kHitTestCapacity];
    // Windows are laid out within the root's own rectangle, which may not be drawn yet.
    mpGlobalRoot[eScreen]->ComputePos(false);
    const u32 uiCount = mpGlobalRoot[eScreen]->HitTest(vPixel, found, kHitTestCapacity, 0);
    BUAssert(uiCount <= kHitTestCapacity);
    // Takes the last entry as the topmost window, so HitTest has to list windows from back to
    // front.
    return uiCount > 0 ? found[uiCount - 1] : nullptr;
}

void HUDMgrBC::UpdateActiveLanguage()
{
    mpGlobalRoot[kScreen_Main]->UpdateActiveLanguage();
}

void HUDMgrBC::UpdateHudCamera(Screens_e eScreen, u32 uiLightMask)
{
    BUAssert(eScreen < kScreen_Count && mpHUDCamera[eScreen]);
    GRHudCamera& camera = *mpHUDCamera[eScreen];
    BUArray<GRLight>* const arrays[] = {
        &camera.mActiveAmbientLights, &camera.mActiveIrradianceEnvLights, &camera.mActiveDirLights,
        &camera.mActivePointLigthts,  &camera.mActiveSpotLights,          &camera.mActiveAreaLights,
    };
    // Emptied before the mask is looked at, so a mask of 0 leaves the camera with no lights
    // instead of those of the last update.
    for (BUArray<GRLight>* pArray : arrays)
        pArray->Clear();
    if (uiLightMask == 0)
        return;

    const BUScopedLock lock(mLightArrayCS);
    for (GOLight* pLight : mLightArray) {
        // Comparing with the whole mask demands all three flags; a test for non-zero would let in
        // a light that has just one of them.
        if ((pLight->miGOFlags & kEnabledObjFlags) != kEnabledObjFlags ||
            !(pLight->muiObjEffectMask & uiLightMask) || !pLight->IsCastingLight())
            continue;
        const u32 uiFlags = pLight->muiLightFlags;
        // The first matching kind wins: a light with both the point and the spot flag counts as a
        // point light, and one with none of the five flags counts as directional.
        const auto [pArray, uiMax] =
            uiFlags & kLightFlag_Point  ? std::pair{&camera.mActivePointLigthts, kMaxPointLights}
            : uiFlags & kLightFlag_Spot ? std::pair{&camera.mActiveSpotLights, kMaxSpotLights}
            : uiFlags & kLightFlag_Ambient
                ? std::pair{&camera.mActiveAmbientLights, kMaxAmbientLights}
            : uiFlags & kLightFlag_IrradianceEnv
                ? std::pair{&camera.mActiveIrradianceEnvLights, kMaxIrradianceLights}
            : uiFlags & kLightFlag_Area ? std::pair{&camera.mActiveAreaLights, kMaxAreaLights}
                                        : std::pair{&camera.mActiveDirLights, kMaxDirLights};
        // A full list turns away only lights of its own kind. Which ones get in depends on the
        // order of mLightArray, which RemoveHUDLight may change.
        if (pArray->GetCount() >= uiMax)
            continue;
        // Written to the light itself, not just to the camera's entry.
        pLight->mfFadeIntensity = 1.0f;
        pArray->Append(
            {pLight, pLight->muiObjEffectMask, pLight->GetWorldPos(), pLight->mfAttEnd, 1.0f});
    }
}

void HUDMgrBC::AddHUDLight(GOLight* pLight)
{
    const BUScopedLock lock(mLightArrayCS);
    // There is no check for duplicates: a light added twice is listed twice, and RemoveHUDLight
    // takes off one entry per call.
    mLightArray.Append(pLight);
}

void HUDMgrBC::RemoveHUDLight(GOLight* pLight)
{
    const BUScopedLock lock(mLightArrayCS);
    for (u32 i = 0; i < mLightArray.GetCount(); ++i) {
        if (mLightArray[i] == pLight) {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            mLightArray[i] = mLightArray[mLightArray.GetCount() - 1];
            mLightArray.PopBack();
            return;
        }
    }
}

void HUDMgrBC::AddStringCRC(u32 uiCRC, StringHandle hString)
{
    const BUScopedLock lock(mStringCRCCS);
    // Looking up and inserting happen under one lock, so two threads cannot both create a table
    // for the same package.
    HUDStringCRCTableByPak* pTable = mStringCRCHash.Get(StringHandleGetPak(hString));
    if (!pTable) {
        pTable = new HUDStringCRCTableByPak(StringHandleGetPak(hString));
        mStringCRCHash.Insert(pTable);
    }
    pTable->mHash.insert(uiCRC, hString);
}

StringHandle HUDMgrBC::FindString(u32 uiPackageID, u32 uiCRC)
{
    const BUScopedLock lock(mStringCRCCS);
    StringHandle hString = kStringHandleInvalid;
    if (HUDStringCRCTableByPak* pTable = mStringCRCHash.Get(uiPackageID))
        pTable->mHash.find(uiCRC, hString);
    return hString;
}

StringHandle HUDMgrBC::FindStringInAnyPackage(u32 uiCRC)
{
    const BUScopedLock lock(mStringCRCCS);
    // If several packages have the CRC, the first table in the hash's order wins, which need not
    // be the package loaded first.
    for (HUDStringCRCTableByPak* pTable : mStringCRCHash) {
        if (StringHandle hString; pTable->mHash.find(uiCRC, hString))
            return hString;
    }
    return kStringHandleInvalid;
}

HUDWndHandle HUDMgrBC::FindWindowHandleFromCRC(u32 uiCRC) const
{
    HUDWndHandle hWindow = kHUDWndHandleInvalid;
    // 0xFFFFFFFF stands for no name and is never looked up. The handle then stays invalid, which
    // GetWindow turns into null.
    if (uiCRC != 0xFFFFFFFF)
        mHUDWndCRCHash.find(uiCRC, hWindow);
    return hWindow;
}

HUDWindow* HUDMgrBC::FindWindowFromCRC(u32 uiCRC) const
{
    return GetWindow(FindWindowHandleFromCRC(uiCRC));
}

void HUDMgrBC::RemoveCRCFromPak(u32 uiPackageID)
{
    mpGlobalRoot[kScreen_Main]->CleanupPak(uiPackageID);
    {
        const BUScopedLock lock(mStringCRCCS);
        // Remove yields null for a package without strings, and deleting null does nothing.
        delete mStringCRCHash.Remove(uiPackageID);
    }
    // The same test serves window handles and 3D object handles, so both must keep their package
    // in the same bits.
    const auto isOfPackage = [=](u32, u32 hElement) {
        return HUDWndHandleGetPak(hElement) == uiPackageID;
    };
    mHUDWndCRCHash.Cleanup(isOfPackage);
    mHUD3DObjCRCHash.Cleanup(isOfPackage);
}
