/*
 * Lets game logic work on loaded environments: their activation, materials, material animations
 * and texts, occluders, and the instances that fade when they block the view. An environment
 * handle leads to a package and an index within it, and from there to the render octree that holds
 * the materials; small helpers walk this path and give null when a step fails. Entries then do
 * nothing or return a neutral value. The fade entry instead turns rays into clipping planes,
 * gathers the instances they touch and hands the list to the graphics manager.
 */
#include "Engine/GameLogic/common/GLAPIEnvironment.h"

#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZTextStyle.h"

GL_DEFINE_API(APIEnvironment);

namespace {

// Also the value compared with the result of FindMatAnimIndexFromCRC, so both have to mean the
// same.
constexpr u32 kNotFound = 0xFFFFFFFF;

/// Materials can be swapped only if they agree in these extended flags.
constexpr u32 kSwapEXFlags = 0x60;

using FadingInstances = BUInlineArray<GROctreeObjInstance*, 64>;

// Two things can fail: no package may belong to the handle, or the package may give no octree for
// the index. Callers see null in both cases.
GROctree* GetOctree(EnvironmentHandle hEnv)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetRenderOctree(EnvironmentHandleGetIdx(hEnv)) : nullptr;
}

GRMaterial* GetMaterial(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->GetMaterial(uiMaterial) : nullptr;
}

OctreeMaterialInfo* GetMaterialInfo(EnvironmentHandle hEnv, u32 uiMaterial)
{
    GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->GetMaterialInfo(uiMaterial) : nullptr;
}

// Points into the text info itself, so a write through it changes the material's colour directly.
// Null means no such material, a material without 3D text, or a colour number out of range.
BUVector4* GetAlternateColor(EnvironmentHandle hEnv, u32 uiMaterial, u32 uiColorID)
{
    const OctreeMaterialInfo* pInfo = GetMaterialInfo(hEnv, uiMaterial);
    if (!pInfo || !pInfo->pText3DInfo || uiColorID >= Text3DInfo::kAlternateColorCount)
        return nullptr;
    return &pInfo->pText3DInfo->AlternateColors[uiColorID];
}

/// At right angles to the ray, towards the axis that it follows least.
BUVector3 GetUpVector(const BUVector3& vRay)
{
    // The least followed axis is chosen because one nearly parallel to the ray would leave almost
    // nothing after the projection. For the ray (1, 2, 3) that is X; on a tie a later axis is
    // taken.
    const BUVector3 v = Abs(vRay);
    const BUVector3 vAxis = v.x < v.y && v.x < v.z ? kvAxisX : v.y < v.z ? kvAxisY : kvAxisZ;
    // Takes away the part of the axis that runs along the ray. For (1, 2, 3) this is X - (1, 2, 3)
    // / 14, or (13, -2, -3) / 14, whose dot product with the ray is 0. The ray must not have zero
    // length, as its square is the divisor.
    return Normalized(vAxis - vRay * (Dot(vAxis, vRay) / Dot(vRay, vRay)));
}

void CollectAlongRay(const FadinvEnvInstanceRaycastInput& ray, FadingInstances& instances)
{
    BUPlane planes[GRGraphicsMgr::kProjectionPlaneCount];
    BUMatrix clippingMat, invViewToProj;
    // The comparison has to come first: when both ends are equal, || stops before GetUpVector
    // would divide by zero. A ray for which no planes can be computed adds nothing.
    if (ray.mvStartPosition == ray.mvEndPosition ||
        !GRGraphicsMgr::ComputeClippingPlanesFromDecalInfo(
            ray.mvStartPosition, ray.mvEndPosition,
            GetUpVector(ray.mvEndPosition - ray.mvStartPosition), ray.mfRadius, planes, clippingMat,
            invViewToProj))
        return;

    // Scratch space for the clipping result; the pieces are used only while this buffer is in
    // scope.
    MMAutoWorkBuffer<GRClippableEnv*> pieces(GRGraphicsMgr::kRaycastBufferCount);
    for (GRClippableEnv* pPiece :
         gpClippingMgrPtr->ClipForRaycast(pieces.Span(), planes).instances) {
        // An unchecked cast: it relies on ClipForRaycast returning octree object instances and no
        // other kind of piece.
        auto* pInstance = static_cast<GROctreeObjInstance*>(pPiece);
        // The list is shared by all rays of a call, so an instance hit by several of them is
        // entered once. Once 64 are in, further ones are dropped.
        if (!instances.IsFull() && !instances.Contains(pInstance))
            instances.Append(pInstance);
    }
}

} // namespace

EnvironmentHandle GLAPIEnvironment::FindEnvironmentFromCRC(u32 uiCRC)
{
    EnvironmentHandle hEnv;
    // hEnv is read only if find succeeds, as it has no value of its own before that.
    return gpPackageMgrPtr->mEnvCRCHash.find(uiCRC, hEnv) ? hEnv : kEnvironmentHandleInvalid;
}

void GLAPIEnvironment::Activate(EnvironmentHandle hEnv, EnvironmentTypes_e uiTypes)
{
    if (PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv))
        pPackage->ActivateEnvironment(EnvironmentHandleGetIdx(hEnv), uiTypes);
}

void GLAPIEnvironment::SetRenderCamMask(EnvironmentHandle hEnv, u32 uiMask)
{
    if (PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv))
        pPackage->SetEnvRenderCamMask(EnvironmentHandleGetIdx(hEnv), uiMask);
}

u32 GLAPIEnvironment::GetRenderCamMask(EnvironmentHandle hEnv)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetEnvRenderCamMask(EnvironmentHandleGetIdx(hEnv)) : 0;
}

u32 GLAPIEnvironment::GetResources(EnvironmentHandle hEnv, ResourceHandle* pOut, u32 uiCapacity,
                                   u32* puiRemaining)
{
    const GROctree* pOctree = GetOctree(hEnv);
    // Without an octree neither pOut nor puiRemaining is written, so only the returned 0 can be
    // relied on.
    return pOctree ? pOctree->GetResources(pOut, uiCapacity, puiRemaining) : 0;
}

// Materials

u32 GLAPIEnvironment::MaterialGetCount(EnvironmentHandle hEnv)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->GetMaterialCount() : 0;
}

u32 GLAPIEnvironment::FindMaterialIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->FindMaterialIndexFromCRC(uiCRC) : kNotFound;
}

const char* GLAPIEnvironment::MaterialGetName(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GRMaterial* pMaterial = GetMaterial(hEnv, uiMaterial);
    return pMaterial ? pMaterial->GetName() : nullptr;
}

void GLAPIEnvironment::MaterialSetEnable(EnvironmentHandle hEnv, u32 uiMaterial, bool bEnable)
{
    if (OctreeMaterialInfo* pInfo = GetMaterialInfo(hEnv, uiMaterial))
        pInfo->SetEnabled(bEnable);
}

// Makes the source slot draw with the destination's material. It works one way: the destination
// keeps its own material.
void GLAPIEnvironment::MaterialSwap(EnvironmentHandle hEnv, u32 uiSource, u32 uiDestination)
{
    const GRMaterial* pSource = GetMaterial(hEnv, uiSource);
    GRMaterial* pDestination = GetMaterial(hEnv, uiDestination);
    // Both must be opaque or both not, and the XOR leaves the flags that differ. 0x20 against 0x60
    // leaves 0x40, which lies within the mask, so the swap is refused; 0x21 against 0x20 leaves
    // 0x01, which does not matter.
    if (!pSource || !pDestination || pSource->IsOpaque() != pDestination->IsOpaque() ||
        ((pSource->GetEXFlags() ^ pDestination->GetEXFlags()) & kSwapEXFlags))
        return;

    // Both materials exist by now, and the code counts on an info entry for each index.
    OctreeMaterialInfo& info = *GetMaterialInfo(hEnv, uiSource);
    info.pMaterial = pDestination;
    // Takes the address of the destination's pointer, not its value, so the source follows the
    // destination's animation result even when that pointer changes later. The destination's info
    // must therefore stay where it is in memory.
    info.ppMatAnimResult = &GetMaterialInfo(hEnv, uiDestination)->pSrcMatAnimResult;
}

void GLAPIEnvironment::MaterialSetAlphaWrite(EnvironmentHandle hEnv, u32 uiMaterial, bool bWrite)
{
    if (GRMaterial* pMaterial = GetMaterial(hEnv, uiMaterial)) {
        // Clears the bit first and sets it again on request, so the result does not depend on the
        // earlier state. The flag lies in the material itself, not in the octree's info entry.
        pMaterial->muiFlags &= ~kMaterialFlag_AlphaWrite;
        if (bWrite)
            pMaterial->muiFlags |= kMaterialFlag_AlphaWrite;
    }
}

// Their animations

u32 GLAPIEnvironment::MaterialAnimGetCount(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->MaterialAnimGetCount(uiMaterial) : 0;
}

MaterialAnimHandle GLAPIEnvironment::MaterialAnimGetHandle(EnvironmentHandle, u32 uiMaterial,
                                                           u32 uiAnim)
{
    // Packs the two numbers without looking at the environment, so a valid-looking handle does not
    // prove that the animation exists.
    return MakeMaterialAnimHandle(uiMaterial, uiAnim);
}

MaterialAnimHandle GLAPIEnvironment::FindMaterialAnimHandleFromCRC(EnvironmentHandle hEnv,
                                                                   u32 uiMaterial, u32 uiCRC)
{
    const GRMaterial* pMaterial = GetMaterial(hEnv, uiMaterial);
    const u32 uiAnim = pMaterial ? pMaterial->FindMatAnimIndexFromCRC(uiCRC) : kNotFound;
    // kNotFound must not be packed into a handle, or the caller would get one that looks usable.
    return uiAnim == kNotFound ? kMaterialAnimHandleInvalid
                               : MakeMaterialAnimHandle(uiMaterial, uiAnim);
}

// The material number is not needed, since the animation handle already carries it.
void GLAPIEnvironment::MaterialAnimPlay(EnvironmentHandle hEnv, u32, MaterialAnimHandle hAnim,
                                        MaterialAnimPlayFlags_e uiFlags, GameObjHandle hNotify,
                                        GetObjParams* pParams)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->MaterialAnimPlay(hAnim, uiFlags, hNotify, pParams);
}

void GLAPIEnvironment::MaterialAnimPause(EnvironmentHandle hEnv, u32 uiMaterial, bool bPause)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->MaterialAnimPause(uiMaterial, bPause);
}

void GLAPIEnvironment::MaterialAnimStop(EnvironmentHandle hEnv, u32 uiMaterial)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->MaterialAnimStop(uiMaterial);
}

float GLAPIEnvironment::MaterialAnimGetDuration(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->MaterialAnimGetDuration(uiMaterial) : 0.0f;
}

void GLAPIEnvironment::MaterialAnimSetTime(EnvironmentHandle hEnv, u32 uiMaterial, float fTime)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->MaterialAnimSetTime(uiMaterial, fTime);
}

void GLAPIEnvironment::MaterialAnimSetSpeedScale(EnvironmentHandle hEnv, u32 uiMaterial,
                                                 float fScale)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->MaterialAnimSetSpeedScale(uiMaterial, fScale);
}

float GLAPIEnvironment::MaterialAnimGetSpeedScale(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GROctree* pOctree = GetOctree(hEnv);
    return pOctree ? pOctree->MaterialAnimGetSpeedScale(uiMaterial) : 0.0f;
}

// Their texts

void GLAPIEnvironment::MaterialSetText(EnvironmentHandle hEnv, u32 uiMaterial, StringHandle hText,
                                       ...)
{
    va_list args;
    // va_start and va_end enclose the test, so they stay paired even when there is no octree.
    // SetText has to finish with args before it returns.
    va_start(args, hText);
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->SetText(uiMaterial, hText, args);
    va_end(args);
}

void GLAPIEnvironment::MaterialSetFormatedText(EnvironmentHandle hEnv, u32 uiMaterial,
                                               const char16_t* pText)
{
    if (GROctree* pOctree = GetOctree(hEnv))
        pOctree->SetFormatedText(uiMaterial, pText);
}

void GLAPIEnvironment::MaterialGetText(EnvironmentHandle hEnv, u32 uiMaterial, char16_t* pText,
                                       u32 uiCapacity)
{
    // Without an octree nothing is written, not even a terminator, so the caller should clear
    // pText first.
    if (const GROctree* pOctree = GetOctree(hEnv))
        pOctree->GetText(uiMaterial, pText, uiCapacity);
}

void GLAPIEnvironment::MaterialSetTextStyle(EnvironmentHandle hEnv, u32 uiMaterial,
                                            ResourceHandle hStyle)
{
    if (GRMaterial* pMaterial = GetMaterial(hEnv, uiMaterial))
        pMaterial->SetTextStyle(hStyle);
}

ResourceHandle GLAPIEnvironment::MaterialGetTextStyle(EnvironmentHandle hEnv, u32 uiMaterial)
{
    const GRMaterial* pMaterial = GetMaterial(hEnv, uiMaterial);
    const MaterialText3DInfo* pInfo = pMaterial ? pMaterial->GetTextInfo() : nullptr;
    // The invalid handle covers a missing material, one without text and a text without a style.
    return pInfo && pInfo->pStyle ? pInfo->pStyle->GetHandle() : kResourceHandleInvalid;
}

void GLAPIEnvironment::MaterialSetTextAlternateColor(EnvironmentHandle hEnv, u32 uiMaterial,
                                                     u32 uiColorID, const BUVector4& vColor)
{
    if (BUVector4* pColor = GetAlternateColor(hEnv, uiMaterial, uiColorID))
        *pColor = ColorFromRGBA(vColor.ToRGBA());
}

void GLAPIEnvironment::MaterialGetTextAlternateColor(EnvironmentHandle hEnv, u32 uiMaterial,
                                                     u32 uiColorID, BUVector4& vColor)
{
    if (const BUVector4* pColor = GetAlternateColor(hEnv, uiMaterial, uiColorID))
        vColor = ColorFromRGBA(pColor->ToRGBA());
}

// Occluders

u32 GLAPIEnvironment::FindOccluderIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    // The handle's index picks the environment within the package; the result is what
    // OccluderRegister and OccluderUnregister take as uiOccluder.
    return pPackage ? pPackage->FindOccluderIndexFromCRC(EnvironmentHandleGetIdx(hEnv), uiCRC)
                    : kNotFound;
}

void GLAPIEnvironment::OccluderRegister(EnvironmentHandle hEnv, u32 uiOccluder)
{
    if (PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv))
        pPackage->RegisterOccluder(EnvironmentHandleGetIdx(hEnv), uiOccluder);
}

void GLAPIEnvironment::OccluderUnregister(EnvironmentHandle hEnv, u32 uiOccluder)
{
    if (PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv))
        pPackage->UnregisterOccluder(EnvironmentHandleGetIdx(hEnv), uiOccluder);
}

void GLAPIEnvironment::OccluderSetMinThreshold(u32 uiCount)
{
    // Zero is ignored and the former threshold stays. The value belongs to GRClipCam as a whole,
    // not to one environment.
    if (uiCount != 0)
        GRClipCam::SetOccMinThreshold(uiCount);
}

u32 GLAPIEnvironment::OccluderGetMinThreshold()
{
    return GRClipCam::GetOccMinThreshold();
}

// Instances in the camera's way

void GLAPIEnvironment::EnvInstanceFadeAlongRaycast(u32 uiRayCount,
                                                   const FadinvEnvInstanceRaycastInput* pRays)
{
    FadingInstances instances;
    // Stops early once the list is full, so rays given first have priority. A null pRays counts as
    // no rays.
    for (u32 i = 0; pRays && i < uiRayCount && !instances.IsFull(); ++i)
        CollectAlongRay(pRays[i], instances);
    // Called even with a count of 0, so the graphics manager also hears of a call whose rays hit
    // nothing.
    gpGraphicsMgrPtr->InsertNewFadingInstances(instances.GetCount(), instances.data());
}

void GLAPIEnvironment::EnvInstanceSetFadeTime(float fSeconds)
{
    // One setting on the graphics manager, not one per instance or per call of
    // EnvInstanceFadeAlongRaycast.
    gpGraphicsMgrPtr->mfFadingTimeForEnvInstance = fSeconds;
}

void GLAPIEnvironment::EnvInstanceSetFadeOpacity(float fOpacity)
{
    gpGraphicsMgrPtr->mfFadingOpacityTarget = fOpacity;
}
