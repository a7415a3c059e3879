// The passes of 3D objects and emitters: what is drawn at once, later, or from a sorted list.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"

#include <algorithm>

/// The opaque part of one object's draw.
struct RenderObjListNode {
    // The distance fade alone; the object's own opacity is not in it.
    float fOpacity;
    float fOutlineOpacity;
    GO3dObj* pObj;
    // Kept by value, so a deferred node still has its matrix after the loop that made it.
    BUMatrix worldMat;
    u32 uiLOD;
};

namespace {

bool IsClipped(float fDistance, float fClipDistance)
{
    // A clip distance of zero or less switches clipping off.
    return fClipDistance > 0.0f && fDistance > fClipDistance;
}

// The tests run from left to right and stop at the first that fails, so the geometry is looked at
// only once the object is known to have a LOD and not to be dirty.
bool IsShown(const GO3dObj& obj, const GRCamera& cam, float fDistance)
{
    return (obj.GetRenderCamMask() & cam.muiRenderMask) && obj.GetOpacity() != 0.0f &&
           !obj.HasAnyFlag(kGOFlag_ShownByHUD) &&
           !(obj.mui3dObjFlags & (k3dObjFlag_NotRendered | k3dObjFlag_Dome)) &&
           !IsClipped(fDistance, obj.mfClipDistance) &&
           obj.CanRender(kGRObjRender_Opaque | kGRObjRender_Transparent) && obj.GetNbLODs(0) > 0 &&
           !obj.IsGeomDirty(0) && obj.GetGeometry()->IsResLoadedQuick();
}

float ComputeOutlineOpacity(const GO3dObj& obj, const GRCamera& cam)
{
    const BUSphere bounds = obj.GetBoundingVolume();
    // Measured to the sphere's surface; from inside the sphere it is negative and the next line
    // takes it as zero.
    const float fToSurface = Length(cam.GetRefPos() - bounds.mOrigin) - bounds.mfRadius;
    const float fDistance = BUMax(0.0f, fToSurface) * cam.GetFoVDistanceMultiplier();

    const GOComponentArray& components = obj.m3dObjComponents;
    // Without these components both limits are the largest float, so the outline stays whole at
    // any ordinary distance.
    const float fStart = components.GetComponentValue(k3dObjComponent_OutlineFadeStart, kfFloatMax);
    const float fEnd = components.GetComponentValue(k3dObjComponent_OutlineFadeEnd, kfFloatMax);
    if (fDistance >= fEnd)
        return 0.0f;
    // With a start of 10 and an end of 20, a distance of 12.5 gives 0.75. Should the start not lie
    // before the end, one of the two tests returns first, so the divisor is never zero.
    return fDistance <= fStart ? 1.0f : 1.0f - (fDistance - fStart) / (fEnd - fStart);
}

float ComputeDistanceOpacity(GO3dObj& obj, const GRCamera& cam, float fDistance)
{
    if (!obj.m3dObjComponents.HasComponent(k3dObjComponent_FadeDistance))
        return 1.0f;
    const auto fLimit = obj.m3dObjComponents.GetComponentValue<float>(k3dObjComponent_FadeDistance);
    return obj.ComputeDistanceOpacity(gpCameraMgrPtr->GetRenderCamIdx(cam.muiHandle),
                                      fDistance <= fLimit);
}

// One such material is enough to send the whole object to the first list.
bool IsSortedFirst(const RZGeometry& geometry)
{
    return std::ranges::any_of(geometry.GetMaterials(), [](const GRMaterial* pMaterial) {
        return pMaterial->muiFlags & kMaterialFlag_RenderFirst;
    });
}

void RenderGeometry(GRCamera* pCam, const RenderObjListNode& node)
{
    node.pObj->RenderLOD({.pCam = pCam,
                          .uiLOD = node.uiLOD,
                          .uiRenderFlags = kGRObjRender_Opaque,
                          .fOpacity = node.fOpacity,
                          .fOutlineOpacity = node.fOutlineOpacity,
                          .pWorldMat = &node.worldMat});
}

// Drops the item silently when the list is full.
template <class List, class Item>
void AppendIfRoom(List& list, Item* pItem)
{
    if (!list.IsFull())
        list.Append(pItem);
}

} // namespace

// Reserves a node for each visible object, the most that RenderObject can defer, which is why it
// appends without a bounds check. Must come before RenderObjects for the same camera and be
// matched by RenderObjectsEnd.
void GRGraphicsMgrImp::RenderObjectsBegin(GRCamera* pCam)
{
    const size_t uiCount =
        mClipMgr.GetVisibleClippableObjs(GRClipObjType_3dObj, pCam->muiClipCamHandle).size();
    if (uiCount == 0)
        return;
    muiDeferredRenderObjListSize = uiCount * sizeof(RenderObjListNode);
    mpDeferredRenderObjList = static_cast<RenderObjListNode*>(
        MMWorkBuffer::ForThisThread().Get(muiDeferredRenderObjListSize));
}

// The buffer takes back the same size that it gave out, so the size is kept from
// RenderObjectsBegin. The pointer is null if nothing was visible.
void GRGraphicsMgrImp::RenderObjectsEnd(GRCamera*)
{
    if (mpDeferredRenderObjList)
        MMWorkBuffer::ForThisThread().Free(muiDeferredRenderObjListSize, mpDeferredRenderObjList);
    mpDeferredRenderObjList = nullptr;
    muiDeferredRenderObjListCount = 0;
}

void GRGraphicsMgrImp::RenderObjects(GRCamera* pCam, GRTransparencyList* pTransList,
                                     GRTransparencyList* pTransFirstList)
{
    for (const auto [pClippable, fDistance] :
         mClipMgr.GetVisibleClippableObjs(GRClipObjType_3dObj, pCam->muiClipCamHandle)) {
        GO3dObj& obj = *static_cast<GO3dObj*>(pClippable);
        if (!IsShown(obj, *pCam, fDistance))
            continue;
        // Being on this list or the heat-proof one does not replace the normal draw below.
        if (obj.mui3dObjFlags & k3dObjFlag_Distortion)
            pCam->AddToDistortionList(&obj);
        if (obj.mui3dObjFlags & k3dObjFlag_HeatProof)
            AppendIfRoom(mpHeatProof3DObjs, &obj);
        RenderObject(pCam, obj, fDistance, pTransList, pTransFirstList);
    }
}

void GRGraphicsMgrImp::RenderObject(GRCamera* pCam, GO3dObj& obj, float fDistance,
                                    GRTransparencyList* pTransList,
                                    GRTransparencyList* pTransFirstList)
{
    // LOD and frame are recorded even if the distance fade then hides the object.
    const u32 uiLOD = obj.muiLastRenderedLOD = obj.GetLOD(fDistance, 0);
    obj.muiLastRenderedFrame = muiDrawFrame;
    const RZGeomLOD& lod = obj.GetGeometry()->mpLODs[uiLOD];
    if (obj.mpInstanceInfo->shadowParams.uiShadowFlags & k3dObjShadowFlag_Receives)
        obj.FindAffectingCasters(gpCameraMgrPtr->GetRenderCamIdx(pCam->muiHandle));

    const bool bOutlined = lod.uiNbExtrudePrims > 0;
    const float fOutlineOpacity = bOutlined ? ComputeOutlineOpacity(obj, *pCam) : 1.0f;
    const float fOpacity = ComputeDistanceOpacity(obj, *pCam, fDistance);
    if (fOpacity <= 0.0f)
        return;

    // Both fades count together with the object's own opacity: a distance fade of 1 on an object
    // of 0.5 opacity still makes it transparent.
    const bool bFading = fOpacity * obj.GetOpacity() < 1.0f;
    const bool bOutlineFading = bOutlined && fOutlineOpacity * obj.GetOpacity() < 1.0f;
    // An object can go to a list here and also be drawn below, when it has both transparent and
    // solid primitives. The outline's opacity travels as raw bits in an integer field.
    if (lod.uiNbTransPrims > 0 || bFading || bOutlineFading || obj.HasAuxGeometry()) {
        (IsSortedFirst(*obj.GetGeometry()) ? pTransFirstList : pTransList)
            ->Add({eTransType_3dObject, &obj, pCam->GetViewDepth(obj.GetBoundingVolume().mOrigin),
                   fOpacity, uiLOD, std::bit_cast<u32>(fOutlineOpacity)});
    }
    // A fading body is drawn from the transparency list alone, but an outline that stays whole
    // is drawn now with the body's solid parts.
    if (lod.uiNbOpaquePrims == 0 || (bFading && (!bOutlined || bOutlineFading)))
        return;

    // An example that gets here while fading: a body at 0.5 with its outline at 1. It is then both
    // in a transparency list and in this draw.
    RenderObjListNode node = {fOpacity, fOutlineOpacity, &obj, {}, uiLOD};
    obj.UpdateFaceCamMtx(pCam, &lod, &node.worldMat);
    if (obj.mui3dObjFlags & k3dObjFlag_Deferred)
        mpDeferredRenderObjList[muiDeferredRenderObjListCount++] = node;
    else
        RenderGeometry(pCam, node);
}

// A list filled by RenderObjects has to be drawn before RenderObjectsEnd frees it.
void GRGraphicsMgrImp::RenderDeferredObjectsList(GRCamera* pCam, RenderObjListNode* pList,
                                                 u32 uiCount)
{
    for (const RenderObjListNode& node : std::span(pList, uiCount))
        RenderGeometry(pCam, node);
}

void GRGraphicsMgrImp::RenderEmitters(GRCamera* pCam, GRTransparencyList* pTransList,
                                      GRTransparencyList* pTransNoZList)
{
    for (const auto [pClippable, fDistance] :
         mClipMgr.GetVisibleClippableObjs(GRClipObjType_Emitter, pCam->muiClipCamHandle)) {
        auto* pEmitter = static_cast<GOEmitter*>(pClippable);
        const u32 uiFlags = pEmitter->muiEmitterFlags;
        if ((uiFlags & kEmitterFlag_NotRendered) || pEmitter->HasAnyFlag(kGOFlag_ShownByHUD) ||
            !pEmitter->HasAllFlags(kGOFlags_Running) ||
            IsClipped(fDistance, pEmitter->mfClipDistance))
            continue;

        // A heat emitter is also added to a transparency list below, so it belongs to both passes.
        if (uiFlags & kEmitterFlag_Heat)
            AppendIfRoom(mpHeatEmitters, pEmitter);
        // The depth sorts the emitter; its distance goes along as raw bits in the field where
        // objects keep their LOD.
        const float fDepth = pCam->GetViewDepth(pEmitter->GetAndUpdateBoundingVolume().mOrigin);
        (uiFlags & kEmitterFlag_NoDepthTest ? pTransNoZList : pTransList)
            ->Add({eTransType_Particles, pEmitter, fDepth, 1.0f, std::bit_cast<u32>(fDistance), 0});
    }
}

// Draws the emitters that RenderEmitters put aside, so it has to come after it.
void GRGraphicsMgrImp::RenderHeatEmitters(GRCamera* pCam)
{
    for (GOEmitter* pEmitter : mpHeatEmitters) {
        const BUVector3 vCentre = pEmitter->GetAndUpdateBoundingVolume().mOrigin;
        pEmitter->Render(pCam, Dot(vCentre, pCam->mViewMatrix.At()), true);
    }
}

void GRGraphicsMgrImp::RenderHeatMotionTrails(GRCamera* pCam)
{
    for (GRMotionTrail* pTrail : mpHeatMotionTrails) {
        const BUVector3 vCentre = pTrail->GetBoundingVolume().mOrigin;
        pTrail->Render(pCam, Dot(vCentre, pCam->mViewMatrix.At()), true);
    }
}

void GRGraphicsMgrImp::RenderHeatProof3DObjs(GRCamera* pCam)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The one stage passes register 0 through, with no texture or vertex colour, so it gives plain
    // white with full alpha. The state is set once, ahead of the whole list.
    GXSetTevColor(GX_TEVREG0, {255, 255, 255, 255});
    state.SetNumTevStages(1);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_C0});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_A0});
    for (GO3dObj* pObj : mpHeatProof3DObjs)
        pObj->RenderHeatProof(0, pCam);
}
