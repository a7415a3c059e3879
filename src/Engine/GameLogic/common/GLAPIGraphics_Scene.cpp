// The entries that reach into the drawn scene.

#include "Engine/GameLogic/common/GLAPIGraphics.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightGrid.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/Collision/PSShape.h"

namespace {

constexpr u32 kNotFound = 0xFFFFFFFF;

// Goes in two steps: the environment handle leads to its package, and the index inside the handle
// then picks the environment within that package. Null if no package is found.
GRLightGrid* FindLightGrid(EnvironmentHandle hEnv, u32 uiGrid)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetLightGrid(EnvironmentHandleGetIdx(hEnv), uiGrid) : nullptr;
}

/// A unit vector across the ray, from the axis that the ray leans towards least.
BUVector3 Across(const BUVector3& vRay)
{
    // Works on sizes, so the sign of the ray does not matter; nor does its length, since that does
    // not change which component is smallest.
    const BUVector3 v = Abs(vRay);
    // A ray of (0, 0, 5) has x and y tied at 0: the strict x test fails and y is chosen. A ray of
    // (0, 3, 0) fails both tests and gets z. With a full tie, as in (1, 1, 1), z is chosen as
    // well.
    const u32 uiAxis = v.x < v.y && v.x < v.z ? 0 : v.y <= v.x && v.y < v.z ? 1 : 2;
    // The chosen axis cannot be parallel to the ray, so the projection has a length to normalize.
    // The ray itself must not be zero, which RayIntersectBeginCache checks before it calls.
    return Normalized(ProjectOnPlane(BUMatrix3::Identity()[uiAxis], Normalized(vRay)));
}

} // namespace

void GLAPIGraphics::AddDome(GameObjHandle hObj, GetObjParams* pParams, u32 uiPriority)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [=](GO3dObj& obj) {
        // A dome is recorded twice, in the manager's list and as a flag on the object. RemoveDome
        // undoes both, and the two must be kept in step.
        gpGraphicsMgrPtr->AddDome(obj.GetHandle(), uiPriority);
        obj.mui3dObjFlags |= k3dObjFlag_Dome;
    });
}

void GLAPIGraphics::RemoveDome(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj& obj) {
        gpGraphicsMgrPtr->RemoveDomeWithHandle(obj.GetHandle());
        obj.mui3dObjFlags &= ~k3dObjFlag_Dome;
    });
}

void GLAPIGraphics::SetEnvMapTexture(u32 uiType, ResourceHandle hTexture)
{
    gpGraphicsMgrPtr->SetEnvMapTexture(uiType, hTexture);
    // Comes after the change, so that the refresh already sees the new texture.
    gpGraphicsMgrPtr->RefreshActiveEnvMap();
}

void GLAPIGraphics::SetTimeOfDistanceFadeTransition(float fSeconds)
{
    // Kept as an inverse: half a second is stored as 2. Times close to zero would give a huge or
    // infinite rate, so they are ignored, as is NaN, and the earlier time stays in force.
    if (fSeconds > 0.0001f)
        gpGraphicsMgrPtr->mfInvFadeDistTransitionTime = 1.0f / fSeconds;
}

float GLAPIGraphics::GetTimeOfDistanceFadeTransition()
{
    return 1.0f / gpGraphicsMgrPtr->mfInvFadeDistTransitionTime;
}

u32 GLAPIGraphics::FindLightGridIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    // The index counts within the package's environment, so it is meaningful only together with
    // the same hEnv.
    return pPackage ? pPackage->FindLightGridIndexFromCRC(EnvironmentHandleGetIdx(hEnv), uiCRC)
                    : kNotFound;
}

void GLAPIGraphics::SetLightGridActive(EnvironmentHandle hEnv, u32 uiGrid, bool bActive)
{
    if (GRLightGrid* pGrid = FindLightGrid(hEnv, uiGrid))
        pGrid->SetActive(bActive);
}

bool GLAPIGraphics::IsLightGridActive(EnvironmentHandle hEnv, u32 uiGrid)
{
    const GRLightGrid* pGrid = FindLightGrid(hEnv, uiGrid);
    // A grid that cannot be found reads as inactive.
    return pGrid && pGrid->IsActive();
}

ClippableSphereHandle GLAPIGraphics::ClippableSphereRegister(const BUVector3& vCentre,
                                                             float fRadius)
{
    return gpClippingMgrPtr->RegisterSimpleSphere(vCentre, fRadius);
}

void GLAPIGraphics::ClippableSphereUnregister(ClippableSphereHandle hSphere)
{
    gpClippingMgrPtr->UnregisterSimpleSphere(hSphere);
}

void GLAPIGraphics::ClippableSphereSetSphere(ClippableSphereHandle hSphere,
                                             const BUVector3& vCentre, float fRadius)
{
    // A handle without a sphere is passed over silently; ClippableSphereIsValid is the way to find
    // out.
    if (GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere))
        pSphere->SetBoundingVolume({vCentre, fRadius});
}

bool GLAPIGraphics::ClippableSphereGetSphere(ClippableSphereHandle hSphere, BUVector3& vCentre,
                                             float& fRadius)
{
    const GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere);
    // On failure the centre and radius are left untouched, so the result must be looked at before
    // they are used.
    if (!pSphere)
        return false;
    vCentre = pSphere->GetBoundingVolume().mOrigin;
    fRadius = pSphere->GetBoundingVolume().mfRadius;
    return true;
}

void GLAPIGraphics::ClippableSphereSetRenderCamMask(ClippableSphereHandle hSphere, u32 uiMask)
{
    if (GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere))
        pSphere->SetRenderCamMask(uiMask);
}

u32 GLAPIGraphics::ClippableSphereGetRenderCamMask(ClippableSphereHandle hSphere)
{
    const GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere);
    // A missing sphere gives the same 0 as a sphere whose mask is empty.
    return pSphere ? pSphere->GetRenderCamMask() : 0;
}

bool GLAPIGraphics::ClippableSphereIsValid(ClippableSphereHandle hSphere)
{
    const GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere);
    // Finding the sphere is not enough: its clipping entry can be marked invalid while the handle
    // still resolves.
    return pSphere && !pSphere->GetClippingEntry()->uiInvalid;
}

bool GLAPIGraphics::ClippableSphereIsVisible(ClippableSphereHandle hSphere)
{
    const GRClippableSimpleSphere* pSphere = gpClippingMgrPtr->GetSimpleSphere(hSphere);
    // The flags are masked with the main camera's bits, so a sphere that is seen by some other
    // camera alone counts as not visible.
    return pSphere &&
           (pSphere->GetClippingEntry()->uiVisibleFlags & gpCameraMgrPtr->muiMainCamClipMask);
}

u32 GLAPIGraphics::MotionTrailGLCreate(ResourceHandle hDescription, float fWidth)
{
    // The number returned is what the other trail entries take to name the trail.
    return gpGraphicsMgrPtr->mMotionTrailMgr.CreateNewGLTrail(hDescription, fWidth);
}

void GLAPIGraphics::MotionTrailGLDestroy(u32 uiTrail)
{
    gpGraphicsMgrPtr->mMotionTrailMgr.DestroyGLTrail(uiTrail);
}

void GLAPIGraphics::MotionTrailGLAddNewPoint(u32 uiTrail, const BUVector3& vPosition)
{
    gpGraphicsMgrPtr->mMotionTrailMgr.AddGLPosition(uiTrail, vPosition);
}

void GLAPIGraphics::MotionTrailGLSetOpacity(u32 uiTrail, float fOpacity)
{
    gpGraphicsMgrPtr->mMotionTrailMgr.SetGLOpacity(uiTrail, fOpacity);
}

// Gathers the triangles near a ray once, so that RayIntersect can be called on them many times.
// The order is begin, any number of intersections, then RayIntersectEndCache to give the vertices
// back.
void GLAPIGraphics::RayIntersectBeginCache(const BUVector3& vOrigin, const BUVector3& vRay,
                                           float fRadius, GRRayIntersectionCache& cache)
{
    constexpr u32 kMaxTriangles = 2048;

    // Reset before the checks, so that an early return leaves an empty cache and not what the
    // caller's structure held before.
    cache = {};
    // A zero ray has no direction, and Across could not normalize it.
    if (!IsFinite(vOrigin) || !IsFinite(vRay) || Dot(vRay, vRay) == 0.0f)
        return;

    u32 uiVertexCount = 0;
    // The length of vRay is the reach of the search: it runs from the origin to vOrigin + vRay and
    // no further.
    gpGraphicsMgrPtr->ProjectInOctrees(vOrigin, vOrigin + vRay, Across(vRay), fRadius,
                                       uiVertexCount, cache.pVertices, kMaxTriangles,
                                       kMaterialFlag_TakesRays, true);
    cache.uiVertexCount = uiVertexCount;
    // Records the full capacity, 3 * 2048 = 6144 vertices, and not the number found, because
    // RayIntersectEndCache works out from it how many bytes to free.
    cache.uiBufferSize = 3 * kMaxTriangles;
}

void GLAPIGraphics::RayIntersectEndCache(const GRRayIntersectionCache& cache)
{
    // The work buffer belongs to the calling thread, so a cache must be ended on the thread that
    // began it. The size is turned from vertices into bytes here.
    MMWorkBuffer::ForThisThread().Free(cache.uiBufferSize * sizeof(GRVertex), cache.pVertices);
}

bool GLAPIGraphics::RayIntersect(const GRRayIntersectionCache& cache, const GRRayIntersectionIn& in,
                                 GRRayIntersectionOut& out)
{
    bool bHit = false;
    // A fraction of in.vRay, with 1 at its far end. It is carried from triangle to triangle, and a
    // hit at 0.25 on a ray of (0, 0, 10) lies 2.5 from the origin.
    float fNearest = 1.0f;
    // The drawn triangles are wound as they are drawn, which is not how the collision data is:
    // either face counts, and the normal is the one that faces the ray's origin.
    for (u32 i = 0; i + 3 <= cache.uiVertexCount; i += 3) {
        // Three vertices in a row make a triangle and none are shared. The loop's bound drops an
        // incomplete one at the end: of 7 vertices, two triangles are tested.
        const BUVector3& a = cache.pVertices[i].vPosition;
        const BUVector3& b = cache.pVertices[i + 1].vPosition;
        const BUVector3& c = cache.pVertices[i + 2].vPosition;
        // The line is tried against both windings first, which settles whether the triangle is met
        // at all. Only then does the segment test run, so fNearest is not offered to triangles
        // that the line misses.
        if ((PSShape::IntersectLineTriangle(in.vOrigin, in.vRay, c, b, a) ||
             PSShape::IntersectLineTriangle(in.vOrigin, in.vRay, a, b, c)) &&
            PSShape::IntersectLineSegmentTriangle(in.vOrigin, in.vRay, c, b, a, fNearest)) {
            // With a = (0, 0, 0), b = (1, 0, 0) and c = (0, 1, 0) this gives (0, 0, -1). For a ray
            // along (0, 0, -1) the dot product is 1, so the normal is flipped to (0, 0, 1), back
            // towards the origin of the ray.
            const BUVector3 vNormal = Normalized(Cross(c - b, c - a));
            out = {in.vOrigin + in.vRay * fNearest,
                   Dot(vNormal, in.vRay) > 0.0f ? -vNormal : vNormal};
            bHit = true;
        }
    }
    return bHit;
}
