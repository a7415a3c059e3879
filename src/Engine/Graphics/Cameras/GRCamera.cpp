/*
 * Feeds render cameras from their game cameras and keeps the linked lists of what the distortion
 * pass is to draw. In a frame, GRMainCamera::Update takes over the game camera's state, SetupCam
 * loads it into the render state, and Render refreshes the lights for this camera before drawing
 * the world.
 */
#include "Engine/Graphics/Cameras/GRCamera.h"

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

namespace {

/// A link may be left over from another camera, so only the list itself tells what is on it.
template <class T>
void PushOnce(T*& pHead, T* pItem)
{
    for (const T* pListed = pHead; pListed; pListed = pListed->mpNextDistortionList) {
        if (pListed == pItem)
            return;
    }
    // The link is inside the item, so an item can be on one camera's list at a time.
    pItem->mpNextDistortionList = std::exchange(pHead, pItem);
}

} // namespace

void GRCamera::Init(u32)
{
    if (mpGOCam)
        mViewRect = mpGOCam->mScreenViewRect;
}

bool GRCamera::Update()
{
    if (mpGOCam && (mpGOCam->muiCamFlags & kCamFlag_ViewChanged)) {
        Init(0);
        // Cleared once the rectangle is copied, so that one change is taken over once.
        mpGOCam->muiCamFlags &= ~kCamFlag_ViewChanged;
    }
    return true;
}

void GRCamera::AddToDistortionList(GO3dObj* pObj)
{
    PushOnce(mpDistortion3dObjList, pObj);
}

void GRCamera::AddToDistortionList(GROctreePrim* pPrim)
{
    PushOnce(mpDistortionOctreePrimList, pPrim);
}

void GRCamera::AddToDistortionList(GROctreeObjInstance* pInstance)
{
    PushOnce(mpDistortionOctreeInstanceList, pInstance);
}

void GRCamera::AddToDistortionList(GOProcMesh* pMesh)
{
    PushOnce(mpDistortionProcMeshList, pMesh);
}

void GRCamera::ClearDistortionLists()
{
    mpDistortion3dObjList = nullptr;
    mpDistortionOctreePrimList = nullptr;
    mpDistortionOctreeInstanceList = nullptr;
    mpDistortionProcMeshList = nullptr;
}

GRMainCamera::GRMainCamera()
{
    mViewRect = gpGraphicsMgrPtr->mScreenViewport[kScreen_Main];
}

bool GRMainCamera::Update()
{
    // While the game camera is inactive, the last view is kept; returning true keeps this camera
    // from being released.
    if (UpdateBaseCamera())
        GRCamera::Update();
    return true;
}

void GRMainCamera::SetupCam()
{
    const auto [fX, fY, fWidth, fHeight] = mViewRect;
    gpRSMgrPtr->SetCameraMatrix(this, GetProjectionType());
    // mViewMatrix holds the camera's placement in the world, so its inverse takes world space to
    // view space.
    gpRSMgrPtr->SetViewMatrix(mViewMatrix.Inverted());
    gpRSMgrPtr->SetViewport(fX, fY, fWidth, fHeight, 0.0f, 1.0f);
    GXSetScissor(BUFloatToInt<u16>(fX), BUFloatToInt<u16>(fY), BUFloatToInt<u16>(fWidth),
                 BUFloatToInt<u16>(fHeight));
    gpGraphicsMgrPtr->mRenderPostEffects.Update(this);
}

void GRMainCamera::Render()
{
    gpLightsMgr->UpdateCameraAfterClipping(this);
    gpGraphicsMgrPtr->RenderCam(this, kGRPass_All);
}
