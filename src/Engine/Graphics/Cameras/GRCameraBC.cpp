#include "Engine/Graphics/Cameras/GRCameraBC.h"

#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"

#include <cmath>

namespace {

/// How far a row of the transform must move, summed over its components, to be taken over.
constexpr float kJitter = 0.0001f;

GRCameraBC* FindAmongSiblings(GRCameraBC* pCam, CameraTypes_e eMask)
{
    while (pCam && !(pCam->mCameraType & eMask))
        pCam = pCam->mpNext;
    return pCam;
}

} // namespace

void GRCameraBC::SetGOCamInternal(GOCamera* pGOCam)
{
    if (mpGOCam)
        mpGOCam->muiCamFlags &= ~kCamFlag_HasRenderCam;
    mpGOCam = pGOCam;
    if (mpGOCam)
        mpGOCam->muiCamFlags |= kCamFlag_HasRenderCam;
}

bool GRCameraBC::IsGOCamActive() const
{
    return mpGOCam && mpGOCam->IsActiveInWorld();
}

bool GRCameraBC::UpdateBaseCamera()
{
    if (!IsGOCamActive())
        return false;

    GOCamera& source = *mpGOCam;
    source.RenderUpdate();
    muiRenderMask = source.muiRenderCamMask;
    muiFlags &= ~kGRCameraFlag_Mirrored;
    if (source.muiCamFlags & kCamFlag_Mirrored)
        muiFlags |= kGRCameraFlag_Mirrored;

    const BUMatrix& world = source.mFrame.GetWorldMat();
    SetViewMatrix(world, false);
    mvRefPos = world.Trans();
    mfNear = source.mfNear;
    mfFar = source.mfFar;
    mfAspectRatio = source.GetAspectRatio();
    SetFOV(source.mfFOV);
    mViewRect = source.mScreenViewRect;

    const bool bParallel = source.muiCamFlags & kCamFlag_Parallel;
    mProjMatrix = bParallel ? BuildParallelProjection() : BuildPerspectiveProjection();
    if (source.muiCamFlags & kCamFlag_Zoomed)
        ApplyZoom(bParallel);

    if (bParallel) {
        // The planes lie half the screen rectangle's size in pixels from the axis: loose, and
        // harmless, for a view narrower than that in world units. A wider view would lose its
        // sides, so its own size is taken then.
        BURect clip = mViewRect;
        clip.w = BUMax(clip.w, source.mfParallelViewWidth);
        clip.h = BUMax(clip.h, source.mfParallelViewHeight);
        SetOrtho(clip, mfNear, mfFar);
    } else
        SetPerspective(mfFOV, mfAspectRatio, mfNear, mfFar);
    return true;
}

BUMatrix GRCameraBC::BuildParallelProjection() const
{
    return {{2.0f / mpGOCam->mfParallelViewWidth, 0.0f, 0.0f, 0.0f},
            {0.0f, 2.0f / mpGOCam->mfParallelViewHeight, 0.0f, 0.0f},
            {0.0f, 0.0f, 1.0f / (mfFar - mfNear), 0.0f},
            {0.0f, 0.0f, mfNear / (mfNear - mfFar), 1.0f}};
}

BUMatrix GRCameraBC::BuildPerspectiveProjection() const
{
    const float fCot = 1.0f / mfHalfFOVTan;
    const float fDepthScale = mfFar / (mfFar - mfNear);
    return {{fCot / mfAspectRatio, 0.0f, 0.0f, 0.0f},
            {0.0f, fCot, 0.0f, 0.0f},
            {0.0f, 0.0f, fDepthScale, 1.0f},
            {0.0f, 0.0f, -mfNear * fDepthScale, 0.0f}};
}

/// Makes the game camera's zoom rectangle fill the view.
void GRCameraBC::ApplyZoom(bool bParallel)
{
    // A perspective view is measured where it meets the near plane; a parallel one is as wide at
    // every depth, so it is measured at unit depth, where the projection gives its own size.
    const float fScaleDistance = bParallel ? 1.0f : mfNear;
    BURect rect;
    GRGraphicsMgrBase::GetScreenZoomRectFromProj(mpGOCam->mZoomRect, mProjMatrix, fScaleDistance,
                                                 rect);
    mProjMatrix.m[0][0] = 2.0f * fScaleDistance / rect.w;
    mProjMatrix.m[1][1] = 2.0f * fScaleDistance / rect.h;

    // A perspective view divides by depth, so its shift multiplies depth; a parallel one shifts
    // every depth alike.
    const u32 uiShiftRow = bParallel ? 3 : 2;
    mProjMatrix.m[uiShiftRow][0] = -(2.0f * rect.x + rect.w) / rect.w;
    mProjMatrix.m[uiShiftRow][1] = -(2.0f * rect.y + rect.h) / rect.h;
}

void GRCameraBC::SetViewMatrix(const BUMatrix& world, bool bForce)
{
    if (bForce) {
        mViewMatrix = world;
        return;
    }
    for (u32 uiRow = 0; uiRow < 4; ++uiRow) {
        const BUVector3 vChange = Abs(world.Axis(uiRow) - mViewMatrix.Axis(uiRow));
        if (vChange.x + vChange.y + vChange.z > kJitter)
            mViewMatrix.Axis(uiRow) = world.Axis(uiRow);
    }
}

void GRCameraBC::SetFOV(float fFOV)
{
    if (fFOV == mfFOV)
        return;
    mfFOV = fFOV;
    mfHalfFOVTan = std::tan(0.5f * fFOV);
}

void GRCameraBC::SetPerspective(float fFOV, float fAspectRatio, float fNear, float fFar)
{
    muiFlags |= kGRCameraFlag_Perspective;
    SetFOV(fFOV);
    mfAspectRatio = fAspectRatio;
    mfNear = fNear;
    mfFar = fFar;

    // The matrix gives good normals but poor distances, above all for the far plane.
    ComputeClipPlane(&mViewMatrix, &mProjMatrix, mClippingPlanes);
    muiClipPlaneCount = kClipPlane_Count;
    for (BUPlane& plane : std::span(mClippingPlanes, muiClipPlaneCount))
        plane = BUPlane::Through(mViewMatrix.Trans(), plane.mNormal);
    mClippingPlanes[kClipPlane_MinZ].mfDist += fNear;
    mClippingPlanes[kClipPlane_MaxZ].mfDist -= fFar;
}

void GRCameraBC::SetOrtho(BURect rect, float fNear, float fFar)
{
    muiFlags &= ~kGRCameraFlag_Perspective;
    mfNear = fNear;
    mfFar = fFar;

    const BUVector3 vMin = mViewMatrix.TransformPoint({-0.5f * rect.w, -0.5f * rect.h, fNear});
    const BUVector3 vMax = mViewMatrix.TransformPoint({0.5f * rect.w, 0.5f * rect.h, fFar});
    mClippingPlanes[kClipPlane_MaxZ] = BUPlane::Through(vMax, mViewMatrix.At());
    mClippingPlanes[kClipPlane_MinZ] = BUPlane::Through(vMin, -mViewMatrix.At());
    mClippingPlanes[kClipPlane_MinX] = BUPlane::Through(vMin, -mViewMatrix.Right());
    mClippingPlanes[kClipPlane_MaxX] = BUPlane::Through(vMax, mViewMatrix.Right());
    mClippingPlanes[kClipPlane_MinY] = BUPlane::Through(vMin, -mViewMatrix.Up());
    mClippingPlanes[kClipPlane_MaxY] = BUPlane::Through(vMax, mViewMatrix.Up());
    muiClipPlaneCount = kClipPlane_Count;
}

void GRCameraBC::ComputeClipPlane(const BUMatrix* pView, const BUMatrix* pProj, BUPlane* pPlanes)
{
    (pView->Inverted() * *pProj).ComputeClipPlanes(pPlanes);
}

float GRCameraBC::GetFoVDistanceMultiplier() const
{
    return mfHalfFOVTan * gpGraphicsMgrPtr->mfFOVMultiplierReference;
}

GRCameraBC* GRCameraBC::GetChild(CameraTypes_e eMask) const
{
    return FindAmongSiblings(mpChild, eMask);
}

GRCameraBC* GRCameraBC::GetSibling(CameraTypes_e eMask) const
{
    return FindAmongSiblings(mpNext, eMask);
}
