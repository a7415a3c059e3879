// Which primitives of a 3D object a pass draws, and with which lights and materials.

#include "API/APIGraphicsTypes.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GameObj/wii/GO3dObj_wii.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRRenderTypes.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"

/// One material on one primitive.
struct GO3dObjImp::Layer {
    // A layer is built for a single draw call in RenderPrim and only refers to its parts, so it
    // must not be kept.
    const RZGeomPrim& prim;
    GRMaterial& material;
    // Null if the slot has no entry for the drawn material: DrawSurface then takes the material's
    // own distortion values, and DrawText draws nothing.
    const GeomMaterialInfo* pInfo;
    const ANMaterialAnimResult* pAnimRes;
    // Null if the vertices are drawn as they are stored.
    const u8* pDeformed;
    float fAlpha;
};

namespace {

const GeomMaterialInfo* FindInfo(const GO3dObjGeomInfo& slot, u32 uiMatId)
{
    // An index past the end and an empty entry look the same to the caller: both give null.
    return uiMatId < slot.ppMaterialInfo.GetCount() ? slot.ppMaterialInfo[uiMatId] : nullptr;
}

GRLightApplicationRunTimeParams ApplyLights(const RZGeomPrim& prim, u32 uiFlags)
{
    // The structure is returned because the surface and text draws pass its colour channel and
    // scale on to the material.
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = uiFlags;
    if (prim.iVertexFormat & kVtxFormat_ConstantColor)
        lighting.uiFlags |= kLightApply_ConstantColor;
    lighting.uiDiffConst = prim.uiConstantDiffuse;
    gpLightsMgr->ApplySelectedLights(lighting);
    return lighting;
}

} // namespace

// The primitives of a LOD lie in the order opaque, extruded outline, transparent, and the strip
// number alone tells which kind one is. With 4 opaque and 2 extruded ones, strips 0 to 3 are the
// body, 4 and 5 the outline, and 6 onwards transparent. The parameters come by value because
// uiStrip serves as the loop counter.
void GO3dObjImp::RenderLOD(GO3DObjRenderPrimRunTimeParams params)
{
    const RZGeomLOD& lod = GetLODRecord(params);
    if (!lod.HasData())
        return;
    const BUSphere bounds = GetBoundingSphere();
    // Lights are sorted once for the whole object, before ApplyLights asks for the selected ones
    // for each primitive and material.
    gpLightsMgr->SortLights(params.pCam, muiLightMask, 0, bounds.mOrigin, bounds.mfRadius);

    // A fading solid lays its depth down first, or its hidden parts would shine through it.
    const float fAlpha = params.fOpacity * GetOpacity();
    // Only the transparent pass needs this, since a body with an alpha below 1 is drawn there and
    // not in the opaque pass.
    if (fAlpha < 1.0f && (params.uiRenderFlags & kGRObjRender_Transparent)) {
        for (params.uiStrip = 0; params.uiStrip < lod.uiNbOpaquePrims; ++params.uiStrip)
            RenderPrim(params, fAlpha, &GO3dObjImp::DrawDepth);
    }

    for (params.uiStrip = 0; params.uiStrip < lod.GetPrimCount(); ++params.uiStrip) {
        const bool bTransparent = params.uiStrip >= lod.uiNbOpaquePrims + lod.uiNbExtrudePrims;
        const bool bOutline = !bTransparent && params.uiStrip >= lod.uiNbOpaquePrims;
        // The outline has a fade of its own, in place of the body's distance fade.
        const float fPrimAlpha = bOutline ? GetOpacity() * params.fOutlineOpacity : fAlpha;
        // Each primitive belongs to exactly one pass, so calling once for each pass does not draw
        // it twice. An opaque one at alpha 0.5 moves to the transparent pass, while a transparent
        // one stays there even at alpha 1.
        const u32 uiPass =
            bTransparent || fPrimAlpha < 1.0f ? kGRObjRender_Transparent : kGRObjRender_Opaque;
        if (fPrimAlpha > 0.0f && (params.uiRenderFlags & uiPass)) {
            RenderPrim(params, fPrimAlpha,
                       bOutline ? &GO3dObjImp::DrawOutline : &GO3dObjImp::DrawSurface);
        }
    }
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}

void GO3dObjImp::RenderPrim(const GO3DObjRenderPrimRunTimeParams& params, float fAlpha,
                            DrawFunction pfnDraw)
{
    const GO3dObjGeomInfo& slot = mpInstanceInfo->mpGeomList[params.uiGeomId];
    const RZGeomPrim& prim = *GetLODRecord(params).ppPrims[params.uiStrip];
    // Deformed once, ahead of the loop, so that all materials on the primitive share the same
    // vertices.
    const u8* pDeformed = DeformVertices(params);
    const bool bDistortionPass = params.uiRenderFlags & kGRObjRender_Distortion;

    for (const u32 uiMatId : prim.GetMaterialIndices()) {
        // The entry under the primitive's own index decides whether the layer shows and which
        // material replaces it. If entry 2 names material 5, entry 2 is asked whether it is
        // enabled, but the material, its animation and its distortion values come from 5.
        const GeomMaterialInfo* pOwn = FindInfo(slot, uiMatId);
        const u32 uiDrawnId = pOwn ? pOwn->uiOverrideGeom : uiMatId;
        GRMaterial* pMaterial = slot.pGeometry->GetMaterial(uiDrawnId);
        // Without an entry there is no run-time switch, and the material's initial state decides.
        if (!pMaterial || !(pOwn ? pOwn->IsEnabled() : IsEnabledAtFirst(pMaterial)))
            continue;
        // A distorting material reads the copy of the frame, which is taken after the opaque
        // pass: drawn in that pass, it would copy itself and then show its own picture.
        if (pMaterial->IsDistortion() != bDistortionPass)
            continue;

        const GeomMaterialInfo* pInfo = FindInfo(slot, uiDrawnId);
        const ANMaterialAnim* pAnim = pInfo ? pInfo->pMaterialAnim : nullptr;
        const auto* pAnimRes = pAnim && pAnim->HasResult() ? &pAnim->GetAnimResult() : nullptr;
        (this->*pfnDraw)(params, {prim, *pMaterial, pInfo, pAnimRes, pDeformed, fAlpha});
    }
}

void GO3dObjImp::DrawDepth(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const
{
    const RZGeomPrim& prim = layer.prim;
    ApplyLights(prim, layer.material.GetOutlineLightingFlags() | kLightApply_Unlit);
    // The opacity is 1 and not the layer's alpha: the depth has to be complete however faint the
    // body is.
    layer.material.BeginZPass(prim.iVertexFormat, prim.uiConstantDiffuse, 1.0f, layer.pAnimRes);
    Submit(prim, *params.pWorldMat, layer.pDeformed);
    layer.material.EndZPass();
}

void GO3dObjImp::DrawOutline(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const
{
    const RZGeomPrim& prim = layer.prim;
    ApplyLights(prim, layer.material.GetOutlineLightingFlags() | kLightApply_Unlit);
    // The alpha has to stay within [0, 1] for the product to fit the byte; 1 becomes 255.
    // RenderLOD has already left out an alpha of zero.
    layer.material.BeginOutline(prim.iVertexFormat, prim.uiConstantDiffuse,
                                BUFloatToInt<u8>(layer.fAlpha * 255.0f), layer.pAnimRes);
    Submit(prim, *params.pWorldMat, layer.pDeformed);
    layer.material.EndOutline();
}

const GO3dObjImp::LightGridBake& GO3dObjImp::FetchLightGrid(const GRCamera* pCam) const
{
    // The bake is this frame's memory, so it cannot be kept from one frame to the next.
    const u32 uiFrame = gpGraphicsMgrPtr->muiRenderedFrame;
    // There is room for one bake only. All layers drawn for one camera in a frame share it, and
    // another camera replaces it, so the returned reference is good only until the next fetch for
    // a different camera.
    if (mLightGridBake.pCam != pCam || mLightGridBake.uiFrame != uiFrame) {
        mLightGridBake.pCam = pCam;
        mLightGridBake.uiFrame = uiFrame;
        mLightGridBake.pTexture = gpLightGridsMgr->Fetch(
            GetBoundingSphere().mOrigin, pCam->muiRenderMask, mLightGridBake.fTranslation);
    }
    return mLightGridBake;
}

void GO3dObjImp::DrawSurface(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer) const
{
    const RZGeomPrim& prim = layer.prim;
    GRMaterial& material = layer.material;
    u32 uiLightFlags = material.GetLightingFlags(0, GRMaterial::kMaxStages);
    // A primitive without normals gives the lights nothing to work with, so it is drawn unlit even
    // if its material asks for lighting.
    if ((material.muiFlags & kMaterialFlag_NoLighting) || !(prim.iVertexFormat & kVtxFormat_Normal))
        uiLightFlags |= kLightApply_Unlit;
    const GRLightApplicationRunTimeParams lighting = ApplyLights(prim, uiLightFlags);

    // An alpha of zero stands for no colour at all, and the material then gets a null pointer.
    // Otherwise it gets the address of this local, so the draw parameters must not outlive the
    // call.
    const auto color = m3dObjComponents.GetComponentValue<CMRGBA>(k3dObjComponent_MaterialColor);
    const GeomMaterialInfo* pInfo = layer.pInfo;
    GRMaterialRunTimeParams draw = {
        .pCam = params.pCam,
        .iVertexFormat = prim.iVertexFormat,
        .uiDiffuseConst = prim.uiConstantDiffuse,
        .pMaterialColor = color.a != 0 ? &color : nullptr,
        .fOpacity = layer.fAlpha,
        .pMatWorld = params.pWorldMat,
        .pAnimRes = layer.pAnimRes,
        .uiNbStages = GRMaterial::kMaxStages,
        .uiLightingColChanIdx = lighting.uiLightingColChanIdx,
        .uiLightingScale = lighting.uiLightingScale,
        .uiLOD = params.uiLOD,
        .fDistortionAlpha = pInfo ? pInfo->fDistortionAlpha : material.mfDistortionAlpha,
        .fDistortionIndex = pInfo ? pInfo->fDistortionIndex : material.mfDistortionIndex,
        // The frame behind a distorting surface moves less the farther away the surface is.
        .fDistanceFromCam = Distance(params.pCam->mViewMatrix.Trans(), params.pWorldMat->Trans())};

    // Text leaves before the light grid is looked up and uses these parameters as a template for
    // each of its meshes.
    if (material.muiFlags & kMaterialFlag_Text3D)
        return DrawText(params, layer, draw, uiLightFlags);
    // Both the object and the material must ask for the grid, which spares the fetch for all other
    // layers.
    if ((mui3dObjFlags & k3dObjFlag_LightGrid) && (material.muiFlags & kMaterialFlag_LightGrid)) {
        const LightGridBake& bake = FetchLightGrid(params.pCam);
        draw.pLightGridTex = bake.pTexture;
        draw.pfLGTranslation = bake.fTranslation;
    }
    material.Begin(draw);
    Submit(prim, *params.pWorldMat, layer.pDeformed);
    material.End(draw);
}

void GO3dObjImp::DrawText(const GO3DObjRenderPrimRunTimeParams& params, const Layer& layer,
                          const GRMaterialRunTimeParams& surface, u32 uiLightFlags) const
{
    constexpr u32 kMaxMeshes = HUDTxtMgr::kMaxText3DMeshes;
    Text3DInfo* pText = layer.pInfo ? layer.pInfo->pText3DInfo : nullptr;
    // This leaves before anything is generated, so there is nothing to release.
    if (!pText)
        return;
    const RZGeomPrim& prim = layer.prim;
    // These arrays run in parallel: entry i of each describes mesh i. All must hold kMaxMeshes
    // entries, as GenerateText3D gets no size along with them.
    MMAutoWorkBuffer<u8*> buffers(kMaxMeshes), lists(kMaxMeshes);
    MMAutoWorkBuffer<u32> counts(kMaxMeshes), sizes(kMaxMeshes);
    MMAutoWorkBuffer<s32> formats(kMaxMeshes);
    MMAutoWorkBuffer<RZTexture*> textures(kMaxMeshes);
    u32 uiShadows = 0, uiDiffuse = 0, uiAllocated = 0;
    const u32 uiMeshes = HUDTxtMgr::GenerateText3D(
        prim.iVertexFormat, prim.uiBonePaletteSize, prim.pVertexBuffer, prim.pDisplayList,
        &layer.material, pText, buffers.data(), counts.data(), lists.data(), sizes.data(),
        textures.data(), formats.data(), uiShadows, uiDiffuse, uiAllocated,
        pText->fTextOpacity * layer.fAlpha);

    GRMaterialRunTimeParams draw = surface;
    for (u32 i = 0; i < uiMeshes; ++i) {
        // The copy keeps the primitive's other fields, such as its bone palette, and only what
        // describes the vertices and the display list is replaced.
        RZGeomPrim mesh = prim;
        mesh.iVertexFormat = formats[i];
        mesh.pVertexBuffer = buffers[i];
        mesh.uiVertexStride = CalculateStride(formats[i]);
        mesh.uiVertexCount = counts[i];
        mesh.pDisplayList = lists[i];
        mesh.uiDisplayListSize = sizes[i];
        // Lights are applied again for each mesh because the flag for constant colour depends on
        // the vertex format, which can differ between meshes.
        const GRLightApplicationRunTimeParams lighting = ApplyLights(mesh, uiLightFlags);
        draw.iVertexFormat = mesh.iVertexFormat;
        draw.uiLightingColChanIdx = lighting.uiLightingColChanIdx;
        draw.uiLightingScale = lighting.uiLightingScale;
        draw.pText3DTexture = textures[i];
        // Shadow meshes come first in the arrays. With 5 meshes and 2 shadows, 0 and 1 are drawn
        // as shadows, and 2 to 4 with the depth bias over them.
        draw.uiRunTimeFlags = i < uiShadows ? kMaterialRunTime_TextShadow : kMaterialRunTime_ZBias;
        layer.material.Begin(draw);
        // Glyphs are not deformed: they lie on the rectangle's corners as stored.
        Submit(mesh, *params.pWorldMat, nullptr);
        layer.material.End(draw);
    }
    // This waits until the last mesh has been submitted, as the draws above still use what was
    // generated.
    if (uiAllocated > 0)
        gpDynBufMgr->Release(uiAllocated);
}
