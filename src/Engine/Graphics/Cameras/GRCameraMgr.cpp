/*
 * Keeps render cameras in four shared slots, binds each to a game camera, and once a frame turns
 * them into a drawing order and the input of the visibility pass. New cameras come from AllocCam,
 * which sets the handle and slot that Bind and FreeCam rely on. FreeCam takes a camera out of its
 * slot at once but only queues it for deletion, so pointers left from the last sort stay good for
 * some frames. UpdateCameras deletes, updates, sorts and clips in that order, so a camera dropped
 * by its own update is in neither the new order nor the pass.
 */
#include "Engine/Graphics/Cameras/GRCameraMgr.h"

#include "BaseUtils/BUAssert.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRTextureCamera.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"

namespace {

constexpr int kNoSlot = -1;

// Ignores the corner: a view that only sits elsewhere on the screen still counts as the same.
bool HaveSameSize(const BURect& a, const BURect& b)
{
    return a.w == b.w && a.h == b.h;
}

// The planes keep their order of far, near, left, right, bottom, top, by which GRClipCam picks out
// the near plane and the sides.
void CopyToClipCam(const GRCamera& cam, GRClipCam& clipCam)
{
    clipCam.muiPlaneCount = cam.muiClipPlaneCount;
    for (u32 i = 0; i < cam.muiClipPlaneCount; ++i)
        clipCam.mPlanes[i] = cam.mClippingPlanes[i];
    clipCam.mRefPos = cam.mvRefPos;
    clipCam.mRefAt = cam.mViewMatrix.At();
    clipCam.mViewPos = cam.mViewMatrix.Trans();
    clipCam.mfFoVDistanceMultiplier = cam.GetFoVDistanceMultiplier();
    // The view matrix is the camera's world transform, so its inverse takes a world point into
    // view space before the projection applies.
    clipCam.mViewProj = cam.mViewMatrix.Inverted() * cam.mProjMatrix;
    // Cleared first because the flags last from frame to frame; a camera that went back to
    // perspective would otherwise still count as parallel.
    clipCam.muiFlags &= ~kClipCamFlag_Parallel;
    if (!cam.IsPerspective())
        clipCam.muiFlags |= kClipCamFlag_Parallel;
    clipCam.muiRenderCamMask = cam.muiRenderMask;
    clipCam.mf3dObjRenderThreshold = cam.mf3dObjRenderThreshold;
    clipCam.mfEnvInstanceRenderThreshold = cam.mfEnvInstanceRenderThreshold;
}

} // namespace

GRCamera* GRCameraFactory::CreateCamera(CameraTypes_e eType, u32 uiTexture, const BURect* pRect)
{
    switch (eType) {
    case kCameraType_Main: return new GRMainCamera;
    case kCameraType_Texture: return new GRTextureCamera(uiTexture, pRect);
    default: return nullptr;
    }
}

void GRCameraMgr::SetRenderCam(GOCamera* pCam, u32 uiSlot)
{
    if (uiSlot >= kSlotCount || mpMainCams[uiSlot] == pCam)
        return;
    // Moving a camera from slot 0 to slot 1 empties slot 0 here. A texture camera that shows it
    // goes as well, since the search takes every kind.
    RemoveRenderCam(pCam);

    // A cut between views of one size keeps the render camera, and with it its chosen occluders.
    GRCamera* pOld = mpCams[uiSlot];
    if (pCam && pOld && pOld->mCameraType == kCameraType_Main &&
        HaveSameSize(pOld->mpGOCam->mViewRect, pCam->mViewRect))
        return Bind(pOld, pCam);

    if (pOld)
        FreeCam(pOld->muiHandle);
    if (!pCam)
        return;
    GRCamera* pNew = AllocCam(uiSlot, kCameraType_Main, 0, nullptr);
    // The ready flag goes on last: UpdateCameras, the sort and Clip pass over a camera that lacks
    // it.
    Bind(pNew, pCam);
    pNew->Init(0);
    pNew->muiFlags |= kGRCameraFlag_Ready;
}

int GRCameraMgr::SetTextureCam(GOCamera* pCam, ResourceHandle hTexture, const BURect* pRect)
{
    if (!pCam)
        return kNoSlot;
    if (pRect && pCam->mViewRect != *pRect) {
        pCam->mViewRect = *pRect;
        pCam->muiCamFlags |= kCamFlag_ViewChanged;
    }

    const GRCamera* pExisting = FindGRCamera(pCam, kCameraType_Texture);
    if (hTexture != kResourceHandleInvalid)
        return pExisting ? pExisting->muiIdx : AddTextureCam(pCam, hTexture, pRect);
    if (pExisting)
        FreeCam(pExisting->muiHandle);
    return kNoSlot;
}

int GRCameraMgr::AddTextureCam(GOCamera* pCam, ResourceHandle hTexture, const BURect* pRect)
{
    // With slots 0 and 3 taken this ends at 2; with all four taken it runs down to -1, which is
    // kNoSlot.
    int iSlot = kSlotCount - 1;
    while (iSlot != kNoSlot && mpCams[iSlot])
        --iSlot;
    if (iSlot == kNoSlot)
        return kNoSlot;

    auto* pNew =
        static_cast<GRTextureCamera*>(AllocCam(iSlot, kCameraType_Texture, hTexture, pRect));
    // The constructor leaves no texture if the resource cannot be drawn into. Slot, handle and
    // clip camera are taken by then, so FreeCam has to give them back.
    if (!pNew->mpRZTexture) {
        FreeCam(pNew->muiHandle);
        return kNoSlot;
    }
    pNew->Init(0);
    Bind(pNew, pCam);
    return iSlot;
}

void GRCameraMgr::RemoveRenderCam(const GOCamera* pCam)
{
    // Each FreeCam empties the slot that was found, so the next search moves on and the loop ends.
    while (const GRCamera* pRenderCam = FindGRCamera(pCam))
        FreeCam(pRenderCam->muiHandle);
}

GRCamera* GRCameraMgr::FindGRCamera(const GOCamera* pCam, CameraTypes_e eMask) const
{
    for (GRCamera* pRenderCam : mpCams) {
        if (pRenderCam && pRenderCam->mpGOCam == pCam && (pRenderCam->mCameraType & eMask))
            return pRenderCam;
    }
    return nullptr;
}

int GRCameraMgr::GetRenderCamIdx(u32 uiHandle) const
{
    const GRCamera* pCam = mCamHandles.GetObj(uiHandle);
    return pCam ? static_cast<int>(pCam->muiLightingIdx) : kNoSlot;
}

// The kind must be main or texture, as the factory makes no others. Binding is left to the caller,
// and muiMainCamCount includes texture cameras.
GRCamera* GRCameraMgr::AllocCam(u32 uiSlot, CameraTypes_e eType, u32 uiTexture, const BURect* pRect)
{
    // The callers pick a slot that exists and free its last camera first.
    BUAssert(uiSlot < kSlotCount && !mpCams[uiSlot]);
    GRCamera* pCam = GRCameraFactory::CreateCamera(eType, uiTexture, pRect);
    pCam->muiHandle = mCamHandles.GetHandle(pCam);
    pCam->muiIdx = pCam->muiLightingIdx = uiSlot;

    pCam->muiClipCamHandle = gpClippingMgrPtr->AllocClipCam();
    // A render camera that got no clip camera still exists, but Clip skips it.
    if (GRClipCam* pClipCam = gpClippingMgrPtr->GetClipCam(pCam->muiClipCamHandle)) {
        pClipCam->mpCam = pCam;
        pClipCam->muiFlags = kClipCamFlag_Main;
    }
    ++muiMainCamCount;
    return mpCams[uiSlot] = pCam;
}

// Keeps mpMainCams in step with the render camera's own pointer. It needs muiIdx, so it can only
// follow AllocCam.
void GRCameraMgr::Bind(GRCamera* pRenderCam, GOCamera* pCam)
{
    pRenderCam->SetGOCamInternal(pCam);
    mpMainCams[pRenderCam->muiIdx] = pCam;
}

void GRCameraMgr::FreeCam(u32 uiHandle)
{
    GRCamera* pCam = mCamHandles.GetObj(uiHandle);
    if (!pCam)
        return;
    // The game camera is let go now, as it may be gone before the delayed deletion.
    Bind(pCam, nullptr);
    FreeChildrenCams(pCam);
    mCamHandles.FreeHandle(uiHandle);
    BUAssert(mpCams[pCam->muiIdx] == pCam && muiMainCamCount > 0);
    mpCams[pCam->muiIdx] = nullptr;
    --muiMainCamCount;

    gpClippingMgrPtr->FreeClipCam(pCam->muiClipCamHandle);
    mpCamerasToFree.Append(pCam);
}

void GRCameraMgr::FreeChildrenCams(const GRCameraBC* pParent)
{
    // mpNext is read after the child was freed, which works only because FreeCam queues the object
    // and leaves its links alone.
    for (const GRCameraBC* pChild = pParent->mpChild; pChild; pChild = pChild->mpNext)
        FreeCam(pChild->muiHandle);
}

void GRCameraMgr::FreeCameras(bool bForce)
{
    // Runs backwards so that removing an entry cannot make the loop skip one.
    for (u32 i = mpCamerasToFree.GetCount(); i-- > 0;) {
        GRCamera* pCam = mpCamerasToFree[i];
        // The delay is tested before it is lowered: starting from 5, a camera survives five
        // unforced calls and is deleted in the sixth.
        if (bForce || pCam->muiDeleteDelay-- == 0) {
            delete pCam;
            mpCamerasToFree.RemoveIndex(i);
        }
    }
}

void GRCameraMgr::UpdateCameras()
{
    FreeCameras(false);
    for (GRCamera* pCam : mpCams) {
        if (pCam && pCam->IsReady() && !pCam->Update())
            FreeCam(pCam->muiHandle);
    }
    SortCameras();
    Clip();
}

void GRCameraMgr::SortCameras()
{
    mpSortedCams[kScreen_Main].Clear();
    AddCameras(kScreen_Main, kCameraType_Texture);
    AddCameras(kScreen_Main, kCameraType_Main);
}

void GRCameraMgr::AddCameras(Screens_e eScreen, CameraTypes_e eMask)
{
    for (GRCamera* pCam : mpCams) {
        if (pCam && (pCam->mCameraType & eMask) && pCam->IsReady() && pCam->IsGOCamActive() &&
            pCam->mpGOCam->muiScreen == eScreen)
            AddAfterChildren(eScreen, pCam);
    }
}

// Goes depth first: a camera A with children B and C, and D below B, gives D, B, C, A. AddCameras
// tests only the camera at the top for readiness and screen; its children follow without those
// tests.
void GRCameraMgr::AddAfterChildren(Screens_e eScreen, GRCamera* pCam)
{
    for (GRCameraBC* pChild = pCam->GetChild(kCameraType_All); pChild;
         pChild = pChild->GetSibling(kCameraType_All))
        AddAfterChildren(eScreen, static_cast<GRCamera*>(pChild));
    mpSortedCams[eScreen].Append(pCam);
}

void GRCameraMgr::Clip()
{
    // Rebuilt from nothing on each pass, so the bits of a freed camera do not linger.
    muiMainCamClipMask = 0;
    for (const GRCamera* pCam : mpCams) {
        GRClipCam* pClipCam = pCam ? gpClippingMgrPtr->GetClipCam(pCam->muiClipCamHandle) : nullptr;
        if (!pClipCam || !pCam->IsReady())
            continue;
        CopyToClipCam(*pCam, *pClipCam);
        muiMainCamClipMask |= pCam->muiRenderMask;
    }
    gpClippingMgrPtr->Clip();
}
