// The environment pass: decides for each visible piece whether, when and at what detail it is
// drawn.

#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <algorithm>

namespace {

// True only if the whole box lies on the far side of the reflection plane. A box that straddles
// the plane is kept, and a camera without such a plane rejects nothing.
bool IsBehindMirror(const GRCamera& camera, const BUBox& box)
{
    const BUPlane* pPlane = camera.mpReflectionClipPlane;
    return pPlane && (-*pPlane).IsCompletelyOutside(box);
}

/// The primitives are of one material, and the first decides whether they are transparent.
void RenderRun(GRCamera* pCam, std::span<GROctreePrim*> run, GRTransparencyList* pTransList,
               GRTransparencyList* pTransFirstList)
{
    const OctreeMaterialInfo& info = *run[0]->pMaterialInfo;
    if (!info.IsEnabled())
        return;
    if (!run[0]->IsTransparent()) {
        GROctree::RenderPrimMeshes(pCam, run.data(), static_cast<u32>(run.size()), true);
        return;
    }

    const bool bFirst = info.pMaterial->muiFlags & kMaterialFlag_RenderFirst;
    // Each primitive is listed on its own with the view depth of its box centre, so a run can be
    // sorted in among other transparent pieces.
    for (GROctreePrim* pPrim : run) {
        (bFirst ? pTransFirstList : pTransList)
            ->Add(
                {eTransType_OctreeEnv, pPrim, pCam->GetViewDepth(pPrim->bBox.mOrigin), 1.0f, 0, 0});
    }
}

void RenderPrims(GRCamera* pCam, GRTransparencyList* pTransList,
                 GRTransparencyList* pTransFirstList)
{
    const auto visible = gpClippingMgrPtr->GetVisibleEnvMeshes(pCam->muiClipCamHandle);
    MMAutoWorkBuffer<GROctreePrim*> prims(static_cast<u32>(visible.size()));
    for (u32 i = 0; i < prims.GetCount(); ++i)
        prims[i] = static_cast<GROctreePrim*>(visible[i]);

    for (GROctreePrim** ppFirst = prims.begin(); ppFirst != prims.end();) {
        GROctreePrim* pPrim = *ppFirst;
        // Starts one past the current primitive, so the loop moves on even when this one is
        // distorting or behind the mirror.
        GROctreePrim** ppEnd = ppFirst + 1;
        if (pPrim->pMaterialInfo->pMaterial->IsDistortion()) {
            pCam->AddToDistortionList(pPrim);
        } else if (!IsBehindMirror(*pCam, pPrim->bBox)) {
            // By record, not by material: environments that share one animate and hide it apart.
            while (ppEnd != prims.end() && (*ppEnd)->pMaterialInfo == pPrim->pMaterialInfo)
                ++ppEnd;
            // Only neighbours are joined: records in the order A A B A give the runs AA, B and A.
            // The fewest draws therefore need a list grouped by record.
            RenderRun(pCam, {ppFirst, ppEnd}, pTransList, pTransFirstList);
        }
        ppFirst = ppEnd;
    }
}

/// 0 if the distance culls it.
float GetOpacity(const GRCamera* pCam, GROctreeObjInstance& instance, float fSqrDistance)
{
    const GROctreeObj& obj = *instance.pObj;
    if (fSqrDistance > obj.fSqrFarCullDistance || fSqrDistance < obj.fSqrNearCullDistance)
        return 0.0f;
    // The near fade is linear in the squared distance. With a near cull of 100 and a near fade of
    // 400, an instance 15 units away gets (225 - 100) / 300, about 0.42. The divisor can't be 0
    // here, as the distance is at least the cull value and below the fade value.
    const float fOpacity = fSqrDistance < obj.fSqrNearFadeDistance
                               ? (fSqrDistance - obj.fSqrNearCullDistance) /
                                     (obj.fSqrNearFadeDistance - obj.fSqrNearCullDistance)
                               : instance.mFadeTransitionInfo.GetDistanceOpacity(
                                     pCam, fSqrDistance, obj.fSqrFarFadeDistance);
    return fOpacity * instance.mfCameraObstructionFadeFactor;
}

bool HasTransparentMesh(const GROctreeObjLOD& lod)
{
    return std::ranges::any_of(lod.pMeshes, [](const GROctreeObjMesh& mesh) {
        return mesh.IsTransparent() && mesh.pMaterialInfo->IsEnabled();
    });
}

void RenderLOD(GRCamera* pCam, std::span<GROctreeObjInstance*> instances, u32 uiLOD,
               GRTransparencyList* pTransList)
{
    // Draws the opaque meshes of the instances at full opacity and skips fading instances
    // altogether.
    GROctree::RenderObjLOD(kOctreeRender_Opaque, pCam, instances.data(),
                           static_cast<u32>(instances.size()), uiLOD);

    const bool bTransparent = HasTransparentMesh(instances[0]->pObj->pLODs[uiLOD]);
    for (GROctreeObjInstance* pInstance : instances) {
        // An instance at full opacity that has a transparent mesh is thus both drawn above and
        // listed here; a fading one is only listed.
        if (bTransparent || pInstance->fOpacityFactor < 1.0f) {
            pTransList->Add({eTransType_OctreeInstance, pInstance,
                             pCam->GetViewDepth(pInstance->aabb.mOrigin), pInstance->fOpacityFactor,
                             uiLOD, 0});
        }
    }
}

/// The instances are of one object.
void RenderGroup(GRCamera* pCam, std::span<GRClippableEnv*> group, GRTransparencyList* pTransList)
{
    const float fSqrScale = BUSqr(pCam->GetFoVDistanceMultiplier());
    const auto uiSize = static_cast<u32>(group.size());
    // One row per level of detail, each wide enough for the whole group. In a group of 10, the
    // third instance at level 1 goes to index 1 * 10 + 2 = 12.
    MMAutoWorkBuffer<GROctreeObjInstance*> lists(GROctreeObj::kMaxLODs * uiSize);
    u32 uiCounts[GROctreeObj::kMaxLODs] = {};

    for (GRClippableEnv* pPiece : group) {
        auto& instance = static_cast<GROctreeObjInstance&>(*pPiece);
        // The field of view scales the distance for culling, fading and detail alike. With a
        // multiplier of 0.5, an instance 40 units away has 1600 * 0.25 = 400 and is treated as if
        // it were 20 away.
        const float fSqrDistance =
            SqrDistance(pCam->mViewMatrix.Trans(), instance.aabb.mOrigin) * fSqrScale;
        const float fOpacity = GetOpacity(pCam, instance, fSqrDistance);
        // Written as a negation so that an opacity that is not a number is rejected too.
        if (!(fOpacity > 0.0f) || IsBehindMirror(*pCam, instance.aabb))
            continue;
        // The instance also goes on to the normal path, where IsInPass keeps its distorting meshes
        // out of the opaque pass.
        if (instance.uiFlags & kOctreeInstanceFlag_Distortion)
            pCam->AddToDistortionList(&instance);

        // Must be set before RenderLOD, which reads it here and in RenderObjLOD. It is stored in
        // the instance itself, so the next camera to draw the instance overwrites it.
        instance.fOpacityFactor = fOpacity;
        const u32 uiLOD = instance.pObj->SelectLOD(fSqrDistance);
        lists[uiLOD * uiSize + uiCounts[uiLOD]++] = &instance;
    }

    for (u32 uiLOD = 0; uiLOD < GROctreeObj::kMaxLODs; ++uiLOD) {
        if (uiCounts[uiLOD] > 0)
            RenderLOD(pCam, {&lists[uiLOD * uiSize], uiCounts[uiLOD]}, uiLOD, pTransList);
    }
}

void RenderInstances(GRCamera* pCam, GRTransparencyList* pTransList)
{
    const auto objectOf = [](const GRClippableEnv* pPiece) {
        return static_cast<const GROctreeObjInstance*>(pPiece)->pObj;
    };

    auto rest = gpClippingMgrPtr->GetVisibleEnvInstances(pCam->muiClipCamHandle);
    while (!rest.empty()) {
        size_t uiCount = 1;
        // As with the primitives, only neighbours of the same object form a group, and every group
        // has at least one instance.
        while (uiCount < rest.size() && objectOf(rest[uiCount]) == objectOf(rest[0]))
            ++uiCount;
        RenderGroup(pCam, rest.first(uiCount), pTransList);
        rest = rest.subspan(uiCount);
    }
}

} // namespace

void GROctreeImp::InitClippingData()
{
    for (GROctreePrim& prim : mpPrims)
        prim.SetBoundingVolume(prim.bBox);
    for (GROctreeObjInstance& instance : mpInstances)
        instance.SetBoundingVolume(instance.aabb);
}

void GROctreeImp::PrepareEnvMatAnims(MMBuffer* pFrameBuffer)
{
    for (ANMaterialAnim* pAnim : mMatAnimList) {
        ANMaterialAnimResult*& pResult = pAnim->mpOctreeMatInfo->pSrcMatAnimResult;
        // Cleared first, so that an animation without a result can't leave a pointer into the
        // memory of an earlier frame. The results are built in the frame buffer and are never
        // deleted here.
        pResult = nullptr;
        if (pAnim->HasResult()) {
            pResult = ::new (pFrameBuffer->Get(sizeof(ANMaterialAnimResult)))
                ANMaterialAnimResult(pAnim->GetAnimResult());
        }
    }
}

void GROctreeImp::Render(GRCamera* pCam, GRTransparencyList* pTransList,
                         GRTransparencyList* pTransFirstList)
{
    RenderPrims(pCam, pTransList, pTransFirstList);
    RenderInstances(pCam, pTransList);
}
