// A window's place in the tree, its settings, and the requests for what it uses.

#include "Engine/Hud/HUDWindow.h"

#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Resources/RZRefResourceArray.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSInterrupt.h"

namespace {

/// The bits that InitWndParams keeps from the window's old word.
constexpr u32 kInitKeptFlags = kHUDWndFlag_RunTime | kHUDWndFlag_PackageActive |
                               kHUDWndFlag_ResourcesAtStartup | kHUDWndFlag_KeepResources;
/// And those that SetWndParams keeps: the logic's show bit as well.
constexpr u32 kSetKeptFlags = kInitKeptFlags | kHUDWndFlag_Visible;

// All bits of the mask must be set, not just one of them. It takes a plain word so that SetFlags
// can compare the state before and after a change.
bool IsShown(u32 uiFlags)
{
    return (uiFlags & kHUDWndFlags_Shown) == kHUDWndFlags_Shown;
}

} // namespace

HUDWindowBC::HUDWindowBC() = default;

HUDWindowBC::~HUDWindowBC()
{
    // Brings the request count back to zero while the resource array is still held, since the
    // unload request is made through it. The release below must therefore stay after this block.
    if (!(muiFlags & kHUDWndFlag_KeepResources)) {
        // Gives back the request that SetFlags made when the window became shown.
        if (IsVisible())
            UnloadUsedResourcesDiscardableData();
        if (muiFlags & kHUDWndFlag_ResourcesAtStartup)
            UnloadUsedResourcesDiscardableData();
        // Whatever other callers still hold. Only the step from 1 to 0 sends an unload request.
        while (miRefResourceArrayRefCount > 0)
            UnloadUsedResourcesDiscardableData();
        // The two steps above may have taken the count below zero. Counting up from -1 to 0 sends
        // no load request, because only reaching 1 does.
        while (miRefResourceArrayRefCount < 0)
            LoadUsedResourcesDiscardableData(false);
    }
    if (mpRefResourceArrayRef)
        mpRefResourceArrayRef->ReleaseRef();
    if (mpParamBlocks)
        mpParamBlocks->Release();
    delete mpTextAttribute;
    delete mp2DAttribute;
    delete mp3DAttribute;
}

void HUDWindowBC::UpdateActiveLanguage()
{
    for (HUDWindow* pChild = mpChild; pChild; pChild = pChild->mpNext)
        pChild->UpdateActiveLanguage();
    if (mpTextAttribute)
        mpTextAttribute->UpdateActiveLanguage();
}

void HUDWindowBC::InitWndParams(const HUDWndParam& param)
{
    mfRotation = param.fRotation;
    mRotationPivot = param.rotationPivot;
    mfDeltaParallax = param.fParallax;
    // The absolute rectangles start as copies of the relative ones, still in fractions, until
    // ComputePos works out the pixels.
    mPos = mAbsPos = param.position;
    mClipRect = mAbsClipRect = param.clipRect;
    // The kept bits are added to the record's, so a record can turn them on but not off. The
    // run-time bit is stricter: SetFlags takes it from the old word alone.
    SetFlags(param.uiFlags | (muiFlags & kInitKeptFlags));
    mAnchorAlign = param.anchorAlign;
    muiRawParent = param.uiParentId;
    miPriority = param.iPriority;
    muiHandle = param.uiWindowId;
    std::copy(std::begin(param.baseColors), std::end(param.baseColors), mBaseColor);
}

bool HUDWindowBC::SetWndParams(const HUDWndParam* pParam)
{
    if (!pParam)
        return false;
    mAnchorAlign = pParam->anchorAlign;
    mClipRect = pParam->clipRect;
    mPos = pParam->position;
    // Here the kept bits are masked out of the record first, so it can neither set nor clear them.
    // The word is written directly because SetFlags would send resource requests.
    muiFlags = HUDWndFlags_e((pParam->uiFlags & ~kSetKeptFlags) | (muiFlags & kSetKeptFlags));
    // Goes through SetPriority because the window may have to move within its parent's sorted
    // list.
    if (pParam->iPriority != miPriority)
        SetPriority(pParam->iPriority);
    std::copy(std::begin(pParam->baseColors), std::end(pParam->baseColors), mBaseColor);
    SetColorDirty();
    mfRotation = pParam->fRotation;
    mRotationPivot = pParam->rotationPivot;
    // The parallax is read only from a record whose stated size matches exactly; with any other
    // size the window keeps the value it had.
    if (pParam->uiSizeof == sizeof(HUDWndParam))
        mfDeltaParallax = pParam->fParallax;
    return true;
}

bool HUDWindowBC::GetWndParams(HUDWndParam* pParam) const
{
    if (!pParam)
        return false;
    pParam->anchorAlign = mAnchorAlign;
    pParam->clipRect = mClipRect;
    pParam->position = mPos;
    pParam->uiFlags = muiFlags;
    pParam->iPriority = miPriority;
    std::copy(std::begin(mBaseColor), std::end(mBaseColor), pParam->baseColors);
    // For a window without a parent, the caller's uiParentId stays as it was.
    if (mpParent)
        pParam->uiParentId = mpParent->muiHandle;
    pParam->fRotation = mfRotation;
    pParam->rotationPivot = mRotationPivot;
    // The caller must fill in uiSizeof before the call, or the parallax is not written.
    if (pParam->uiSizeof == sizeof(HUDWndParam))
        pParam->fParallax = mfDeltaParallax;
    return true;
}

void HUDWindowBC::SetFlags(u32 uiFlags)
{
    // The lock covers only the read and write of the word. The requests below work from the two
    // local copies, after it is released.
    mSetFlagLock.Lock();
    const u32 uiOld = muiFlags;
    const u32 uiNew = (uiFlags & ~kHUDWndFlag_RunTime) | (uiOld & kHUDWndFlag_RunTime);
    muiFlags = HUDWndFlags_e(uiNew);
    mSetFlagLock.Unlock();

    // Only a change of visibility moves the count, so setting the same flags twice asks for
    // nothing more.
    if (!IsShown(uiOld) && IsShown(uiNew))
        LoadUsedResourcesDiscardableData(false);
    else if (IsShown(uiOld) && !IsShown(uiNew))
        UnloadUsedResourcesDiscardableData();
}

bool HUDWindowBC::IsAncestorOrSelf(const HUDWindowBC* pWindow) const
{
    for (const HUDWindowBC* pAncestor = this; pAncestor; pAncestor = pAncestor->mpParent)
        if (pAncestor == pWindow)
            return true;
    return false;
}

void HUDWindowBC::AddChild(HUDWindow* pChild, bool bDetach)
{
    if (!pChild || pChild->mpParent == this || pChild == this)
        return;
    // A window under its own descendant would leave the tree and never be reached again.
    if (IsAncestorOrSelf(pChild))
        return;
    // Without bDetach the child must already be unlinked, as InsertChild asserts.
    if (bDetach && pChild->mpParent)
        pChild->mpParent->RemoveChild(pChild);
    InsertChild(pChild);
    // The child's visible colours may depend on its new parent's.
    pChild->SetColorDirty();
}

void HUDWindowBC::InsertChild(HUDWindow* pChild)
{
    // A window lies on one parent's list at a time; a second would lose it from the first.
    BUAssert(!pChild->mpParent && !pChild->mpNext);
    // Walking the links rather than the windows makes insertion at the head the same as anywhere
    // else.
    HUDWindow** ppLink = &mpChild;
    // Equal priorities keep their order of insertion: a 5 added to 0, 5, 5, 9 lands just before
    // the 9.
    while (*ppLink && (*ppLink)->miPriority <= pChild->miPriority)
        ppLink = &(*ppLink)->mpNext;
    pChild->mpNext = *ppLink;
    *ppLink = pChild;
    pChild->mpParent = Self();
}

bool HUDWindowBC::RemoveChild(HUDWindow* pChild)
{
    for (HUDWindow** ppLink = &mpChild; *ppLink; ppLink = &(*ppLink)->mpNext) {
        if (*ppLink == pChild) {
            *ppLink = pChild->mpNext;
            pChild->mpParent = nullptr;
            // InsertChild asserts that this is null when the window is linked again.
            pChild->mpNext = nullptr;
            pChild->SetColorDirty();
            return true;
        }
    }
    return false;
}

void HUDWindowBC::SetPriority(s32 iPriority)
{
    if (iPriority == miPriority)
        return;
    miPriority = iPriority;
    // Siblings are sorted by priority, so the window is taken out and inserted anew, after any
    // siblings of equal priority. The parent is held in a local because RemoveChild clears
    // mpParent.
    if (HUDWindow* pParent = mpParent; pParent && pParent->RemoveChild(Self()))
        pParent->AddChild(Self(), true);
}

u32 HUDWindowBC::GetOwnerPackage() const
{
    return muiFlags & kHUDWndFlag_RunTime ? muiPackageId : HUDWndHandleGetPak(muiHandle);
}

Screens_e HUDWindowBC::GetScreen() const
{
    // Root handles count down from kHUDWndHandleRoot, one a screen: a root's handle of
    // kHUDWndHandleRoot - 1 gives screen 1.
    for (const HUDWindowBC* pWindow = this; pWindow; pWindow = pWindow->mpParent)
        if (HUDWndHandleIsRoot(pWindow->muiHandle))
            return Screens_e(kHUDWndHandleRoot - pWindow->muiHandle);
    return kScreen_Main;
}

void HUDWindowBC::SetColorDirty()
{
    // Only marks the colours; the next ComputePos blends them again. Descendants are marked too,
    // since theirs can be multiplied by this window's.
    mbColorDirty = true;
    SetStringChanged(true);
    for (HUDWindow* pChild = mpChild; pChild; pChild = pChild->mpNext)
        pChild->SetColorDirty();
}

void HUDWindowBC::SetStringChanged(bool bChanged)
{
    mbStringChanged = bChanged;
    // Clearing the mark stays with this window, and before the names are resolved a change is only
    // noted, with no refit and no descent.
    if (!bChanged || !mbCRCResolved)
        return;
    if (mpTextAttribute && (muiFlags & kHUDWndFlag_TextBestFit))
        mpTextAttribute->ApplyBestFit();
    for (HUDWindow* pChild = mpChild; pChild; pChild = pChild->mpNext)
        pChild->SetStringChanged(true);
}

void HUDWindowBC::LoadUsedResourcesDiscardableData(bool bStartup)
{
    // Remembered so that the destructor gives this request back as well.
    if (bStartup)
        muiFlags = HUDWndFlags_e(muiFlags | kHUDWndFlag_ResourcesAtStartup);
    s32 iCount = 0;
    {
        // The count changes with interrupts held off, and the decision uses the local copy, so
        // that a later change cannot alter it.
        const OSInterruptLock interrupts;
        iCount = ++miRefResourceArrayRefCount;
    }
    // Only the step from 0 to 1 sends a request; 1 to 2 and -1 to 0 just count. The count moves
    // even when the window has no resource array.
    if (iCount != 1 || !mpRefResourceArrayRef)
        return;
    RZRefResource used(mpRefResourceArrayRef, RZRefResource::kType_HUDWindow);
    if (bStartup)
        used.GetArray()->RequestLoadImmediate(used, kResDiscardablePriority_Medium);
    else
        used.GetArray()->RequestLoad(used, kResDiscardablePriority_Medium);
}

void HUDWindowBC::UnloadUsedResourcesDiscardableData()
{
    s32 iCount = 0;
    {
        const OSInterruptLock interrupts;
        iCount = --miRefResourceArrayRefCount;
    }
    if (iCount != 0 || !mpRefResourceArrayRef)
        return;
    RZRefResource used(mpRefResourceArrayRef, RZRefResource::kType_HUDWindow);
    // Once the request thread is gone, only an unload at once can still be carried out.
    if (gpResourceMgrPtr->mRefResourceProcessRequestThread.mbJoined)
        used.GetArray()->RequestUnloadImmediate(used);
    else
        used.GetArray()->RequestUnload(used);
}

bool HUDWindowBC::IsUsedResourcesDiscardableDataLoaded() const
{
    // A window that uses no resources counts as loaded.
    if (!mpRefResourceArrayRef)
        return true;
    const RZRefResource used(mpRefResourceArrayRef, RZRefResource::kType_HUDWindow);
    return used.GetArray()->IsSubResourcesLoaded(used);
}

void HUDWindowBC::ResolveCRC()
{
    HUDWndHandle hParent = muiRawParent;
    // Root handles are used as they stand; other values are looked up as a CRC. No parent, or one
    // that is not found, falls back to the main screen's root.
    if (hParent != kHUDWndHandleInvalid && !HUDWndHandleIsRoot(hParent))
        hParent = gpHUDMgrPtr->FindWindowHandleFromCRC(hParent);
    if (hParent == kHUDWndHandleInvalid)
        hParent = kHUDWndHandleRoot;
    if (HUDWindow* pParent = gpHUDMgrPtr->GetWindow(hParent))
        pParent->AddChild(Self(), false);
    // Set after AddChild, whose SetColorDirty leads to SetStringChanged: while this is still
    // false, best-fit text is not refitted before its attribute is resolved below.
    mbCRCResolved = true;
    if (mpRefResourceArrayRef)
        mpRefResourceArrayRef->GetArray()->ResolveCRC();
    if (mp3DAttribute)
        mp3DAttribute->ResolveCRC();
    if (mpTextAttribute)
        mpTextAttribute->ResolveCRC();
}

bool HUDWindowBC::LoadRefResourceArray(LDChunk& chunk, BUStream& stream)
{
    if (mpRefResourceArrayRef)
        mpRefResourceArrayRef->ReleaseRef();
    // The window holds this reference even if the load fails; the next load or the destructor
    // releases it.
    mpRefResourceArrayRef = new RZRefResourceArrayRef;
    return mpRefResourceArrayRef->GetArray()->Load(chunk, stream, kRZNoCRC, kRZNoCRC);
}

bool HUDWindowBC::LoadParamBlock(LDChunk& chunk, BUStream& stream)
{
    return gpParamBlockMgrPtr->Load(chunk, stream, false, mpParamBlocks);
}

RZTexture* HUDWindowImp::GetMaskTexture() const
{
    return mp2DAttribute ? mp2DAttribute->GetMaskTexture() : nullptr;
}

const BUVector2* HUDWindowImp::GetMaskCoord() const
{
    return mp2DAttribute ? mp2DAttribute->GetMaskCoord() : nullptr;
}

HUD2DWindow* HUDWindow::Create2DAttribute()
{
    // The pointer is overwritten without deleting an earlier attribute, hence the rule that there
    // be none yet. The destructor deletes the one stored here.
    return mp2DAttribute = new HUD2DWindow(HUD2dWndParam{}, this);
}

HUD3DWindow* HUDWindow::Create3DAttribute()
{
    return mp3DAttribute = new HUD3DWindow(HUD3dWndParam{}, this);
}

HUDTextWindow* HUDWindow::CreateTextAttribute()
{
    return mpTextAttribute = new HUDTextWindow(HUDTextWndParam{}, this);
}
