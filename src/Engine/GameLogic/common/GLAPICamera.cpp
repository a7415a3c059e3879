/*
 * Gives game logic control of cameras: clipping planes, field of view, projection, render slots
 * and screens, along with frustum tests and the mapping of world points to the screen. Getters
 * resolve one GOCamera and have a fallback for when there is none, while most setters visit the
 * cameras that match, some through the locked form of the loop. Projection mode and mirroring are
 * bits in muiCamFlags, which WorldToScreen reads back when it projects a point. A new view
 * rectangle or screen also raises kCamFlag_ViewChanged, provided the value really differs.
 */
#include "Engine/GameLogic/common/GLAPICamera.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"

#include <algorithm>
#include <cmath>

GL_DEFINE_API(APICamera);

namespace {

// Marks a missing camera in getters whose real answers are positive, such as the near distance,
// which SetNearClipping accepts only above 0.
constexpr float kNoCamera = -1.0f;
constexpr u32 kNoSlot = 0xFFFFFFFF;

// Changes just the bits in uiFlags and keeps the rest: with flags 0110 and uiFlags 0010, setting
// leaves 0110 and clearing leaves 0100.
void AssignFlags(GOCamera& cam, u32 uiFlags, bool bSet)
{
    cam.muiCamFlags = bSet ? cam.muiCamFlags | uiFlags : cam.muiCamFlags & ~uiFlags;
}

/// From view space to x and y from -1 to 1, and a depth from 0 at the near plane to 1 at the far.
BUVector3 Project(const GOCamera& cam, const BUVector3& v)
{
    // Linear depth between the planes: near 1, far 101 and z 51 give 50 / 100 = 0.5. The parallel
    // view uses it as it is.
    const float fDepth = (v.z - cam.mfNear) / (cam.mfFar - cam.mfNear);
    if (cam.muiCamFlags & kCamFlag_Parallel)
        return {2.0f * v.x / cam.mfParallelViewWidth, 2.0f * v.y / cam.mfParallelViewHeight,
                fDepth};

    // Half the height that the view covers at this depth, so mfFOV is the full vertical angle in
    // radians. At 90 degrees and z 10 it is 10, and a y of 5 lands at 0.5. The aspect ratio then
    // widens it for x.
    const float fHalfHeight = std::tan(0.5f * cam.mfFOV) * v.z;
    // Scaling by far / z bends the depth as a perspective depth buffer does, yet keeps 0 at the
    // near plane and 1 at the far. With near 1 and far 101, z 2 already gives 0.01 * 101 / 2 =
    // 0.505.
    return {v.x / (fHalfHeight * cam.GetAspectRatio()), v.y / fHalfHeight,
            fDepth * cam.mfFar / v.z};
}

/// A point behind the camera is reflected through the near plane, and gets a negative depth.
BUVector3 ProjectFromAnywhere(const GOCamera& cam, const BUVector3& v)
{
    constexpr float kNearTolerance = 0.01f;
    constexpr float kPushBack = 0.1f;
    if (v.z >= cam.mfNear + kNearTolerance)
        return Project(cam, v);

    // A point clearly behind the near plane is pushed a little further back, so that its mirror
    // image lies clearly in front. With near 1, z -3 becomes -3.1 and is mirrored to 2 + 3.1 =
    // 5.1. Within the tolerance band the point is mirrored without the push.
    const float fBehind = v.z < cam.mfNear - kNearTolerance ? v.z - kPushBack : v.z;
    const BUVector3 vMirror = Project(cam, {-v.x, -v.y, 2.0f * cam.mfNear - fBehind});
    return {vMirror.x, -vMirror.y, -vMirror.z};
}

} // namespace

void GLAPICamera::SetNearClipping(GameObjHandle hObj, GetObjParams* pParams, float fNear)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        // Zero and negative distances are ignored without notice, and the camera keeps its old
        // value.
        if (fNear > 0.0f)
            cam.mfNear = fNear;
    });
}

float GLAPICamera::GetNearClipping(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->mfNear : kNoCamera;
}

void GLAPICamera::SetFarClipping(GameObjHandle hObj, GetObjParams* pParams, float fFar)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        // The test uses the near plane of the moment, so the order of calls matters. To go from
        // 200 and 500 down to 1 and 100, set the near plane first, as a far plane of 100 is
        // refused while near is still 200.
        if (fFar > cam.mfNear)
            cam.mfFar = fFar;
    });
}

float GLAPICamera::GetFarClipping(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->mfFar : kNoCamera;
}

void GLAPICamera::SetFOVAngle(GameObjHandle hObj, GetObjParams* pParams, float fRadians)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) { cam.SetFOV(fRadians); });
}

float GLAPICamera::GetFOVAngle(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->mfFOV : kNoCamera;
}

float GLAPICamera::GetFOVDistanceMultiplier(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    // 1 is the neutral multiplier, so without a camera distances stay unscaled.
    return pCam ? pCam->GetFoVDistanceMultiplier() : 1.0f;
}

void GLAPICamera::SetAspectRatio(GameObjHandle hObj, GetObjParams* pParams, float fRatio)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) { cam.SetAspectRatio(fRatio); });
}

float GLAPICamera::GetAspectRatio(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->GetAspectRatio() : kNoCamera;
}

void GLAPICamera::SetViewRect(GameObjHandle hObj, GetObjParams* pParams, const BURect& rect)
{
    // A NaN fails both comparisons and is refused too. One bad number rejects the whole rectangle
    // before any camera is visited.
    const auto IsFraction = [](float f) { return f >= 0.0f && f <= 1.0f; };
    if (!IsFraction(rect.x) || !IsFraction(rect.y) || !IsFraction(rect.w) || !IsFraction(rect.h))
        return;
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [&](GOCamera& cam) {
        // std::exchange stores the new rectangle and returns the old one, so the comparison is old
        // against new. Setting the same rectangle again raises no change.
        if (std::exchange(cam.mViewRect, rect) != rect)
            cam.muiCamFlags |= kCamFlag_ViewChanged;
    });
}

void GLAPICamera::GetViewRect(GameObjHandle hObj, GetObjParams* pParams, BURect& rect)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    rect = pCam ? pCam->mViewRect : BURect(0.0f, 0.0f, 1.0f, 1.0f);
}

void GLAPICamera::SetMode(GameObjHandle hObj, GetObjParams* pParams, CamTypes_e eType)
{
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        // Both bits are assigned on each call, so nothing of the previous mode lingers. Going from
        // ZoomedParallel to ZoomedProjection clears the parallel bit and keeps the zoomed one; a
        // type named in neither test clears both.
        AssignFlags(cam, kCamFlag_Parallel,
                    eType == kCamType_Parallel || eType == kCamType_ZoomedParallel);
        AssignFlags(cam, kCamFlag_Zoomed,
                    eType == kCamType_ZoomedProjection || eType == kCamType_ZoomedParallel);
    });
}

void GLAPICamera::SetParallelViewArea(GameObjHandle hObj, GetObjParams* pParams, float fWidth,
                                      float fHeight)
{
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        // Project divides by both sizes when the camera is parallel, so neither may be zero there.
        cam.mfParallelViewWidth = fWidth;
        cam.mfParallelViewHeight = fHeight;
    });
}

void GLAPICamera::GetParallelViewArea(GameObjHandle hObj, GetObjParams* pParams, float& fWidth,
                                      float& fHeight)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    fWidth = pCam ? pCam->mfParallelViewWidth : 1.0f;
    fHeight = pCam ? pCam->mfParallelViewHeight : 1.0f;
}

void GLAPICamera::SetMirrorXMode(GameObjHandle hObj, GetObjParams* pParams, bool bEnable)
{
    GLAPIForEachLockedObj<GOCamera>(
        hObj, pParams, [=](GOCamera& cam) { AssignFlags(cam, kCamFlag_Mirrored, bEnable); });
}

bool GLAPICamera::GetMirrorXMode(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam && (pCam->muiCamFlags & kCamFlag_Mirrored);
}

void GLAPICamera::SetRenderCam(GameObjHandle hObj, GetObjParams* pParams, u32 uiSlot)
{
    GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    if (!pCam || uiSlot >= GRCameraMgr::kSlotCount)
        return;

    // A camera already queued for activation counts as on its way, so it is not asked for a second
    // time.
    if (!pCam->IsActiveInWorld() && !pCam->HasAllFlags(kGOFlag_ActivateQueued)) {
        // Direct activation is kept for the main thread with no worker involved. Elsewhere the
        // request is queued, and the camera may then take its slot below before it is active.
        if (GEEngineMgr::IsOnMainThreadAndNoWorker("Activate", false))
            pCam->Activate(kActivationFlag_ByLogic);
        else
            gpGameObjMgrPtr->PushObjActivateRequest(pCam, kActivateRequest_Activate);
    }
    gpCameraMgrPtr->SetRenderCam(pCam, uiSlot);
}

GameObjHandle GLAPICamera::GetRenderCam(u32 uiSlot)
{
    // The test guards the read of mpMainCams; a slot out of range is treated as a null camera.
    return GLAPIGetHandle(uiSlot < GRCameraMgr::kSlotCount ? gpCameraMgrPtr->mpMainCams[uiSlot]
                                                           : nullptr);
}

u32 GLAPICamera::SetRenderToTextureCamera(GameObjHandle hObj, GetObjParams* pParams,
                                          ResourceHandle hTexture, const BURect* pViewRect)
{
    GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? gpCameraMgrPtr->SetTextureCam(pCam, hTexture, pViewRect) : kNoSlot;
}

void GLAPICamera::SetClipCam(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hClipCam,
                             GetObjParams* pClipParams)
{
    // Resolved once and shared by all the cameras that match. If it resolves to nothing, the null
    // pointer takes the clip camera away from them.
    GOCamera* pClipCam = GLAPIResolveObj<GOCamera>(hClipCam, pClipParams);
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) { cam.mpClipCam = pClipCam; });
}

void GLAPICamera::SetRenderCamMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiMask)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) { cam.muiRenderCamMask = uiMask; });
}

u32 GLAPICamera::GetRenderCamMask(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->muiRenderCamMask : 0;
}

void GLAPICamera::RenderBestOccluders(GameObjHandle hObj, GetObjParams* pParams, bool bEnable)
{
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        AssignFlags(cam, kCamFlag_RenderBestOccluders, bEnable);
    });
}

void GLAPICamera::SetCamScreen(GameObjHandle hObj, GetObjParams* pParams, Screens_e eScreen)
{
    if (eScreen >= kScreen_Count)
        return;
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [=](GOCamera& cam) {
        // As with the view rectangle, the old value comes back from the exchange, so only a real
        // change of screen raises the flag.
        if (std::exchange(cam.muiScreen, eScreen) != eScreen)
            cam.muiCamFlags |= kCamFlag_ViewChanged;
    });
}

Screens_e GLAPICamera::GetCamScreen(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    return pCam ? pCam->muiScreen : kScreen_Main;
}

bool GLAPICamera::IsSphereInFrustum(GameObjHandle hObj, GetObjParams* pParams,
                                    const BUVector3& vCentre, float fRadius)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    const GRCamera* pRenderCam = pCam ? gpCameraMgrPtr->FindGRCamera(pCam) : nullptr;
    // The planes face outwards: a sphere is out once its centre lies more than a radius beyond one
    // of them. At distance 3 a radius of 2 is out, while 3 just touches and counts as in. Near a
    // corner a sphere can pass every plane and still miss the frustum. A camera without a GRCamera
    // gives false.
    return pRenderCam &&
           std::ranges::none_of(
               std::span(pRenderCam->mClippingPlanes, pRenderCam->muiClipPlaneCount),
               [&](const BUPlane& plane) { return plane.GetDist(vCentre) > fRadius; });
}

void GLAPICamera::WorldToScreen(GameObjHandle hObj, GetObjParams* pParams, const BUVector3& vPoint,
                                WorldToScreenFlags_e uiFlags, BUVector3& vOnScreen)
{
    GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    if (!pCam) {
        // The negative depth matches what a point behind the camera gets, so one test on z covers
        // both cases.
        vOnScreen = {0.0f, 0.0f, -1.0f};
        return;
    }

    // Held to the end of the function, because the matrix, the projection values and the flags are
    // all read below.
    const GLAPIObjLock lock(*pCam);
    BUVector3 v =
        ProjectFromAnywhere(*pCam, pCam->GetWorldMat().InvertedAffine().TransformPoint(vPoint));
    // Only x and y are clamped. The depth keeps its value, so its sign still tells whether the
    // point was behind the camera.
    if (!(uiFlags & kWorldToScreen_Unclamped))
        v = {BUClamp(v.x, -1.0f, 1.0f), BUClamp(v.y, -1.0f, 1.0f), v.z};
    if (pCam->muiCamFlags & kCamFlag_Mirrored)
        v.x = -v.x;
    // Maps -1 to 1 onto 0 to 1 and turns y over, so that 0 is the top: (0.5, 0.5) becomes (0.75,
    // 0.25).
    vOnScreen = {0.5f + 0.5f * v.x, 0.5f - 0.5f * v.y, v.z};
}
