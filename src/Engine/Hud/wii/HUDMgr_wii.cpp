// The HUD's frame: the survey of the 3D content, the depth it needs, the HUD 3D objects of the
// root, then the window tree in the 2D state.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Hud/wii/HUDDraw_wii.h"

namespace {

/// The most lights that a HUD 3D object's hierarchy lends its camera.
constexpr u32 kMaxHUD3DObjLights = 256;

} // namespace

// UpdateHuds runs first because the later steps need its results: the light mask for the camera,
// the number of 3D views and the rectangle to clear. The root's 3D objects are drawn before
// Begin2D, so the windows come out on top of them. A handle that finds no window draws nothing.
void HUDMgrImp::Render(HUDWndHandle hWindow)
{
    HUDWindow* pWindow = GetWindow(hWindow);
    if (!pWindow)
        return;
    // The flag is the sole ground for the downcast; a window without it is drawn with no root
    // objects.
    HUDRootWindow* pRoot = pWindow->muiFlags & kHUDWndFlag_KeepResources
                               ? static_cast<HUDRootWindow*>(pWindow)
                               : nullptr;
    const bool bRootWithObjects = pRoot && !pRoot->mHUD3DObjs.IsEmpty();

    BURect clear{0.0f, 0.0f, 0.0f, 0.0f};
    u32 uiLightMask = 0;
    muiNbHud3DActive = 0;
    UpdateHuds(pWindow, &clear, &uiLightMask);
    UpdateHudCamera(kScreen_Main, uiLightMask);

    const BURect& screen = mScreenViewport[kScreen_Main];
    GRRenderStateMgr& state = *gpRSMgrPtr;
    if (muiNbHud3DActive > 0 || bRootWithObjects) {
        state.SetViewport(0.0f, 0.0f, screen.w, screen.h, 0.0f, 1.0f);
        // The root's objects are not confined to a view's rectangle, so the clear takes no
        // rectangle then. With views alone, only the union of their clip rectangles is cleared.
        if (bRootWithObjects)
            gpGraphicsMgrPtr->Clear(kGRClear_Depth, {0, 0, 0, 0});
        else
            gpGraphicsMgrPtr->Clear(kGRClear_Depth | kGRClear_Viewport, {0, 0, 0, 0}, &clear);
    }

    // With two views and a root that has objects, Render3DObjects raises the number of layers from
    // 2 to 3 and the current layer from 0 to 1, where the window tree goes on.
    u32 uiNbLayers = muiNbHud3DActive;
    u32 uiCurLayer = 0;
    if (bRootWithObjects)
        pRoot->Render3DObjects(*mp3DObjCamera, uiNbLayers, uiCurLayer);

    HUDDraw::Begin2D(screen);
    if (pWindow->IsVisible())
        pWindow->RenderHierarchy(uiNbLayers, uiCurLayer);
    HUDDraw::End2D(screen);
}

// A window that will not render cuts off its whole subtree, so hidden views add no layer, light or
// area.
void HUDMgrImp::UpdateHuds(HUDWindow* pWindow, BURect* pHud3DRect, u32* puiHud3DLightMask)
{
    if (!pWindow->WillRender())
        return;
    if (const HUD3DWindow* pView = pWindow->mp3DAttribute) {
        // The first view replaces the rectangle, which keeps the zero rectangle at the origin out
        // of the union.
        if (muiNbHud3DActive == 0)
            *pHud3DRect = pWindow->mAbsClipRect;
        else
            pHud3DRect->UnionRect(pWindow->mAbsClipRect);
        ++muiNbHud3DActive;
        const GOGameObj* pObj = gpGameObjMgrPtr->FindObj(pView->muiObjHandle);
        if (pObj && pObj->mGameObjType == kGameObjectType_3dObj)
            *puiHud3DLightMask |= static_cast<const GO3dObj*>(pObj)->muiLightMask;
    }
    for (HUDWindow* pChild = pWindow->mpChild; pChild; pChild = pChild->mpNext)
        UpdateHuds(pChild, pHud3DRect, puiHud3DLightMask);
}

void HUDRootWindowImp::Render3DObjects(GRHudCamera& camera, u32& uiNbLayers, u32& uiCurLayer)
{
    if (mHUD3DObjs.IsEmpty())
        return;
    // The objects share one layer, however many there are, and an empty list takes none.
    ++uiNbLayers;
    for (HUD3DObj* pObj : mHUD3DObjs)
        Render3DObject(camera, pObj, uiNbLayers, uiCurLayer);
    ++uiCurLayer;
}

void HUDRootWindowImp::Render3DObject(GRHudCamera& camera, HUD3DObj* pObj, u32 uiNbLayers,
                                      u32 uiCurLayer)
{
    // Every bit of the mask must be set, not just one of them.
    if ((pObj->muiFlags & kHUD3DObjFlags_DrawnInHUD) != kHUD3DObjFlags_DrawnInHUD)
        return;
    GOGameObj* pRoot = gpGameObjMgrPtr->FindObj(pObj->mhRootGameObj);
    GOCamera* pCamera = nullptr;
    GOLight* lights[kMaxHUD3DObjLights];
    u32 uiLights = 0;
    u32 uiObjects = 0;
    HUDMgrBC::GetRenderObjects(pRoot, pCamera, lights, kMaxHUD3DObjLights, nullptr, 0, uiLights,
                               uiObjects);
    // The objects share this camera, so each one sets its own scene camera and lights just before
    // it is drawn.
    if (camera.mpGOCam != pCamera)
        camera.SetGOCamInternal(pCamera);
    camera.UpdateBaseCamera();
    GRLightsMgrBC::UpdateHUDCamera(camera, lights, uiLights);
    u32 uiLayer = uiCurLayer;
    pObj->SpecificRender(&camera, uiNbLayers, uiLayer);
}
