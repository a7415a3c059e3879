// The HUD table's entries on windows as nodes of the tree.

#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/common/GLAPIHUD.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDWindow.h"

// Lets game logic walk, change, create and destroy HUD windows by handle. InitAPI binds the
// entries into the table, which is registered by a static object. An entry resolves its handle to
// a window for the length of the call, and an unknown handle gives a neutral result or does
// nothing. Writes go to the window's fields, followed where needed by a call that marks its text
// or colours as changed. The text, 2D and 3D parts are optional: reading parameters falls back on
// the default window's part, writing them creates the part.
void GLAPIHUD::InitAPI()
{
    APIHUD_ENTRIES(GL_API_BIND_ENTRY, GL_API_SKIP_ENTRY)
}

// Null by constant initialisation, so it has its value before the constructor of the static table
// below runs, whatever order the statics of other files take.
const APIHUD* gpAPIHUD = nullptr;
// The table goes by a name of its own rather than by its struct's.
static GLAPIHUD sAPIHUD(gpAPIHUD, "HUD API");

namespace {

// The largest s32, given as the priority of a window that doesn't exist. A real window with this
// priority would look the same, so use WndExists to tell them apart.
constexpr s32 kMissingPriority = 0x7FFFFFFF;

HUDWindow* Resolve(HUDWndHandle hWindow)
{
    return gpHUDMgrPtr->GetWindow(hWindow);
}

// Accepts null, so tree links and manager results can be passed straight in: a root's parent, a
// missing child or the end of a sibling list becomes the invalid handle.
HUDWndHandle HandleOf(const HUDWindow* pWindow)
{
    return pWindow ? pWindow->muiHandle : kHUDWndHandleInvalid;
}

} // namespace

HUDWndHandle GLAPIHUD::GetParent(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? HandleOf(pWindow->mpParent) : kHUDWndHandleInvalid;
}

HUDWndFlags_e GLAPIHUD::WndGetFlags(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? pWindow->muiFlags : kHUDWndFlag_None;
}

void GLAPIHUD::WndAddFlags(HUDWndHandle hWindow, HUDWndFlags_e uiFlags)
{
    // Flags change through SetFlags and not by a direct write, so the window gets to act on the
    // change. Bits already set stay set.
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->SetFlags(pWindow->muiFlags | uiFlags);
}

void GLAPIHUD::WndRemoveFlags(HUDWndHandle hWindow, HUDWndFlags_e uiFlags)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->SetFlags(pWindow->muiFlags & ~uiFlags);
}

// An unknown window leaves the output untouched, as in the other getters here that fill a
// reference, so give it a value before the call.
void GLAPIHUD::WndGetPos(HUDWndHandle hWindow, BURect& pos)
{
    if (const HUDWindow* pWindow = Resolve(hWindow))
        pos = pWindow->mPos;
}

void GLAPIHUD::WndSetPos(HUDWndHandle hWindow, const BURect& pos)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return;
    // Only a new size lays the text out again.
    const bool bResized = pos.w != pWindow->mPos.w || pos.h != pWindow->mPos.h;
    // Stored only after the comparison above, which needs the old size. Moving a 100 by 20 window
    // leaves its text layout alone; making it 120 wide marks the string as changed.
    pWindow->mPos = pos;
    if (bResized)
        pWindow->SetStringChanged(true);
}

void GLAPIHUD::WndGetClipRect(HUDWndHandle hWindow, BURect& clip)
{
    if (const HUDWindow* pWindow = Resolve(hWindow))
        clip = pWindow->mClipRect;
}

void GLAPIHUD::WndSetClipRect(HUDWndHandle hWindow, const BURect& clip)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->mClipRect = clip;
}

void GLAPIHUD::WndSetAnchor(HUDWndHandle hWindow, const HUDAlignment& anchor)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->mAnchorAlign = anchor;
}

void GLAPIHUD::WndGetAnchor(HUDWndHandle hWindow, HUDAlignment& anchor)
{
    if (const HUDWindow* pWindow = Resolve(hWindow))
        anchor = pWindow->mAnchorAlign;
}

void GLAPIHUD::WndSetColors(HUDWndHandle hWindow, const BUVector4& topLeft,
                            const BUVector4& topRight, const BUVector4& bottomLeft,
                            const BUVector4& bottomRight)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return;
    // The window keeps its corners round the rectangle, so the last two change places.
    pWindow->mBaseColor[0] = HUDColorFromLogic(topLeft);
    pWindow->mBaseColor[1] = HUDColorFromLogic(topRight);
    pWindow->mBaseColor[2] = HUDColorFromLogic(bottomRight);
    pWindow->mBaseColor[3] = HUDColorFromLogic(bottomLeft);
    // Comes after the four writes, so that what is rebuilt from the base colours takes in the
    // whole new set.
    pWindow->SetColorDirty();
}

void GLAPIHUD::WndGetColors(HUDWndHandle hWindow, BUVector4* pTopLeft, BUVector4* pTopRight,
                            BUVector4* pBottomLeft, BUVector4* pBottomRight)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return;
    // Listed in slot order, with the same swap as WndSetColors, so that colours set there come
    // back at the same corners. Change both together.
    BUVector4* const outputs[4] = {pTopLeft, pTopRight, pBottomRight, pBottomLeft};
    for (u32 k = 0; k < 4; ++k)
        if (outputs[k])
            *outputs[k] = HUDColorToLogic(pWindow->mBaseColor[k]);
}

s32 GLAPIHUD::WndGetPriority(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? pWindow->miPriority : kMissingPriority;
}

void GLAPIHUD::WndSetPriority(HUDWndHandle hWindow, s32 iPriority)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->SetPriority(iPriority);
}

void GLAPIHUD::DestroyWnd(HUDWndHandle hWindow)
{
    // A package's windows go with their package only.
    HUDWindow* pWindow = Resolve(hWindow);
    // Without the run-time flag the call does nothing and gives no sign of it; windows to be
    // removed this way must carry it.
    if (pWindow && (pWindow->muiFlags & kHUDWndFlag_RunTime))
        gpHUDMgrPtr->DestroyWin(pWindow, true);
}

HUDWndHandle GLAPIHUD::HitTest(const BUVector2& vPoint, Screens_e eScreen)
{
    // A screen outside the range is refused before the manager sees it, and gives the same answer
    // as a point that hits nothing.
    if (eScreen >= kScreen_Count)
        return kHUDWndHandleInvalid;
    return HandleOf(gpHUDMgrPtr->RequestHitTest(vPoint, eScreen));
}

// Gives the first child only. The rest are reached by calling WndGetSibling on the result until it
// returns the invalid handle.
HUDWndHandle GLAPIHUD::WndGetChild(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? HandleOf(pWindow->mpChild) : kHUDWndHandleInvalid;
}

HUDWndHandle GLAPIHUD::WndGetSibling(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? HandleOf(pWindow->mpNext) : kHUDWndHandleInvalid;
}

void GLAPIHUD::WndSetParent(HUDWndHandle hChild, HUDWndHandle hParent)
{
    HUDWindow* pChild = Resolve(hChild);
    HUDWindow* pParent = Resolve(hParent);
    // Both handles must resolve. An invalid parent does not detach the child; WndLeaveParent does
    // that.
    if (pChild && pParent)
        pParent->AddChild(pChild, true);
}

void GLAPIHUD::WndLeaveParent(HUDWndHandle hWindow)
{
    // The parent does the unlinking, as it holds the child list. A window with no parent is left
    // as it is.
    HUDWindow* pWindow = Resolve(hWindow);
    if (pWindow && pWindow->mpParent)
        pWindow->mpParent->RemoveChild(pWindow);
}

void GLAPIHUD::Activate(HUDWndHandle hWindow, bool bActive)
{
    if (HUDWindow* pWindow = Resolve(hWindow)) {
        // Works out the whole new set first, so SetFlags is called once and the other flags keep
        // their values.
        const u32 uiOthers = pWindow->muiFlags & ~kHUDWndFlag_Visible;
        pWindow->SetFlags(bActive ? uiOthers | kHUDWndFlag_Visible : uiOthers);
    }
}

bool GLAPIHUD::IsActive(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    // An unknown window counts as inactive, so false doesn't prove that the window exists.
    return pWindow && pWindow->IsVisible();
}

HUDWndHandle GLAPIHUD::FindHUDWndFromCRC(u32 uiCRC)
{
    return gpHUDMgrPtr->FindWindowHandleFromCRC(uiCRC);
}

u32 GLAPIHUD::GetHudCRC(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? pWindow->muiCRC : 0xFFFFFFFF;
}

float GLAPIHUD::WndGetRotation(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? pWindow->mfRotation : 0.0f;
}

void GLAPIHUD::WndSetRotation(HUDWndHandle hWindow, float fRadians)
{
    if (HUDWindow* pWindow = Resolve(hWindow)) {
        pWindow->mfRotation = fRadians;
        // Marked on every call, even when the angle is the same as before, unlike WndSetPos, which
        // compares first.
        pWindow->SetStringChanged(true);
    }
}

// The result tells whether the window exists, and the outputs which optional parts it has of its
// own. Null outputs are skipped, and none is written when the result is false.
bool GLAPIHUD::WndExists(HUDWndHandle hWindow, bool* pbHas2D, bool* pbHas3D, bool* pbHasText)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return false;
    if (pbHas2D)
        *pbHas2D = pWindow->mp2DAttribute != nullptr;
    if (pbHas3D)
        *pbHas3D = pWindow->mp3DAttribute != nullptr;
    if (pbHasText)
        *pbHasText = pWindow->mpTextAttribute != nullptr;
    return true;
}

bool GLAPIHUD::WndGetParam(HUDWndHandle hWindow, HUDWndParam* pWnd, HUD2dWndParam* p2D,
                           HUD3dWndParam* p3D, HUDTextWndParam* pText)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return false;
    // Parts are replaced one by one: a window with text but no 2D part reports its own text
    // parameters and the default window's 2D ones. The result is true either way, so WndExists
    // must tell which parts are its own.
    const HUDWindow& defaults = *gpHUDMgrPtr->mpDefaultWindow;
    if (pWnd)
        pWindow->GetWndParams(pWnd);
    if (p2D)
        (pWindow->mp2DAttribute ? pWindow->mp2DAttribute : defaults.mp2DAttribute)
            ->GetWndParams(p2D);
    if (p3D)
        (pWindow->mp3DAttribute ? pWindow->mp3DAttribute : defaults.mp3DAttribute)
            ->GetWndParams(p3D);
    if (pText)
        (pWindow->mpTextAttribute ? pWindow->mpTextAttribute : defaults.mpTextAttribute)
            ->GetWndParams(pText);
    return true;
}

bool GLAPIHUD::WndSetParam(HUDWndHandle hWindow, const HUDWndParam* pWnd, const HUD2dWndParam* p2D,
                           const HUD3dWndParam* p3D, const HUDTextWndParam* pText)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return false;
    if (pWnd)
        pWindow->SetWndParams(pWnd);
    // Passing a block of parameters is enough to create the missing part. Reading all the blocks
    // with WndGetParam and writing them back therefore leaves the window with 2D, 3D and text
    // parts, even if it had none.
    if (p2D)
        (pWindow->mp2DAttribute ? pWindow->mp2DAttribute : pWindow->Create2DAttribute())
            ->SetWndParams(p2D);
    if (p3D)
        (pWindow->mp3DAttribute ? pWindow->mp3DAttribute : pWindow->Create3DAttribute())
            ->SetWndParams(p3D);
    if (pText)
        (pWindow->mpTextAttribute ? pWindow->mpTextAttribute : pWindow->CreateTextAttribute())
            ->SetWndParams(pText);
    return true;
}

HUDWndHandle GLAPIHUD::CopyWnd(HUDWndHandle hWindow)
{
    HUDWindow* pWindow = Resolve(hWindow);
    // The copy is placed under the same parent, so a window without one can't be copied.
    if (!pWindow || !pWindow->mpParent)
        return kHUDWndHandleInvalid;
    return HandleOf(gpHUDMgrPtr->CopyWin(pWindow, pWindow->mpParent->muiHandle));
}

HUDWndHandle GLAPIHUD::GetChildHandleFromSourceCRC(HUDWndHandle hWindow, u32 uiCRC)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return kHUDWndHandleInvalid;
    // Looks at direct children only, in sibling order, and takes either CRC. An earlier child that
    // matches by source CRC wins over a later one that matches by its own.
    for (const HUDWindow* pChild = pWindow->mpChild; pChild; pChild = pChild->mpNext)
        if (pChild->muiCRC == uiCRC || pChild->muiSourceCRC == uiCRC)
            return pChild->muiHandle;
    return kHUDWndHandleInvalid;
}

void GLAPIHUD::LoadUsedResourcesDiscardableData(HUDWndHandle hWindow)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->LoadUsedResourcesDiscardableData(false);
}

void GLAPIHUD::UnloadUsedResourcesDiscardableData(HUDWndHandle hWindow)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->UnloadUsedResourcesDiscardableData();
}

bool GLAPIHUD::IsUsedResourcesDiscardableDataLoaded(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow && pWindow->IsUsedResourcesDiscardableDataLoaded();
}

// Returns the address of the block's data pointer and not the data, so callers go through two
// levels. Null covers both a missing array and a missing block.
BaseArgs** GLAPIHUD::BlockData(const GLParamBlockArray* pBlocks, u32 uiIndex)
{
    GLParamBlock* pBlock = pBlocks ? pBlocks->GetParamBlock(uiIndex) : nullptr;
    return pBlock ? pBlock->GetDataPtr() : nullptr;
}

u32 GLAPIHUD::BlockCount(const GLParamBlockArray* pBlocks)
{
    return pBlocks ? pBlocks->GetCount() : 0;
}

u32 GLAPIHUD::FindBlock(const GLParamBlockArray* pBlocks, u32 uiTypeCRC)
{
    // Without an array the answer is the same kNotFound as for an absent type. Compare with that
    // constant and not with zero, which is a valid index.
    return pBlocks ? pBlocks->FindParamBlockIndexFromCRC(uiTypeCRC) : GLParamBlockArray::kNotFound;
}

BaseArgs** GLAPIHUD::GetParamBlock(HUDWndHandle hWindow, u32 uiIndex)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? BlockData(pWindow->mpParamBlocks, uiIndex) : nullptr;
}

u32 GLAPIHUD::GetParamBlockCount(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? BlockCount(pWindow->mpParamBlocks) : 0;
}

u32 GLAPIHUD::FindParamBlockIndexFromCRC(HUDWndHandle hWindow, u32 uiTypeCRC)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? FindBlock(pWindow->mpParamBlocks, uiTypeCRC) : GLParamBlockArray::kNotFound;
}

HUDWndHandle GLAPIHUD::CreateWnd(HUDWndHandle hParent, u32 uiPriority)
{
    const HUDWindow* pParent = Resolve(hParent);
    if (!pParent)
        return kHUDWndHandleInvalid;
    // Outside any logic the window belongs with its parent.
    const GLLogicInstance* pLogic = GLLogicMgr::GetCurrentLogicInstance();
    // A logic with an owner decides the package: for an owner in package 7 and a parent in package
    // 3, the window gets 7. With no current logic, or one without an owner, it gets 3.
    const u32 uiPackage =
        pLogic && pLogic->mpOwner ? pLogic->mpOwner->muiPackageOwner : pParent->GetOwnerPackage();
    // The priority arrives unsigned but is kept signed, so 0xFFFFFFFF becomes -1.
    return HandleOf(
        gpHUDMgrPtr->CreateWin(hParent, static_cast<s32>(uiPriority), uiPackage, nullptr));
}

Screens_e GLAPIHUD::WndGetScreen(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    // The main screen is also the answer for an unknown window, so it is no proof that the window
    // is there.
    return pWindow ? pWindow->GetScreen() : kScreen_Main;
}

void GLAPIHUD::WndSetDebugName(HUDWndHandle, const char*) {}

const char* GLAPIHUD::WndGetDebugName(HUDWndHandle)
{
    return nullptr;
}

u32 GLAPIHUD::WndGetSourceCRC(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    return pWindow ? pWindow->muiSourceCRC : 0xFFFFFFFF;
}

void GLAPIHUD::WndGetAbsolutePos(HUDWndHandle hWindow, BURect& pos)
{
    // Copies the stored absolute rectangle without computing it. After a move,
    // RefreshHUDAbsolutePosition can be called first to have it worked out again.
    if (const HUDWindow* pWindow = Resolve(hWindow))
        pos = pWindow->mAbsPos;
}

void GLAPIHUD::RefreshHUDAbsolutePosition(HUDWndHandle hWindow)
{
    if (HUDWindow* pWindow = Resolve(hWindow))
        pWindow->ComputePos(true);
}
