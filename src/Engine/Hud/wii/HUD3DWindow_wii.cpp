// A window's view of one object, in a depth layer of its own, clipped to the window.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Hud/wii/HUDDraw_wii.h"

namespace {

constexpr float kMinDrawnSize = 0.5f;
/// The passes and options with which a shown object draws itself: the opaque and transparent
/// passes, and bits that go to the renderer as they are (this one reads none of them).
constexpr auto kViewRenderFlags = GR3dObjRenderFlags_e(0x869);

} // namespace

void HUD3DWindowImp::SpecificRender(u32 uiNbLayers, u32& uiCurLayer)
{
    const HUDWindow& window = *mpHudWindow;
    const BURect& clip = window.mAbsClipRect;
    if (!window.IsVisible() || clip.w <= kMinDrawnSize || clip.h <= kMinDrawnSize)
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    float saved[6];
    state.GetViewport(saved);
    float fNear = 0.0f;
    float fFar = 1.0f;
    HUDDraw::LayerDepth(uiNbLayers, uiCurLayer++, fNear, fFar);
    state.SetViewport(clip.x, clip.y, clip.w, clip.h, fNear, fFar);

    const float fRatio = GetDisplayRatio(kScreen_Main);
    const BUMatrix projection = GetProjection(fRatio);
    BUVector3 vOffset = mObjPosition * 2.0f - BUVector3{1.0f, 1.0f, 1.0f};
    vOffset.x /= projection[0][0];
    vOffset.y /= projection[1][1];
    BUMatrix view;
    BUVector3 vEye;
    GenerateViewMat(view, vEye, projection, fRatio, mScale, window.mAbsPos, clip);
    view[3][0] += vOffset.x;
    view[3][1] += vOffset.y;

    GOGameObj* pObj = gpGameObjMgrPtr->FindObj(muiObjHandle);
    GRHudCamera& camera = *gpHUDMgrPtr->mpHUDCamera[kScreen_Main];
    camera.mProjMatrix = projection;
    camera.SetViewMatrix(view.Inverted(), true);
    const GXProjectionType eType = mfFOVAngle == 0.0f ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    state.SetCameraMatrix(&camera, eType);
    // The view's depth axis stays as it is for a parallel view too: loading a parallel projection
    // for the GPU already turns depth round, and turning it once more would show far faces over
    // near ones.
    state.SetViewMatrix(view);

    if (pObj && (pObj->miGOFlags & kGOFlag_Active)) {
        pObj->SetLocalTransform(BUMatrix::Identity(), false, true, false, true);
        if (pObj->mGameObjType == kGameObjectType_3dObj) {
            state.SetZMode(true, GX_LEQUAL, true);
            state.SetCullMode(GX_CULL_BACK);
            const float fOpacity = window.mVisibleColor[0].w;
            static_cast<GO3dObj*>(pObj)->Render(0, &camera, fOpacity, kViewRenderFlags, fOpacity);
        } else if (pObj->mGameObjType == kGameObjectType_Emitter) {
            GOEmitterImp::BeginRender(nullptr);
            static_cast<GOEmitter*>(pObj)->Render(&camera, 0.0f, false);
            GOEmitterImp::EndRender(nullptr);
        }
    }

    state.SetZMode(false, GX_LEQUAL, false);
    state.SetCullMode(GX_CULL_NONE);
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
}
