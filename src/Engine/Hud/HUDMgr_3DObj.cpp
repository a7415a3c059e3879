// The HUD 3D objects: shown in the HUD over a screen, or in the world by render cameras.

#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOEmitterBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZGeometry.h"

namespace {

// An object counts as enabled only with all of these, so tests compare the masked flags with the
// whole mask.
constexpr int kEnabledObjFlags = kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
/// What the root of a hierarchy must allow, beyond the default, to be drawn in the HUD.
constexpr u32 kRootRenderFlags = 0x80028;

/// The current logic's object for kGameObjHandleCurrent; nothing for the last found.
GOGameObj* ResolveRoot(GameObjHandle hRoot)
{
    if (hRoot == kGameObjHandleLastFound)
        return nullptr;
    return gpGameObjMgrPtr->FindObj(hRoot);
}

void SetRenderCamMaskRecursive(GOGameObj* pObject, u32 uiMask)
{
    // Reaches disabled descendants too, so one that is enabled later already has the right mask.
    pObject->SetRenderCamMask(uiMask);
    for (GOGameObj* pChild = pObject->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
        SetRenderCamMaskRecursive(pChild, uiMask);
}

/// A 3D object with its geometry at hand and not faded out, or an emitter that is not hidden.
bool IsDrawable(GOGameObj& object, u32 uiRenderFlags)
{
    // The type decides the cast, so callers may pass only emitters and 3D objects, as Collect
    // does.
    if (object.mGameObjType == kGameObjectType_Emitter)
        return static_cast<const GOEmitterBC&>(object).CanRender(uiRenderFlags);
    auto& obj = static_cast<GO3dObjBC&>(object);
    RZGeometry* pGeometry = obj.GetGeometry(0);
    return obj.CanRender(uiRenderFlags) && !obj.IsGeomDirty(0) && pGeometry &&
           pGeometry->IsResLoadedQuick() && obj.GetOpacity() > 0.0f;
}

/// Gathers depth first; false once an array is full, which ends the walk at that level.
bool Collect(GOGameObj* pObject, bool bRoot, GOCamera*& rpCamera, GOLight** ppLights,
             u32 uiLightsLen, GOGameObj** ppObjects, u32 uiObjectsLen, u32& ruiLights,
             u32& ruiObjects)
{
    switch (pObject->mGameObjType) {
    case kGameObjectType_Camera:
        // The first camera met wins; later ones are ignored, but their children are still visited.
        if (!rpCamera)
            rpCamera = static_cast<GOCamera*>(pObject);
        break;
    case kGameObjectType_Light:
        if (ppLights) {
            // After this false the caller stops going through the siblings but itself returns
            // true. If the array fills up among the children of A, the rest of A's children are
            // skipped, while the walk goes on with the next sibling of A. A null array asks for no
            // lights and never ends the walk.
            if (ruiLights >= uiLightsLen)
                return false;
            ppLights[ruiLights++] = static_cast<GOLight*>(pObject);
        }
        break;
    case kGameObjectType_3dObj:
    case kGameObjectType_Emitter:
        if (ppObjects && IsDrawable(*pObject, bRoot ? kRootRenderFlags : 0)) {
            if (ruiObjects >= uiObjectsLen)
                return false;
            ppObjects[ruiObjects++] = pObject;
        }
        break;
    default: break;
    }
    for (GOGameObj* pChild = pObject->GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        // Skipping a disabled child leaves out its whole subtree, even descendants that are
        // enabled themselves.
        if ((pChild->miGOFlags & kEnabledObjFlags) != kEnabledObjFlags)
            continue;
        if (!Collect(pChild, false, rpCamera, ppLights, uiLightsLen, ppObjects, uiObjectsLen,
                     ruiLights, ruiObjects))
            break;
    }
    return true;
}

} // namespace

HUD3DObj* HUDMgrBC::GetHUD3DObj(HUD3DObjHandle hObj)
{
    if (hObj == kHUD3DObjHandleInvalid)
        return nullptr;
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(HUD3DObjHandleGetPak(hObj));
    return pPackage ? pPackage->GetHUD3DObj(HUD3DObjHandleGetIdx(hObj)) : nullptr;
}

void HUDMgrBC::AddActive3DObj(HUD3DObj* pObj)
{
    // The free slot is only remembered until the scan ends, because the object may sit further on:
    // with an empty slot 0 and the object in slot 1, filling slot 0 at once would list it twice.
    // When the slots are all taken the object is not listed, and Get3DObjOwner cannot find it.
    HUD3DObj** ppFree = nullptr;
    for (HUD3DObj*& pEntry : mHUD3DObjActive) {
        if (pEntry == pObj)
            return;
        if (!pEntry && !ppFree)
            ppFree = &pEntry;
    }
    if (ppFree)
        *ppFree = pObj;
}

void HUDMgrBC::RemoveActive3DObj(const HUD3DObj* pObj)
{
    for (HUD3DObj*& pEntry : mHUD3DObjActive)
        if (pEntry == pObj)
            pEntry = nullptr;
}

void HUDMgrBC::MoveToScreen(HUD3DObj* pObj, Screens_e eScreen)
{
    // kScreen_Count stands for no screen: as the old screen it skips the removal, as the new one
    // it skips the insertion. The removal comes first, while mScreen still names the old root.
    if (pObj->mScreen < kScreen_Count)
        mpGlobalRoot[pObj->mScreen]->RemoveObject(pObj);
    if (eScreen < kScreen_Count)
        mpGlobalRoot[eScreen]->InsertObject(pObj);
}

bool HUDMgrBC::Activate3DObjectInHUD(HUD3DObjHandle hObj, Screens_e eScreen)
{
    HUD3DObj* pObj = GetHUD3DObj(hObj);
    // An active object is refused whichever way it is shown, so going from the world to the HUD
    // takes a Deactivate3DObject first.
    if (!pObj || pObj->IsActive() || eScreen >= kScreen_Count)
        return false;
    if (pObj->mScreen != eScreen)
        MoveToScreen(pObj, eScreen);
    pObj->RemoveFlags(kHUD3DObjFlag_InGame);
    pObj->AddFlags(kHUD3DObjFlag_Activated);
    pObj->muiRenderCamMask = 0;
    // A root that no longer resolves does not stop the activation: the object is still flagged and
    // listed, and the call returns true.
    if (GOGameObj* pRoot = ResolveRoot(pObj->mhRootGameObj)) {
        pRoot->AddFlagsRecursive(kGOFlag_ShownByHUD, false);
        HUD3DObj::ActivateHierarchy(pRoot, true);
        // Out of the world's view: no render camera draws it there.
        SetRenderCamMaskRecursive(pRoot, 0);
    }
    pObj->AddFlags(kHUD3DObjFlag_Shown);
    AddActive3DObj(pObj);
    return true;
}

bool HUDMgrBC::Activate3DObjectInGame(HUD3DObjHandle hObj, u32 uiRenderCamMask)
{
    HUD3DObj* pObj = GetHUD3DObj(hObj);
    if (!pObj || pObj->IsActive())
        return false;
    // The object joins no screen here; kHUD3DObjFlag_InGame is what later tells Deactivate3DObject
    // to leave the screens alone.
    pObj->AddFlags(kHUD3DObjFlag_InGame | kHUD3DObjFlag_Activated);
    pObj->muiRenderCamMask = uiRenderCamMask;
    if (GOGameObj* pRoot = ResolveRoot(pObj->mhRootGameObj)) {
        pRoot->RemoveFlagsRecursive(kGOFlag_ShownByHUD, false);
        HUD3DObj::ActivateHierarchy(pRoot, true);
        SetRenderCamMaskRecursive(pRoot, uiRenderCamMask);
    }
    pObj->AddFlags(kHUD3DObjFlag_Shown);
    AddActive3DObj(pObj);
    return true;
}

void HUDMgrBC::SetHUD3DObjRenderCamMask(HUD3DObjHandle hObj, u32 uiMask)
{
    HUD3DObj* pObj = GetHUD3DObj(hObj);
    // An object shown in the HUD must keep its mask of 0, or render cameras would draw it in the
    // world too.
    if (!pObj || !pObj->IsActive() || !(pObj->muiFlags & kHUD3DObjFlag_InGame))
        return;
    pObj->muiRenderCamMask = uiMask;
    if (GOGameObj* pRoot = ResolveRoot(pObj->mhRootGameObj))
        SetRenderCamMaskRecursive(pRoot, uiMask);
}

void HUDMgrBC::Deactivate3DObject(HUD3DObjHandle hObj)
{
    HUD3DObj* pObj = GetHUD3DObj(hObj);
    if (!pObj || !pObj->IsActive())
        return;
    if (!(pObj->muiFlags & kHUD3DObjFlag_InGame) && pObj->mScreen < kScreen_Count)
        MoveToScreen(pObj, kScreen_Count);
    // kHUD3DObjFlag_InGame, the render masks and kGOFlag_ShownByHUD stay as they were; either
    // activation sets all three anew.
    pObj->RemoveFlags(kHUD3DObjFlag_Shown | kHUD3DObjFlag_Activated);
    RemoveActive3DObj(pObj);
    if (GOGameObj* pRoot = ResolveRoot(pObj->mhRootGameObj))
        HUD3DObj::ActivateHierarchy(pRoot, false);
}

Screens_e HUDMgrBC::GetHUD3DObjScreen(HUD3DObjHandle hObj) const
{
    const HUD3DObj* pObj = GetHUD3DObj(hObj);
    if (!pObj || !pObj->IsActive())
        return kScreen_Count;
    return pObj->mScreen == mpGlobalRoot[kScreen_Main]->mScreen ? kScreen_Main : kScreen_Count;
}

void HUDMgrBC::SetHUD3DObjScreen(HUD3DObjHandle hObj, Screens_e eScreen)
{
    HUD3DObj* pObj = GetHUD3DObj(hObj);
    // kScreen_Count is refused, so this call cannot take an object off its screen;
    // Deactivate3DObject does that.
    if (pObj && pObj->IsActive() && eScreen < kScreen_Count)
        MoveToScreen(pObj, eScreen);
}

HUD3DObj* HUDMgrBC::Copy(HUD3DObj* pSource)
{
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(HUD3DObjHandleGetPak(pSource->mhThis));
    HUD3DObj* pCopy = pPackage ? pPackage->CreateHUD3DObj() : nullptr;
    // Checked before the game objects are copied, so a full package leaves no stray hierarchy
    // behind.
    if (!pCopy)
        return nullptr;
    // The game objects are duplicated with their children, while the parameter blocks are shared
    // and gain a reference. The copy is not activated.
    pCopy->mhRootGameObj =
        GLAPIGameObj::Copy(pSource->mhRootGameObj, nullptr, nullptr, kCopyFlag_WithChildren);
    if ((pCopy->mpParamBlocks = pSource->mpParamBlocks))
        pCopy->mpParamBlocks->AddRef();
    return pCopy;
}

void HUDMgrBC::GetRenderObjects(GOGameObj* pRoot, GOCamera*& rpCamera, GOLight** ppLights,
                                u32 uiLightsArrayLen, GOGameObj** ppObjects, u32 uiObjectsArrayLen,
                                u32& ruiLightsCount, u32& ruiObjectsCount)
{
    // Reset before the root is checked, so a null or disabled root gives no camera and counts of
    // 0.
    rpCamera = nullptr;
    ruiLightsCount = ruiObjectsCount = 0;
    if (!pRoot || (pRoot->miGOFlags & kEnabledObjFlags) != kEnabledObjFlags)
        return;
    Collect(pRoot, true, rpCamera, ppLights, uiLightsArrayLen, ppObjects, uiObjectsArrayLen,
            ruiLightsCount, ruiObjectsCount);
}

HUD3DObjHandle HUDMgrBC::Get3DObjOwner(GameObjHandle hObj, GetObjParams* pParams) const
{
    GOGameObj* pObj = hObj == kGameObjHandleLastFound ? gpGameObjMgrPtr->GetObj(hObj, pParams)
                                                      : gpGameObjMgrPtr->FindObj(hObj);
    if (!pObj)
        return kHUD3DObjHandleInvalid;
    // Climbs to the topmost ancestor, which is then compared with the root of each active entry.
    // An entry whose root has a parent of its own therefore never matches.
    while (GOGameObj* pParent = pObj->GetParent())
        pObj = pParent;
    for (const HUD3DObj* pEntry : mHUD3DObjActive)
        if (pEntry && ResolveRoot(pEntry->mhRootGameObj) == pObj)
            return pEntry->mhThis;
    return kHUD3DObjHandleInvalid;
}

u32 HUDMgrBC::GetHUD3DObjHandles(HUD3DObjHandle* pArrayToFill, u32 uiCapacity) const
{
    if (!pArrayToFill || uiCapacity == 0)
        return 0;
    u32 uiCount = 0;
    // The walk cannot be cut short, so the test inside only stops the writing: with five entries
    // and room for three, three are stored and 3 is returned. Objects are listed whether active or
    // not.
    mHUD3DObjCRCHash.ForEach([&](u32, HUD3DObjHandle hObj) {
        if (uiCount < uiCapacity)
            pArrayToFill[uiCount++] = hObj;
    });
    return uiCount;
}
