// A 3D object in shadows: its silhouette for its own shadow's texture, and the shadows of others
// laid on it.

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/Materials/GRMaterialRunTimeParams.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZGeometry.h"

#include <algorithm>

/// The object shadows that fall on one receiver, by camera slot, as found in one frame.
struct GRShadowReceiverInfos {
    // Casters found after the list is full are left out for that frame.
    static constexpr u32 kMaxCasters = 64;
    static constexpr u32 kCamSlots = GO3dObjShadow::kCamSlots;

    // The casters are not owned. An entry counts only in the frame noted for its slot, and only
    // below that slot's count.
    GO3dObj* ppAffectingCasters[kCamSlots][kMaxCasters] = {};
    u32 uiAffectingCasterCount[kCamSlots] = {};
    // The start value means that no search has been made yet. If kCamSlots grew past the four
    // values here, the further slots would start at 0 and pass for searched in frame 0.
    u32 uiCastersFoundFrameCount[kCamSlots] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

// The constructors and the destructor stand below GRShadowReceiverInfos because the object owns
// one, and destroying it takes the complete type.
GO3dObjImp::GO3dObjImp() = default;
// Only the base is copied; members that GO3dObjImp itself declares start from their defaults.
GO3dObjImp::GO3dObjImp(const GO3dObjImp& source) : GO3dObjBC(source) {}
GO3dObjImp::~GO3dObjImp() = default;

void GO3dObjImp::RenderShadow(u32 uiLOD, u32)
{
    if (!IsSlotReady(0))
        return;
    // IsSlotReady has made sure of at least one LOD, so the subtraction cannot wrap. A request for
    // LOD 3 on an object with 2 gives LOD 1.
    GO3DObjRenderPrimRunTimeParams params = {.uiLOD = BUMin(uiLOD, GetNbLODs(0) - 1)};
    const RZGeomLOD& lod = GetLODRecord(params);
    const GO3dObjGeomInfo& slot = mpInstanceInfo->mpGeomList[0];
    const BUMatrix& world = GetWorldMat();

    // Transparent primitives cast too: the shadow pass tests their alpha.
    for (; lod.HasData() && params.uiStrip < lod.GetPrimCount(); ++params.uiStrip) {
        const RZGeomPrim& prim = *lod.ppPrims[params.uiStrip];
        // The silhouette uses the same deformation as the visible body, or a shadow would keep the
        // rest pose.
        const u8* pDeformed = DeformVertices(params);
        for (const u32 uiMatId : prim.GetMaterialIndices()) {
            const GeomMaterialInfo* pOwn =
                uiMatId < slot.ppMaterialInfo.GetCount() ? slot.ppMaterialInfo[uiMatId] : nullptr;
            GRMaterial* pMaterial =
                slot.pGeometry->GetMaterial(pOwn ? pOwn->uiOverrideGeom : uiMatId);
            if (!pMaterial || !(pOwn ? pOwn->IsEnabled() : IsEnabledAtFirst(pMaterial)))
                continue;
            // A silhouette needs no light, so the lighting is switched off for each material
            // before it begins.
            GRLightApplicationRunTimeParams lighting;
            lighting.uiFlags = kLightApply_Unlit;
            gpLightsMgr->ApplySelectedLights(lighting);
            GRMaterialRunTimeParams draw = {.iVertexFormat = prim.iVertexFormat,
                                            .uiDiffuseConst = prim.uiConstantDiffuse,
                                            .pMatWorld = &world,
                                            .uiNbStages = GRMaterial::kMaxStages};
            pMaterial->BeginShadow(draw);
            Submit(prim, world, pDeformed);
            pMaterial->EndShadow();
        }
    }
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}

void GO3dObjImp::FindAffectingCasters(u32 uiRenderCamIdx)
{
    const u32 uiFrame = gpEngineMgrPtr->muiFrameCount;
    const GRCamera* pCam =
        uiRenderCamIdx < GRCameraMgr::kSlotCount ? gpCameraMgrPtr->mpCams[uiRenderCamIdx] : nullptr;
    if (!pCam || uiRenderCamIdx >= GRShadowReceiverInfos::kCamSlots)
        return;
    // Made at the first search, so an object that is never searched for casters does not pay for
    // the lists.
    if (!mpReceiverInfos)
        mpReceiverInfos = BUMakeOwned<GRShadowReceiverInfos>();
    GRShadowReceiverInfos& infos = *mpReceiverInfos;
    if (infos.uiCastersFoundFrameCount[uiRenderCamIdx] == uiFrame)
        return;
    // Noted before the search, so a frame that finds no casters counts as searched too and is not
    // repeated.
    infos.uiCastersFoundFrameCount[uiRenderCamIdx] = uiFrame;

    // The cast relies on the cameras in these slots being main cameras; a new kind of camera there
    // would break it.
    const auto& cam = static_cast<const GRMainCamera&>(*pCam);
    const bool bSelf = GetShadowSourceParams().uiShadowFlags & k3dObjShadowFlag_SelfShadowing;
    const BUSphere sphere = GetBoundingSphere();
    u32& uiCount = infos.uiAffectingCasterCount[uiRenderCamIdx] = 0;
    for (GO3dObj* pCaster : std::span(cam.mpp3dObjShadowCasters, cam.muiNum3dObjShadowCasters)) {
        if ((pCaster == this && !bSelf) || uiCount >= GRShadowReceiverInfos::kMaxCasters)
            continue;
        const GR3dObjShadowCasterInfos& caster = pCaster->GetObjShadow()->GetShadowCasterInfo();
        // The planes face outwards, and a sphere wholly beyond any one of them is out. With radius
        // 2, a distance of 3 rejects it, while 1 still reaches in and keeps it. Near a corner this
        // can keep a sphere that touches nothing, which costs a draw but loses no shadow.
        const bool bInside = std::ranges::none_of(caster.mpPlanes, [&](const BUPlane& plane) {
            return plane.GetDist(sphere.mOrigin) > sphere.mfRadius;
        });
        if (bInside)
            infos.ppAffectingCasters[uiRenderCamIdx][uiCount++] = pCaster;
    }
}

void GO3dObjImp::RenderShadowReceiver(u32 uiRenderCamIdx, GRCamera* pCam)
{
    // FindAffectingCasters must have run for this slot in the same frame. An older list is
    // ignored, since its pointers may name objects that have gone.
    if (!mpReceiverInfos || uiRenderCamIdx >= GRShadowReceiverInfos::kCamSlots ||
        mpReceiverInfos->uiCastersFoundFrameCount[uiRenderCamIdx] !=
            gpEngineMgrPtr->muiFrameCount ||
        !IsSlotReady(0))
        return;

    // The LOD last rendered is used again so that the shadow lies on the same triangles as the
    // body.
    GO3DObjRenderPrimRunTimeParams params = {.pCam = pCam,
                                             .uiLOD = BUMin(muiLastRenderedLOD, GetNbLODs(0) - 1)};
    const RZGeomLOD& lod = GetLODRecord(params);
    BUMatrix world;
    UpdateFaceCamMtx(pCam, &lod, &world);
    GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    const std::span casters(mpReceiverInfos->ppAffectingCasters[uiRenderCamIdx],
                            mpReceiverInfos->uiAffectingCasterCount[uiRenderCamIdx]);
    for (GO3dObj* pCaster : casters) {
        const GO3dObjShadow* pShadow = pCaster->GetObjShadow();
        if (!pShadow)
            continue;
        const GOShadowSourceParams& settings = pCaster->GetShadowSourceParams();
        const GR3dObjShadowCasterInfos& caster = pShadow->GetShadowCasterInfo();
        // A caster that the manager turns down is skipped before any matrices are loaded, and gets
        // no EndReceiver.
        if (!mgr.BeginReceiver(settings, caster, uiRenderCamIdx))
            continue;
        GR3dObjShadowsMgr::LoadReceiverMatrices(settings, caster, world);
        for (params.uiStrip = 0; lod.HasData() && params.uiStrip < lod.GetPrimCount();
             ++params.uiStrip) {
            // Shadows are laid on opaque primitives only, not on outlines or transparent ones.
            if (params.uiStrip < lod.uiNbOpaquePrims)
                Submit(*lod.ppPrims[params.uiStrip], world, DeformVertices(params));
        }
        mgr.EndReceiver();
    }
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}
