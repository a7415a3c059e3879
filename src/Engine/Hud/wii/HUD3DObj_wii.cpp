// A HUD 3D object over the whole screen, from its hierarchy's own camera.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUD3DObj.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/wii/HUDDraw_wii.h"

namespace {

/// The passes and options with which the root draws itself: the opaque and transparent passes,
/// and bits that go to the renderer as they are (this one reads none of them).
constexpr auto kObjRenderFlags = GR3dObjRenderFlags_e(0x69);

} // namespace

void HUD3DObjImp::SpecificRender(GRHudCamera* pCamera, u32 uiNbLayers, u32& uiCurLayer)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    float saved[6];
    state.GetViewport(saved);
    float fNear = 0.0f;
    float fFar = 1.0f;
    HUDDraw::LayerDepth(uiNbLayers, uiCurLayer++, fNear, fFar);
    const BURect& screen = gpHUDMgrPtr->mScreenViewport[kScreen_Main];
    state.SetViewport(screen.x, screen.y, screen.w, screen.h, fNear, fFar);

    GOGameObj* pRoot = gpGameObjMgrPtr->FindObj(mhRootGameObj);
    if (!pRoot || !(pRoot->miGOFlags & kGOFlag_Active))
        return;

    state.SetCameraMatrix(pCamera, pCamera->mfFOV == 0.0f ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE);
    state.SetViewMatrix(pCamera->mViewMatrix.Inverted());
    pRoot->SetLocalTransform(BUMatrix::Identity(), false, true, false, true);
    if (pRoot->mGameObjType == kGameObjectType_3dObj) {
        state.SetZMode(true, GX_LEQUAL, true);
        state.SetCullMode(GX_CULL_BACK);
        static_cast<GO3dObj*>(pRoot)->Render(0, pCamera, 1.0f, kObjRenderFlags, 1.0f);
    }

    state.SetZMode(false, GX_LEQUAL, false);
    state.SetCullMode(GX_CULL_NONE);
    state.SetViewMatrix(BUMatrix::Identity());
    state.SetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
}
