// Where the imaginary light of each shadow stands, and the volumes that its shadow reaches.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRGraphicsMgrBase.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"
#include "Engine/Graphics/Shadows/GRLightShadowsMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds a margin around the caster: a radius of 2 becomes 2.3.
constexpr float kfShadowSphereScale = 1.15f;
constexpr float kfPseudoLightGap = 0.3f; ///< Between the shadow sphere and its light.
// Equals the factor by which ComputeViewAndProjMatrices widens L2; there it is written as a
// literal, so a change here does not carry over.
constexpr float kfL2CacheRatio = 2.0f;
constexpr u32 kNoShadowBone = 255;
constexpr float kfLightNear = 0.1f;

/// Up made square to the direction; failing that, the axis along which the direction least runs.
BUVector3 MakeUpOrthogonal(const BUVector3& vDir, BUVector3 vUp)
{
    // Removes the part of up that runs along the direction, which takes a direction of unit
    // length.
    vUp -= vDir * Dot(vDir, vUp);
    // A squared length of 0.0001 means under 0.01 is left: up was nearly parallel to the direction
    // and cannot be normalized reliably.
    if (Dot(vUp, vUp) < 0.0001f) {
        // On a tie z is kept before y and y before x. A direction of (0, -1, 0) with up (0, 1, 0),
        // the default of SetupShadowMatrices, thus gives (0, 0, 1).
        u32 uiAxis = 2;
        for (const u32 i : {1u, 0u}) {
            if (BUAbs(vDir[i]) < BUAbs(vDir[uiAxis]))
                uiAxis = i;
        }
        BUVector3 vAxis = kvZero;
        vAxis[uiAxis] = 1.0f;
        vUp = vAxis - vDir * (vDir[uiAxis] / Dot(vDir, vDir));
    }
    return Normalized(vUp);
}

/// Columns 0 and 1 of a projection turned into texture coordinates: u = x/2 + 1/2, v = 1/2 - y/2.
void ToTextureSpace(BUMatrix& mat)
{
    for (u32 uiRow = 0; uiRow < 4; ++uiRow) {
        mat[uiRow][0] *= 0.5f;
        mat[uiRow][1] *= -0.5f;
    }
    // The offsets go into the translation row alone, which is right only while w stays 1. The
    // matrix must therefore be orthographic; a perspective one would need them scaled by w.
    mat[3][0] += 0.5f;
    mat[3][1] += 0.5f;
}

// Maps -fHalfWidth..fHalfWidth to -1..1 and depths 0..fDepth to 0..1, with depth 0 at the origin
// of the view.
BUMatrix Orthographic(float fHalfWidth, float fDepth)
{
    BUMatrix proj = BUMatrix::Identity();
    proj[0][0] = proj[1][1] = 1.0f / fHalfWidth;
    proj[2][2] = 1.0f / fDepth;
    return proj;
}

bool HasBone(const GO3dObj& obj, u32 uiBone)
{
    return uiBone < kNoShadowBone && uiBone < obj.GetBoneFrames().size();
}

// Callers check HasBone first; the index is not tested here.
BUMatrix GetBoneWorld(const GO3dObj& obj, u32 uiBone)
{
    BUMatrix world;
    obj.GetBoneWorldMat(uiBone, world);
    return world;
}

/// The object's own hit of the ground is not wanted, so it is left out of the ray.
bool CastToGround(const GO3dObj& obj, const BUVector3& vOrigin, const BUVector3& vRay,
                  PSRayIntersectOut& out)
{
    const PSRayIntersectIn in = {.origin = vOrigin,
                                 .ray = vRay,
                                 .uiObjCollisionFlags = ~u64{0},
                                 .uiEnvCollideWithFlags = ~u64{0},
                                 .hExcludeObj = obj.GetHandle()};
    // Without a raycast manager the answer is the same as for a miss, and the caller then leaves
    // the hit unread.
    return gpRaycastMgrPtr &&
           gpRaycastMgrPtr->TestRayIntersection(in, out) != kRayIntersectResult_NoCollision;
}

} // namespace

// Picks the direction from the light, else from the bone, else straight down, then may correct it
// with a ray to the ground. The environment clip distance must not be 0, since the fade factor is
// divided by it.
void GR3dObjShadowsMgrBC::SetupShadowMatrices(GO3dObj& obj, GR3dObjShadowCasterInfos& caster,
                                              ShadowMatrixInfo& out)
{
    const GOShadowSourceParams& settings = obj.GetShadowSourceParams();
    const u32 uiFlags = settings.uiShadowFlags;
    GOLight* pLight = uiFlags & k3dObjShadowFlag_OrientLight ? FindOrientingLight(obj) : nullptr;
    const bool bBone = HasBone(obj, settings.ui3dObjShadowBone);

    BUSphere sphere;
    // A rendered shadow is sized from the object itself, a purely textured one from its settings.
    if (uiFlags & k3dObjShadowFlag_Rendered) {
        obj.ComputeShadowBSphere(sphere);
    } else {
        sphere.mfRadius = settings.f3dObjShadowSize;
        sphere.mOrigin = bBone && (uiFlags & k3dObjShadowFlag_BoneOffset)
                             ? GetBoneWorld(obj, settings.ui3dObjShadowBone).Trans()
                             : obj.GetBoundingVolume().mOrigin;
    }
    sphere.mfRadius *= kfShadowSphereScale;

    BUVector3 vDir{0.0f, -1.0f, 0.0f}, vUp{0.0f, 1.0f, 0.0f};
    float fLightFade = 1.0f;
    if (pLight) {
        const GOLight& light = *pLight;
        const BUVector3 vToObj = obj.GetWorldPos() - light.GetWorldPos();
        const float fDistance = Length(vToObj);
        const u32 uiType = light.muiLightFlags;
        // Fades linearly between the two attenuation distances: with 4 and 10, a light 7 away
        // gives 1 - 3/6 = 0.5. Testing the end first means the division is reached only where the
        // end exceeds the start. Both at 0 leave the fade at 1.
        if ((uiType & (kLightFlag_Point | kLightFlag_Spot)) &&
            (light.mfAttStart != 0.0f || light.mfAttEnd != 0.0f)) {
            if (fDistance >= light.mfAttEnd)
                fLightFade = 0.0f;
            else if (fDistance > light.mfAttStart)
                fLightFade =
                    1.0f - (fDistance - light.mfAttStart) / (light.mfAttEnd - light.mfAttStart);
        }
        if (uiType & (kLightFlag_Spot | kLightFlag_Directional)) {
            vUp = light.GetWorldMat().Up();
            vDir = light.GetWorldMat().At();
        } else {
            // An object exactly at the light's position has no direction from it, so the shadow
            // falls straight down.
            vDir = fDistance > 0.0f ? vToObj / fDistance : BUVector3{0.0f, -1.0f, 0.0f};
            vUp = MakeUpOrthogonal(vDir, light.GetWorldMat().Up());
        }
    } else if (bBone) {
        const BUMatrix bone = GetBoneWorld(obj, settings.ui3dObjShadowBone);
        vDir = -bone.Up();
        vUp = bone.At();
    }

    const bool bReorient =
        (uiFlags & k3dObjShadowFlag_OrientBone) && (uiFlags & k3dObjShadowFlag_OrientLight);
    // A directional light is left out, so its cache sphere stays at the object.
    const bool bDisplace = pLight && (pLight->muiLightFlags & (kLightFlag_Point | kLightFlag_Spot));
    out.displacedSphere = sphere;
    if (bReorient || bDisplace) {
        // Without a usable bone the test direction is the present one, and the blend below leaves
        // it unchanged.
        const BUVector3 vTest = bReorient && settings.ui3dObjShadowBone != kBoneIDNone && bBone
                                    ? -GetBoneWorld(obj, settings.ui3dObjShadowBone).Up()
                                    : vDir;
        const BUVector3 vRay = vTest * settings.f3dObjShadowEnvClipDistance;
        PSRayIntersectOut hit;
        if (CastToGround(obj, sphere.mOrigin, vRay, hit)) {
            if (bReorient) {
                // The farther the ground, the more the bone's direction replaces the light's. With
                // an intensity of 0.5 a hit 1.2 away gives the bone 0.6 and the light 0.4; from 2
                // on the bone decides alone.
                const float w =
                    BUSaturate(Length(vRay * hit.fK) * settings.f3dObjShadowReorientIntensity);
                // Opposite directions can cancel to zero in the blend; the unblended one is then
                // kept.
                vDir = NormalizedOr(vTest * w + vDir * (1.0f - w), vDir);
            }
            if (bDisplace)
                out.displacedSphere.mOrigin = hit.intersectionPoint;
        }
    }

    // Stored as a fraction of the clip distance: a fade from 6 with a clip at 8 gives 0.75.
    caster.mfEnvFadeFactor =
        settings.f3dObjShadowEnvFadeDistance / settings.f3dObjShadowEnvClipDistance;
    caster.mfEnvClipDist = settings.f3dObjShadowEnvClipDistance;
    const float fOpacity =
        settings.f3dObjShadowOpacity * fLightFade * (pLight ? pLight->mf3dObjShadowOpacity : 1.0f);
    std::ranges::fill(caster.mfShadowOpacity, fOpacity);

    // Stands back by the radius plus the gap, so the whole sphere lies in front: a radius of 2
    // puts the light 2.3 from the centre.
    out.vPseudoLightPos = sphere.mOrigin - vDir * (sphere.mfRadius + kfPseudoLightGap);
    out.vPseudoLightUp = vUp;
    out.objSphere = sphere;
    obj.GetObjShadow()->mvDirection = vDir;
}

// The order is fixed: the view needs the pseudo light, and the cache needs the matrices and planes
// just written to the caster. The cache is checked against the displaced sphere, while the view is
// built from the object's own. The object must already have a shadow cache.
void GR3dObjCachedShadowsMgrBC::SetupShadowMatrices(GO3dObj& obj, GR3dObjShadowCasterInfos& caster)
{
    ShadowMatrixInfo info;
    SetupShadowMatrices(obj, caster, info);
    ComputeViewAndProjMatrices(info.objSphere, info.vPseudoLightPos, info.vPseudoLightUp,
                               obj.GetShadowSourceParams().f3dObjShadowEnvClipDistance, caster);
    ProcessCache(*obj.GetObjShadow()->GetShadowCache(), info.displacedSphere, caster,
                 kfL2CacheRatio);
    obj.GetObjShadow()->UpdateBoundingVolume();
}

void GR3dObjCachedShadowsMgrBC::ComputeViewAndProjMatrices(const BUSphere& objSphere,
                                                           const BUVector3& vViewPos,
                                                           const BUVector3& vViewUp,
                                                           float fFarPlane,
                                                           GRProjShadowCasterInfos& caster)
{
    const float r = objSphere.mfRadius, F = fFarPlane;
    const BUVector3 vDir = NormalizedOr(objSphere.mOrigin - vViewPos, {0.0f, -1.0f, 0.0f});
    const BUVector3 vUp = MakeUpOrthogonal(vDir, vViewUp);
    // The rows are right, up, direction and position, so depth in this view grows along the
    // shadow's way.
    const BUMatrix frame(Cross(vUp, vDir), vUp, vDir, vViewPos);
    caster.mInvViewMat = frame.InvertedRigid();
    caster.mProjMat = Orthographic(r, F + r);
    caster.mProjMat[3][3] = 1.0f;
    caster.mInvViewToProjMat = caster.mInvViewMat * caster.mProjMat;
    // The negative near starts the receiving volume r in front of the light instead of at it. With
    // r = 2 and F = 10 it runs from depth 2 to 12, while the caster's centre lies at 2.3, so
    // surfaces well before the centre receive nothing.
    ComputeClippingPlanes(r, -r, F + r, frame, caster.mpPlanes);

    // The wide level reaches twice as far to each side, and its texture coordinates span all of
    // that: were they to span only the narrow width, a shadow moving within its cache's sphere
    // would find the triangles near its edge missing.
    BUMatrix l2Frame = frame;
    // Starting r farther back and ending at F + 3r, the wide volume spans depths -2 to 14 of the
    // narrow view for r = 2 and F = 10, a margin at both ends.
    l2Frame.Trans() = vViewPos - vDir * r;
    caster.mL2InvViewToProjMat = l2Frame.InvertedRigid() * Orthographic(2.0f * r, F + 3.0f * r);
    ToTextureSpace(caster.mL2InvViewToProjMat);
    ComputeClippingPlanes(2.0f * r, 0.0f, F + 3.0f * r, l2Frame, caster.mpL2Planes);
}

void GR3dObjCachedShadowsMgrBC::ComputeClippingPlanes(float fHalfWidth, float fNear, float fFar,
                                                      const BUMatrix& frame, BUPlane* pPlanes)
{
    GRGraphicsMgrBase::ComputeClippingPlanes(fHalfWidth, fNear, fFar, frame, pPlanes);
}

void GRLightShadowsMgrBC::SetupShadowMatrices(GOLight& light, GRLightShadowCasterInfos& caster,
                                              GROctree*)
{
    const float E = light.mfAttEnd;
    caster.mInvViewMat = light.GetWorldMat().InvertedAffine();
    caster.mProjMat = BUMatrix(BUMatrix3::Diagonal({0.0f, 0.0f, 0.0f}), kvZero);
    caster.mProjMat[3][3] = 0.0f;
    // The edge of the cone lands on -1 and 1, as mfFallOff is the angle from the axis to the edge.
    caster.mProjMat[0][0] = caster.mProjMat[1][1] = 1.0f / std::tan(light.mfFallOff);
    // Puts the depth into w, so the division by w makes the perspective; this is why the last
    // diagonal element is 0.
    caster.mProjMat[2][3] = 1.0f;
    // Together with the next line this sends kfLightNear to 0 and E to 1 after the division by w.
    // For E = 10 the terms are about 1.0101 and -0.101: depth 10 gives (10.101 - 0.101) / 10 = 1.
    // E must be greater than kfLightNear.
    caster.mProjMat[2][2] = E / (E - kfLightNear);
    caster.mProjMat[3][2] = -kfLightNear * E / (E - kfLightNear);
    caster.mInvViewToProjMat = caster.mInvViewMat * caster.mProjMat;
    caster.mInvViewToProjMat.ComputeClipPlanes(caster.mpPlanes);

    const BUSphere sphere = light.GetBoundingVolume();
    const float R = kL2Ratio * sphere.mfRadius;
    BUMatrix l2Frame = light.GetWorldMat();
    // The wide level is a box around the light's bounding sphere, not a cone. Backing off by R and
    // scaling depth by 0.5 / R centres it: a sphere of radius 5 gives R = 8 and a box 16 long on
    // each side.
    l2Frame.Trans() = sphere.mOrigin - l2Frame.At() * R;
    BUMatrix l2Proj = BUMatrix::Identity();
    l2Proj[0][0] = l2Proj[1][1] = 1.0f / R;
    l2Proj[2][2] = 0.5f / R;
    caster.mL2InvViewToProjMat = l2Frame.InvertedAffine() * l2Proj;
    // Must come before ToTextureSpace, because the planes are read from the matrix and need its
    // range of -1 to 1.
    caster.mL2InvViewToProjMat.ComputeClipPlanes(caster.mpL2Planes);
    ToTextureSpace(caster.mL2InvViewToProjMat);

    std::ranges::fill(caster.mfShadowOpacity, light.mfLightShadowOpacity);
    caster.mfEnvClipDist = E;
}

bool GRLightShadowsMgrBC::Is3dObjCastingShadow(const GO3dObj& obj,
                                               const GRLightShadowCasterInfos& caster)
{
    const BUSphere sphere = obj.GetBoundingVolume();
    // The planes face outward, so an object is dropped only when its sphere lies wholly beyond one
    // of them; a sphere that straddles a plane still casts.
    return std::ranges::none_of(caster.mpPlanes, [&](const BUPlane& plane) {
        return plane.GetDist(sphere.mOrigin) > sphere.mfRadius;
    });
}
