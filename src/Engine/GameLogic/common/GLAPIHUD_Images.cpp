// The HUD table's entries on images and sprites, on 3D views, and on the HUD 3D objects.

#include "BaseUtils/BUCRC.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/common/GLAPIHUD.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DObj.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZTexture.h"

namespace {

/// The longest component name, its terminator included.
constexpr u32 kComponentNameCapacity = 256;

// Callers must expect null, for a handle that names no window.
HUDWindow* Resolve(HUDWndHandle hWindow)
{
    return gpHUDMgrPtr->GetWindow(hWindow);
}

/// For setters: the window's attribute of that kind, made if it has none.
template <class Attribute, Attribute* HUDWindowBC::*pMember, Attribute* (HUDWindow::*pCreate)()>
Attribute* ToSet(HUDWndHandle hWindow)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return nullptr;
    // Setting has a lasting side effect: the first setter that reaches a window without the
    // attribute gives it one of its own, and from then on the getters read that and no longer the
    // default window's.
    return pWindow->*pMember ? pWindow->*pMember : (pWindow->*pCreate)();
}

/// For getters: the window's attribute of that kind, or the default window's.
template <class Attribute, Attribute* HUDWindowBC::*pMember>
const Attribute* ToGet(HUDWndHandle hWindow)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return nullptr;
    // Reading creates nothing. The result may belong to the default window, which is shared by all
    // windows without the attribute, and for that reason it is const. It is null if the window is
    // missing or the default window has no such attribute either.
    return pWindow->*pMember ? pWindow->*pMember : gpHUDMgrPtr->mpDefaultWindow->*pMember;
}

HUD2DWindow* ImagesToSet(HUDWndHandle hWindow)
{
    return ToSet<HUD2DWindow, &HUDWindowBC::mp2DAttribute, &HUDWindow::Create2DAttribute>(hWindow);
}

const HUD2DWindow* ImagesToGet(HUDWndHandle hWindow)
{
    return ToGet<HUD2DWindow, &HUDWindowBC::mp2DAttribute>(hWindow);
}

HUD3DWindow* ViewToSet(HUDWndHandle hWindow)
{
    return ToSet<HUD3DWindow, &HUDWindowBC::mp3DAttribute, &HUDWindow::Create3DAttribute>(hWindow);
}

const HUD3DWindow* ViewToGet(HUDWndHandle hWindow)
{
    return ToGet<HUD3DWindow, &HUDWindowBC::mp3DAttribute>(hWindow);
}

HUD3DObj* ResolveObj(HUD3DObjHandle hObj)
{
    return HUDMgrBC::GetHUD3DObj(hObj);
}

} // namespace

void GLAPIHUD::Wnd2DSetTexture(HUDWndHandle hWindow, ResourceHandle hTexture, bool bMask)
{
    // Picture and mask are handled alike; bMask merely picks which of the two textures is set.
    if (HUD2DWindow* pImages = ImagesToSet(hWindow))
        HUD2DWindowBC::SetTexture(bMask ? pImages->mpMaskTexture : pImages->mpTexture, hTexture);
}

void GLAPIHUD::Wnd2DSetUVs(HUDWndHandle hWindow, const BUVector2* pTopLeft,
                           const BUVector2* pTopRight, const BUVector2* pBottomRight,
                           const BUVector2* pBottomLeft, bool bMask)
{
    HUD2DWindow* pImages = ImagesToSet(hWindow);
    if (!pImages)
        return;
    BUVector2* pCoords = bMask ? pImages->mMaskTexCoords : pImages->mTexCoords;
    // The corners run clockwise from the top left. Wnd2DGetUVs uses the same order, and the two
    // must agree or the corners would come back swapped.
    const BUVector2* const inputs[4] = {pTopLeft, pTopRight, pBottomRight, pBottomLeft};
    // A null corner keeps its coordinates, so a caller can change a single one.
    for (u32 k = 0; k < 4; ++k)
        if (inputs[k])
            pCoords[k] = *inputs[k];
}

void GLAPIHUD::Wnd2DGetUVs(HUDWndHandle hWindow, BUVector2* pTopLeft, BUVector2* pTopRight,
                           BUVector2* pBottomRight, BUVector2* pBottomLeft, bool bMask)
{
    const HUD2DWindow* pImages = ImagesToGet(hWindow);
    if (!pImages)
        return;
    // These may be the default window's coordinates, if this window has no images of its own. For
    // a missing window the outputs are not written at all.
    const BUVector2* pCoords = bMask ? pImages->mMaskTexCoords : pImages->mTexCoords;
    BUVector2* const outputs[4] = {pTopLeft, pTopRight, pBottomRight, pBottomLeft};
    for (u32 k = 0; k < 4; ++k)
        if (outputs[k])
            *outputs[k] = pCoords[k];
}

void GLAPIHUD::Wnd2DSetWrap(HUDWndHandle hWindow, bool bWrap)
{
    // The bit operations on the flags yield an integer, hence the conversion back to the
    // enumeration. The other flags are kept.
    if (HUD2DWindow* pImages = ImagesToSet(hWindow))
        pImages->mui2DFlags = HUD2DFlags_e(bWrap ? pImages->mui2DFlags | kHUD2DFlag_Wrap
                                                 : pImages->mui2DFlags & ~kHUD2DFlag_Wrap);
}

void GLAPIHUD::Wnd3DSetObj(HUDWndHandle hWindow, GameObjHandle hObj, GetObjParams* pParams)
{
    if (HUD3DWindow* pView = ViewToSet(hWindow))
        pView->SetObj(hObj, pParams);
}

void GLAPIHUD::Wnd3DSetFOV(HUDWndHandle hWindow, float fFov)
{
    if (HUD3DWindow* pView = ViewToSet(hWindow))
        pView->mfFOVAngle = fFov;
}

float GLAPIHUD::Wnd3DGetFOV(HUDWndHandle hWindow)
{
    const HUD3DWindow* pView = ViewToGet(hWindow);
    // The 0 is for a window that cannot be found. One without a view of its own reports the
    // default window's angle.
    return pView ? pView->mfFOVAngle : 0.0f;
}

void GLAPIHUD::Wnd3DSetScaling(HUDWndHandle hWindow, float fScale)
{
    // The logic knows one uniform factor, so all three axes get it. That is why Wnd3DGetScaling
    // can answer with x alone.
    if (HUD3DWindow* pView = ViewToSet(hWindow))
        pView->mScale = {fScale, fScale, fScale};
}

float GLAPIHUD::Wnd3DGetScaling(HUDWndHandle hWindow)
{
    const HUD3DWindow* pView = ViewToGet(hWindow);
    return pView ? pView->mScale.x : 0.0f;
}

void GLAPIHUD::SpriteSetup(HUDWndHandle hWindow, u32 uiLayerCount, u32* puiSpriteCounts)
{
    if (HUD2DWindow* pImages = ImagesToSet(hWindow))
        pImages->SetupSprites(uiLayerCount, puiSpriteCounts);
}

u32 GLAPIHUD::SpriteGetCount(HUDWndHandle hWindow)
{
    const HUD2DWindow* pImages = ImagesToGet(hWindow);
    return pImages ? pImages->muiSpriteCount : 0;
}

u32 GLAPIHUD::SpriteGetCountInLayer(HUDWndHandle hWindow, u32 uiLayer)
{
    const HUD2DWindow* pImages = ImagesToGet(hWindow);
    // The layer is checked before the array is read; a layer that does not exist holds 0 sprites.
    return pImages && uiLayer < pImages->muiLayerCount ? pImages->mpLayers[uiLayer].uiSpriteCount
                                                       : 0;
}

u32 GLAPIHUD::SpriteGetLayerCount(HUDWndHandle hWindow)
{
    const HUD2DWindow* pImages = ImagesToGet(hWindow);
    return pImages ? pImages->muiLayerCount : 0;
}

SpriteHandle GLAPIHUD::SpriteCreate(HUDWndHandle hWindow, u32 uiLayer)
{
    HUD2DWindow* pImages = ImagesToSet(hWindow);
    // The images attribute is made first if the window has none, so the invalid handle comes from
    // here only if that could not be had; otherwise the answer is CreateSprite's.
    return pImages ? pImages->CreateSprite(uiLayer) : kSpriteHandleInvalid;
}

void GLAPIHUD::SpriteDelete(HUDWndHandle hWindow, SpriteHandle hSprite)
{
    if (HUD2DWindow* pImages = ImagesToSet(hWindow))
        pImages->DeleteSprite(hSprite);
}

// The array goes both ways: the caller puts a handle into each entry, and the sprite's data is
// filled in around it. The array must hold at least uiCount entries.
void GLAPIHUD::SpriteGet(HUDWndHandle hWindow, HUDSprite* pSprites, u32 uiCount)
{
    const HUD2DWindow* pImages = ImagesToGet(hWindow);
    if (!pImages || !pSprites)
        return;
    for (HUDSprite& out : std::span(pSprites, uiCount)) {
        const HUD2dSprite* pSprite = pImages->GetSprite(out.hSprite);
        if (!pSprite) {
            // An entry whose sprite is gone is marked by its handle and the rest are still read.
            // Its other fields are not written, so callers should test the handle before using
            // them.
            out.hSprite = kSpriteHandleInvalid;
            continue;
        }
        for (u32 k = 0; k < 4; ++k) {
            const HUDSpriteVertex& point = pSprite->mpPoints[k];
            out.coords[k] = {point.x, point.y};
            out.uvs[k] = {point.u, point.v};
            out.colors[k].FromRGBA(point.color);
        }
        // The two bits that SpriteSet adds by itself are taken out again, so the logic gets back
        // the flags that it can decide on.
        out.uiFlags = pSprite->muiFlags & ~(kHUDSpriteFlag_InUse | kHUDSpriteFlag_Filled);
    }
}

void GLAPIHUD::SpriteSet(HUDWndHandle hWindow, const HUDSprite* pSprites, u32 uiCount)
{
    HUD2DWindow* pImages = ImagesToSet(hWindow);
    if (!pImages || !pSprites)
        return;
    for (const HUDSprite& in : std::span(pSprites, uiCount)) {
        HUD2dSprite* pSprite = pImages->GetSprite(in.hSprite);
        // A stale handle skips that sprite alone; those after it in the array are still written.
        if (!pSprite)
            continue;
        // Every corner is written whole, position, colour and texture coordinates together. To
        // change one of them, the caller has to fill in the others too, for instance by reading
        // the sprite first. The colour is converted to the HUD's light before it is packed.
        for (u32 k = 0; k < 4; ++k)
            pSprite->mpPoints[k] = {in.coords[k].x, in.coords[k].y,
                                    HUDColorFromLogic(in.colors[k]).ToRGBA(), in.uvs[k].x,
                                    in.uvs[k].y};
        // Written sprites are in use and filled; the logic decides only whether they show.
        pSprite->muiFlags = in.uiFlags | kHUDSpriteFlag_InUse | kHUDSpriteFlag_Filled;
    }
}

GameObjHandle GLAPIHUD::Wnd3DGetObj(HUDWndHandle hWindow)
{
    const HUD3DWindow* pView = ViewToGet(hWindow);
    return pView ? pView->muiObjHandle : kGameObjHandleInvalid;
}

void GLAPIHUD::Wnd3DGetScreenCoordFrom3d(HUDWndHandle hWindow, HUDScreenCoordFlags_e uiFlags,
                                         const BUVector3& vPos, BUVector2& vScreen)
{
    // For a missing window vScreen keeps its old value, and the caller is not told.
    if (const HUD3DWindow* pView = ViewToGet(hWindow))
        pView->Wnd3DGetScreenCoordFrom3d(uiFlags, vPos, &vScreen);
}

void GLAPIHUD::Wnd3DRemoveObj(HUDWndHandle hWindow, GameObjHandle, GetObjParams*)
{
    // Looks at the window's own attribute and avoids both helpers: ViewToSet would create a view
    // just to empty it, and ViewToGet could lead to the shared default one. The object passed in
    // is not compared; the view gives up whatever it shows.
    HUDWindow* pWindow = Resolve(hWindow);
    if (pWindow && pWindow->mp3DAttribute)
        pWindow->mp3DAttribute->RemoveObj();
}

ResourceHandle GLAPIHUD::Wnd2DGetTexture(HUDWndHandle hWindow, bool bMask)
{
    const HUDWindow* pWindow = Resolve(hWindow);
    // Unlike the other getters this one does not fall back on the default window: a window without
    // images of its own gives the invalid handle.
    if (!pWindow || !pWindow->mp2DAttribute)
        return kResourceHandleInvalid;
    const RZTexture* pTexture =
        bMask ? pWindow->mp2DAttribute->mpMaskTexture : pWindow->mp2DAttribute->mpTexture;
    return pTexture ? pTexture->GetHandle() : kResourceHandleInvalid;
}

HUD3DObjHandle GLAPIHUD::FindHUD3DObjFromCRC(u32 uiCRC)
{
    HUD3DObjHandle hObj = kHUD3DObjHandleInvalid;
    // This value stands for no CRC. GetHUD3DObjCRC gives it for a missing object, so feeding its
    // result straight back here yields the invalid handle without a search.
    if (uiCRC != 0xFFFFFFFF)
        gpHUDMgrPtr->mHUD3DObjCRCHash.find(uiCRC, hObj);
    return hObj;
}

u32 GLAPIHUD::GetHUD3DObjCRC(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj ? pObj->muiCRC : 0xFFFFFFFF;
}

bool GLAPIHUD::ActivateHUD3DObjInHUD(HUD3DObjHandle hObj, Screens_e eScreen)
{
    return gpHUDMgrPtr->Activate3DObjectInHUD(hObj, eScreen);
}

bool GLAPIHUD::ActivateHUD3DObjInGame(HUD3DObjHandle hObj, u32 uiRenderCamMask)
{
    return gpHUDMgrPtr->Activate3DObjectInGame(hObj, uiRenderCamMask);
}

void GLAPIHUD::DeactivateHUD3DObj(HUD3DObjHandle hObj)
{
    gpHUDMgrPtr->Deactivate3DObject(hObj);
}

GameObjHandle GLAPIHUD::GetHUD3DRootObj(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj ? pObj->mhRootGameObj : kGameObjHandleInvalid;
}

BaseArgs** GLAPIHUD::GetHUD3DParamBlock(HUD3DObjHandle hObj, u32 uiIndex)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    // The object is checked here, and BlockData copes with an object that has no blocks, so null
    // can mean either.
    return pObj ? BlockData(pObj->mpParamBlocks, uiIndex) : nullptr;
}

u32 GLAPIHUD::GetHUD3DParamBlockCount(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj ? BlockCount(pObj->mpParamBlocks) : 0;
}

u32 GLAPIHUD::FindHUD3DParamBlockIndexFromCRC(HUD3DObjHandle hObj, u32 uiTypeCRC)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj ? FindBlock(pObj->mpParamBlocks, uiTypeCRC) : GLParamBlockArray::kNotFound;
}

void GLAPIHUD::ShowHUD3DObj(HUD3DObjHandle hObj)
{
    if (HUD3DObj* pObj = ResolveObj(hObj))
        pObj->AddFlags(kHUD3DObjFlag_Shown);
}

void GLAPIHUD::HideHUD3DObj(HUD3DObjHandle hObj)
{
    if (HUD3DObj* pObj = ResolveObj(hObj))
        pObj->RemoveFlags(kHUD3DObjFlag_Shown);
}

bool GLAPIHUD::IsHUD3DObjVisible(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    // Reads the flag that ShowHUD3DObj and HideHUD3DObj switch, and nothing else. It does not say
    // whether the object has been activated on a screen.
    return pObj && (pObj->muiFlags & kHUD3DObjFlag_Shown);
}

void GLAPIHUD::PauseHUD3DObj(HUD3DObjHandle hObj, bool bPause)
{
    HUD3DObj* pObj = ResolveObj(hObj);
    if (!pObj)
        return;
    // The flag is set even if the root object cannot be found, and it is what IsHUD3DObjectPaused
    // reports.
    bPause ? pObj->AddFlags(kHUD3DObjFlag_Paused) : pObj->RemoveFlags(kHUD3DObjFlag_Paused);
    // The pause is handed down from the root, since the objects below it have states of their own
    // that the flag on the HUD object does not reach.
    if (GOGameObj* pRoot = gpGameObjMgrPtr->GetObj(pObj->mhRootGameObj))
        HUD3DObj::PauseRecursive(pRoot, bPause);
}

bool GLAPIHUD::IsHUD3DObjectPaused(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj && (pObj->muiFlags & kHUD3DObjFlag_Paused);
}

HUD3DObjHandle GLAPIHUD::CopyHUD3DObj(HUD3DObjHandle hObj)
{
    HUD3DObj* pObj = ResolveObj(hObj);
    // A missing original and a copy that could not be made both end in the invalid handle.
    const HUD3DObj* pCopy = pObj ? gpHUDMgrPtr->Copy(pObj) : nullptr;
    return pCopy ? pCopy->mhThis : kHUD3DObjHandleInvalid;
}

// Hashes the name in upper case, so "Arm_l" and "ARM_L" give the same CRC. The value 0xFFFFFFFF
// stands for failure, for a null name or one that is too long, and FindComponent refuses it.
u32 GLAPIHUD::CalculateComponentCRC(const char* zName)
{
    if (!zName)
        return 0xFFFFFFFF;
    // Names match whatever the case of their ASCII letters.
    char upper[kComponentNameCapacity];
    // The copy and the search for the terminator run together, so no more than 256 characters are
    // read. A name of 255 characters still fits; one of 256 has no room for its terminator and
    // falls out of the loop.
    for (u32 i = 0; i < kComponentNameCapacity; ++i) {
        const char c = zName[i];
        // The terminator is copied like any other character before it is tested, so the string is
        // complete when it is hashed. Characters outside a to z are left as they are, whatever the
        // locale.
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (c == 0)
            return BUCRCGenerate(upper);
    }
    return 0xFFFFFFFF;
}

GameObjHandle GLAPIHUD::FindComponent(HUD3DObjHandle hObj, u32 uiComponentCRC)
{
    // Both reserved values are turned away before the search, so the result of a failed
    // FindHUD3DObjFromCRC or CalculateComponentCRC can be passed in unchecked.
    if (hObj == kHUD3DObjHandleInvalid || uiComponentCRC == 0xFFFFFFFF)
        return kGameObjHandleInvalid;
    const HUD3DObj* pObj = ResolveObj(hObj);
    return pObj ? pObj->FindComponent(uiComponentCRC) : kGameObjHandleInvalid;
}

void GLAPIHUD::HUD3DObjHitTestEnable(HUD3DObjHandle, GameObjHandle, u32) {}

void GLAPIHUD::HUD3DObjHitTestDisable(HUD3DObjHandle) {}

void GLAPIHUD::HUD3DObjHitTestSetPosition(HUD3DObjHandle, const BUVector2&, const BUVector2*) {}

HUD3DObjHandle GLAPIHUD::HUD3DObjGetOwner(GameObjHandle hObj, GetObjParams* pParams)
{
    return gpHUDMgrPtr->Get3DObjOwner(hObj, pParams);
}

bool GLAPIHUD::IsHUD3DObjInHUD(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    // Being in the HUD is the lack of the in-game flag. A missing object gives false too, so false
    // alone does not prove that the object is in the game.
    return pObj && !(pObj->muiFlags & kHUD3DObjFlag_InGame);
}

GameObjHandle GLAPIHUD::GetHUD3DObjCamera(HUD3DObjHandle hObj)
{
    const HUD3DObj* pObj = ResolveObj(hObj);
    // This reserved handle is refused before the search, so FindObj is not asked about it.
    if (!pObj || pObj->mhRootGameObj == kGameObjHandleLastFound)
        return kGameObjHandleInvalid;
    GOGameObj* pRoot = gpGameObjMgrPtr->FindObj(pObj->mhRootGameObj);
    // GetRenderObjects is given roots of this type only; any other counts as having no camera.
    if (!pRoot || pRoot->mGameObjType != kGameObjectType_3dObj)
        return kGameObjHandleInvalid;
    GOCamera* pCamera = nullptr;
    u32 uiLights = 0;
    u32 uiObjects = 0;
    // Only the camera is wanted, so the two lists are passed as null with room for 0 entries. The
    // counts have to be supplied for the call and are dropped afterwards. pCamera stays null if
    // the call finds none.
    HUDMgrBC::GetRenderObjects(pRoot, pCamera, nullptr, 0, nullptr, 0, uiLights, uiObjects);
    return pCamera ? pCamera->GetHandle() : kGameObjHandleInvalid;
}

Screens_e GLAPIHUD::GetHUD3DObjScreen(HUD3DObjHandle hObj)
{
    return gpHUDMgrPtr->GetHUD3DObjScreen(hObj);
}

void GLAPIHUD::SetHUD3DObjScreen(HUD3DObjHandle hObj, Screens_e eScreen)
{
    gpHUDMgrPtr->SetHUD3DObjScreen(hObj, eScreen);
}

u32 GLAPIHUD::GetHUD3DObjHandleCount()
{
    // Counts the entries of the table that FindHUD3DObjFromCRC searches.
    return gpHUDMgrPtr->mHUD3DObjCRCHash.size();
}

u32 GLAPIHUD::GetHUD3DObjHandles(HUD3DObjHandle* pHandles, u32 uiCapacity)
{
    return gpHUDMgrPtr->GetHUD3DObjHandles(pHandles, uiCapacity);
}

void GLAPIHUD::SetHUD3DObjRenderCamMask(HUD3DObjHandle hObj, u32 uiMask)
{
    gpHUDMgrPtr->SetHUD3DObjRenderCamMask(hObj, uiMask);
}
