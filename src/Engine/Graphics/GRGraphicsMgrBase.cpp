/*
 * Keeps the state that frames share: haloed objects, the active cube maps by type, environment
 * texts, and instances that fade out of the camera's way. A later offer to SetActiveEnvMap
 * replaces an earlier one of its type, so RefreshActiveEnvMap rebuilds the table in order of age.
 * Fades take two steps: InsertNewFadingInstances sets the targets, and UpdateFadingEnvInstances
 * moves the opacities and drops finished entries. The lists hold plain pointers, so an object must
 * be taken out before it is destroyed.
 */
#include "Engine/Graphics/GRGraphicsMgrBase.h"

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRDynamicTexture.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Assert.h"

namespace {

constexpr float kFullyOpaque = 0.999999f;

bool IsHaloVisible(const GO3dObj& obj, const GRCamera& cam)
{
    const auto* pEntry = obj.GetClippingEntry();
    if (!pEntry || !obj.IsActiveInWorld())
        return false;
    const float fDistance = Distance(cam.GetRefPos(), pEntry->boundingVolume.mOrigin);
    // A clip distance of 0 is none, as for the object's own drawing.
    if (obj.mfClipDistance > 0.0f &&
        fDistance * cam.GetFoVDistanceMultiplier() > obj.mfClipDistance)
        return false;

    // The occluded bits count only if the halo may shine through. Visible 01, occluded 10 and a
    // camera mask of 10 give a halo; with the flag set, 01 & 10 is 0 and there is none.
    const bool bThroughOccluders = !(obj.mui3dObjFlags & k3dObjFlag_HaloHiddenByOccluders);
    const u32 uiSeenBy = pEntry->uiVisibleFlags | (bThroughOccluders ? pEntry->uiOccludedFlags : 0);
    return uiSeenBy & cam.muiRenderMask;
}

} // namespace

// What still waits for its deletion is left to the heaps: the resources that it used are gone.
GRGraphicsMgrBase::~GRGraphicsMgrBase()
{
    GRMaterial::StaticRelease();
    for (GRCubeMapInfos* pInfos : mEnvMapInfosHash)
        delete pInfos;
    // Unused slots are null, which delete ignores.
    for (GRDynamicTexture* pTexture : mppDynamicTextures)
        delete pTexture;
}

void GRGraphicsMgrBase::AddHaloedObj(GO3dObj* pObj)
{
    // The flag stands for membership of the array. It prevents a second entry and spares a search,
    // so the two must change together.
    if (pObj->mui3dObjFlags & k3dObjFlag_Haloed)
        return;
    pObj->mui3dObjFlags |= k3dObjFlag_Haloed;
    mHaloedObjArray.Append(pObj);
}

void GRGraphicsMgrBase::RemoveHaloedObj(GO3dObj* pObj)
{
    if (!(pObj->mui3dObjFlags & k3dObjFlag_Haloed))
        return;
    pObj->mui3dObjFlags &= ~k3dObjFlag_Haloed;
    mHaloedObjArray.Remove(pObj);
}

u32 GRGraphicsMgrBase::GetVisibleHaloedObjs(GO3dObj** ppOutBuf, const GRCamera* pCam) const
{
    u32 uiCount = 0;
    for (GO3dObj* pObj : mHaloedObjArray) {
        if (IsHaloVisible(*pObj, *pCam))
            ppOutBuf[uiCount++] = pObj;
    }
    return uiCount;
}

void GRGraphicsMgrBase::SetActiveEnvMap(u32 uiNbEnvMap, const GRCubeMapInfos* pInfos)
{
    for (const GRCubeMapInfos& offered : std::span(pInfos, uiNbEnvMap)) {
        GRCubeMapInfos* pActive = mEnvMapInfosHash.Get(offered.muiTypeID);
        if (!pActive) {
            pActive = new GRCubeMapInfos;
            pActive->muiTypeID = offered.muiTypeID;
            pActive->muiFlags = offered.muiFlags & GRCubeMapInfos::kFlag_SetByLogic;
            mEnvMapInfosHash.Insert(pActive);
        }
        // The new reference is taken before the old one is released: if both are the same texture,
        // the release could otherwise drop its last reference.
        if (offered.mpTexture)
            offered.mpTexture->Get();
        RZSafeRelease(pActive->mpTexture);
        pActive->mpTexture = offered.mpTexture;
    }
}

void GRGraphicsMgrBase::SetEnvMapTexture(u32 uiTypeID, ResourceHandle hTexture)
{
    GRCubeMapInfos infos;
    infos.muiTypeID = static_cast<u16>(uiTypeID);
    infos.muiFlags = GRCubeMapInfos::kFlag_SetByLogic;
    infos.mpTexture = RZFromHandle<RZTexture>(hTexture);
    // Null is passed on only for the invalid handle, which clears the type. Any other handle that
    // yields no texture leaves the active one in place.
    if (infos.mpTexture || hTexture == kResourceHandleInvalid)
        SetActiveEnvMap(1, &infos);
}

void GRGraphicsMgrBase::ClearActiveEnvMap(bool bClearGLOverride)
{
    for (GRCubeMapInfos* pActive : mEnvMapInfosHash) {
        if ((pActive->muiFlags & GRCubeMapInfos::kFlag_SetByLogic) && !bClearGLOverride)
            continue;
        mEnvMapInfosHash.Remove(pActive);
        RZSafeRelease(pActive->mpTexture);
        delete pActive;
    }
}

void GRGraphicsMgrBase::RefreshActiveEnvMap()
{
    MMAutoWorkBuffer<GROctree*> oldestFirst(muiOctreeCount);
    // The list runs newest first, so the array is filled from its end: C, B, A becomes A, B, C,
    // and C's offers win. The count must match the list here, which is why Unregister lowers it
    // before it calls.
    u32 uiPlace = muiOctreeCount;
    for (GROctree* pOctree : mpOctree)
        oldestFirst[--uiPlace] = pOctree;
    BUAssert(uiPlace == 0); // The count is that of the list.

    ClearActiveEnvMap(false);
    for (GROctree* pOctree : oldestFirst)
        pOctree->ApplyEnvMap();
}

void GRGraphicsMgrBase::AddEnvText3DInfo(Text3DInfo* pInfo)
{
    mMatText3DInfoList.PushBack(pInfo);
}

void GRGraphicsMgrBase::RemoveEnvText3DInfo(Text3DInfo* pInfo)
{
    mMatText3DInfoList.Remove(pInfo);
}

void GRGraphicsMgrBase::UpdateActiveLanguage()
{
    for (Text3DInfo* pInfo : mMatText3DInfoList) {
        if (pInfo->bInitialString && pInfo->uiStringID != kStringHandleInvalid)
            HUDTxtMgr::SetTextInfo(pInfo, pInfo->uiStringID, false);
    }
}

void GRGraphicsMgrBase::InsertNewFadingInstances(u32 uiInstanceCount,
                                                 GROctreeObjInstance* const* ppInstances)
{
    // All targets go back to opaque first, then those of the given instances are set to 0. An
    // entry that exists already keeps its current opacity, so a fade that reverses does not jump.
    for (FadingEnvInstance* pFading : mpFadingEnvInstances)
        pFading->mfOpacityTarget = 1.0f;

    for (GROctreeObjInstance* pInstance : std::span(ppInstances, uiInstanceCount)) {
        FadingEnvInstance* pFading = mpFadingEnvInstances.GetHead();
        while (pFading && pFading->mpInstance != pInstance)
            pFading = pFading->GetNext();
        if (pFading)
            pFading->mfOpacityTarget = 0.0f;
        else
            mpFadingEnvInstances.PushFront(new FadingEnvInstance(pInstance));
    }
}

void GRGraphicsMgrBase::UpdateFadingEnvInstances(float fDeltaT)
{
    const float fStep = fDeltaT / mfFadingTimeForEnvInstance;
    for (FadingEnvInstance* pFading : mpFadingEnvInstances) {
        float& fOpacity = pFading->mfCurrentOpacity;
        if (fOpacity != pFading->mfOpacityTarget)
            fOpacity += fOpacity > pFading->mfOpacityTarget ? -fStep : fStep;
        // A target of 0 is not reached, as the clamp stops at mfFadingOpacityTarget. With the
        // default settings and 0.05 s per update the step is 0.1, so 1.0 falls to 0.2 in about
        // eight updates and stays there.
        fOpacity = BUClamp(fOpacity, mfFadingOpacityTarget, 1.0f);

        pFading->mpInstance->mfCameraObstructionFadeFactor = fOpacity;
        if (fOpacity >= kFullyOpaque)
            EndFade(pFading);
    }
}

void GRGraphicsMgrBase::ForgetFadingInstancesOf(const GROctree* pOctree)
{
    for (FadingEnvInstance* pFading : mpFadingEnvInstances) {
        if (pFading->mpInstance->mpOwnerEnv == pOctree)
            EndFade(pFading);
    }
}

void GRGraphicsMgrBase::EndFade(FadingEnvInstance* pFading)
{
    // Without this the instance would stay see-through after its entry has gone. It must still
    // exist here, and pFading is no longer valid for the caller.
    pFading->mpInstance->mfCameraObstructionFadeFactor = 1.0f;
    mpFadingEnvInstances.Remove(pFading);
    delete pFading;
}

void GRGraphicsMgrBase::SetClearColor(Screens_e eScreen, const CMRGBA* pColor)
{
    // Alpha is dropped: 0x12, 0x34, 0x56 gives 0x123456. Null gives black.
    muiClearColor[eScreen] = pColor ? pColor->r << 16 | pColor->g << 8 | pColor->b : 0;
}

void GRGraphicsMgrBase::GetScreenZoomRectFromProj(const BURect& zoom, const BUMatrix& proj,
                                                  float fDepth, BURect& out)
{
    // Half the picture's size at that depth, for a projection centred on the view axis. Depth 10
    // with scales 1 and 2 gives 20 by 10, where a zoom of {0.5, 0.5, 0.25, 0.25} becomes {0, 0, 5,
    // 2.5}.
    const float fRight = fDepth / proj.m[0][0];
    const float fTop = fDepth / proj.m[1][1];
    const float fWidth = 2.0f * fRight;
    const float fHeight = 2.0f * fTop;
    out = {zoom.x * fWidth - fRight, zoom.y * fHeight - fTop, zoom.w * fWidth, zoom.h * fHeight};
}
