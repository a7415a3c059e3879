// From a 3D object to the triangles that the GPU gets.

#include "Engine/GameObj/wii/GO3dObj_wii.h"

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRSkinning.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/SoftBody/SBMesh.h"
#include "Engine/Resources/RZGeometry.h"
#include "Platform/OS/OSCache.h"

#include <algorithm>

namespace {

// GX has ten position matrix slots, GX_PNMTX0 to GX_PNMTX9.
constexpr u32 kGPUPaletteSize = 10;

/// The most that the byte in a vertex can name.
constexpr u32 kMaxPaletteSize = 256;

template <class T>
std::span<T> GetFrameMemory(u32 uiCount)
{
    // No constructors run and nothing is cleared, so the caller has to fill the memory. It belongs
    // to the frame and is never freed here.
    return {static_cast<T*>(gpGraphicsMgrPtr->mMEM2RenderBuf.Get(uiCount * sizeof(T))), uiCount};
}

/// Empty if no target that has a weight moves the primitive.
std::span<GRMorphOffset> SumMorphs(const RZGeomLOD& lod, const RZGeomPrim& prim,
                                   std::span<const float> weights)
{
    std::span<GRMorphOffset> offsets;
    for (u32 uiTarget = 0; uiTarget < weights.size(); ++uiTarget) {
        const float fWeight = weights[uiTarget];
        const RZMorphTarget target = lod.GetMorphTarget(prim, uiTarget);
        if (fWeight == 0.0f || target.GetCount() == 0)
            continue;
        // Memory is taken at the first target that counts. It must be zeroed because targets add
        // to it and list only the vertices that they move.
        if (offsets.empty()) {
            offsets = GetFrameMemory<GRMorphOffset>(prim.uiVertexCount);
            std::ranges::fill(offsets, GRMorphOffset{kvZero, kvZero});
        }
        for (u32 i = 0; i < target.GetCount(); ++i) {
            const RZMorphDelta delta = target[i];
            // Weights are used as they are, without being scaled to a sum of 1: moves of 2 and 4
            // at weights 0.5 and 0.25 add up to 2.
            offsets[delta.uiVertex].vPosition += delta.vPosition * fWeight;
            offsets[delta.uiVertex].vNormal += delta.vNormal * fWeight;
        }
    }
    return offsets;
}

/// Null unless a soft mesh deforms the primitive. Its object's geometry may have changed since.
/// fShown is the share of the soft body's motion that shows, in [0, 1].
const u8* GetSoftVertices(const GOGameObj& obj, const GO3DObjRenderPrimRunTimeParams& params,
                          const RZGeomPrim& prim, float fShown)
{
    SBMesh* pMesh = prim.pSBMeshData && params.uiLOD == 0
                        ? SBMesh::Find(obj, params.uiGeomId, params.uiStrip)
                        : nullptr;
    // The output below is sized by the primitive's vertex count, so a mesh with a different count
    // must not write to it. The caller then falls back on morphs and skinning.
    if (!pMesh || pMesh->GetNbVertices() != prim.uiVertexCount)
        return nullptr;

    const std::span out = GetFrameMemory<u8>(prim.uiVertexCount * kGRDeformedVertexSize);
    // The inverse world matrix takes the soft body into the object's space, as Submit applies the
    // world matrix to all vertices alike.
    pMesh->SetupDynMesh(obj.GetWorldMat().InvertedAffine(), out.data(), fShown);
    // The GPU reads main memory and not the CPU's cache, so the range has to be flushed before it
    // is drawn.
    DCFlushRange(out.data(), out.size());
    return out.data();
}

} // namespace

void GO3dObjImp::UpdateFaceCamMtx(const GRCamera* pCam, const RZGeomLOD* pLOD, BUMatrix* pOut) const
{
    // The object's flag wins; otherwise the LOD's own bits choose the mode. pLOD is read only in
    // that second case.
    const u32 uiMode =
        mui3dObjFlags & k3dObjFlag_FaceCamera ? kFaceCamera_Full : pLOD->uiFlags & kFaceCamera_Full;
    GetWorldMat().GetFaceCameraMat(*pOut, pCam->mViewMatrix, nullptr, uiMode);

    // A custom function has the last word. It gets a copy as its input because its output
    // overwrites the same matrix.
    if (const auto pfnCalcWorld =
            m3dObjComponents.GetComponentValue<CalcWorldFunction>(k3dObjComponent_CustomCalcWorld))
        pfnCalcWorld(BUMatrix(*pOut), *pOut);
}

const RZGeomLOD& GO3dObjImp::GetLODRecord(const GO3DObjRenderPrimRunTimeParams& params) const
{
    // Neither index is checked here: callers test IsSlotReady and clamp the LOD first.
    return GetGeometry(params.uiGeomId)->mpLODs[params.uiLOD];
}

bool GO3dObjImp::IsSlotReady(u32 uiGeomId) const
{
    // The order matters: the geometry is only touched once the slot is known to have LODs and not
    // to be dirty.
    return GetNbLODs(uiGeomId) > 0 && !IsGeomDirty(uiGeomId) &&
           GetGeometry(uiGeomId)->IsResLoadedQuick();
}

void GO3dObjImp::Render(u32 uiLOD, GRCamera* pCam, float fOpacityFactor,
                        GR3dObjRenderFlags_e uiRenderFlags, float fOutlineOpacity)
{
    if (!CanRender(uiRenderFlags))
        return;

    for (u32 uiGeomId = 0; uiGeomId < mpInstanceInfo->mpGeomList.GetCount(); ++uiGeomId) {
        // Slots above 0 wait for the transparent pass. The opaque flag is added for them below, so
        // that their solid primitives are drawn in that pass as well and not lost.
        if (!IsSlotReady(uiGeomId) || (uiGeomId > 0 && !(uiRenderFlags & kGRObjRender_Transparent)))
            continue;
        BUMatrix world;
        const GO3DObjRenderPrimRunTimeParams params = {
            .pCam = pCam,
            .uiGeomId = uiGeomId,
            .uiLOD = BUMin(uiLOD, GetNbLODs(uiGeomId) - 1),
            .uiRenderFlags =
                uiRenderFlags | (uiGeomId > 0 ? kGRObjRender_Opaque : GR3dObjRenderFlags_e{}),
            .fOpacity = fOpacityFactor,
            .fOutlineOpacity = fOutlineOpacity,
            .pWorldMat = &world};
        // The matrix is filled only now because finding the LOD takes the parameters, which
        // already point to it.
        UpdateFaceCamMtx(pCam, &GetLODRecord(params), &world);
        RenderLOD(params);
    }
}

void GO3dObjImp::RenderHeatProof(u32 uiLOD, GRCamera* pCam)
{
    if (!IsSlotReady(0))
        return;
    GO3DObjRenderPrimRunTimeParams params = {.pCam = pCam, .uiLOD = BUMin(uiLOD, GetNbLODs(0) - 1)};
    const RZGeomLOD& lod = GetLODRecord(params);
    BUMatrix world;
    UpdateFaceCamMtx(pCam, &lod, &world);
    // Shapes are submitted without any material, so whatever state the caller has set up applies
    // to all primitives.
    for (; lod.HasData() && params.uiStrip < lod.GetPrimCount(); ++params.uiStrip)
        Submit(*lod.ppPrims[params.uiStrip], world, DeformVertices(params));
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}

// Gives the vertices as the CPU has moved them, or null if the stored ones will do. A soft mesh
// comes first and replaces the rest; otherwise morph offsets and weighted skinning are applied
// together in one go. The result is this frame's memory and is worked out anew on each call.
const u8* GO3dObjImp::DeformVertices(const GO3DObjRenderPrimRunTimeParams& params) const
{
    const RZGeomLOD& lod = GetLODRecord(params);
    const RZGeomPrim& prim = *lod.ppPrims[params.uiStrip];
    const float fShown =
        m3dObjComponents.GetComponentValue(k3dObjComponent_SoftBodyInterpolation, 1.0f);
    if (const u8* pSoft = GetSoftVertices(*this, params, prim, fShown))
        return pSoft;

    const std::span offsets =
        SumMorphs(lod, prim, mpInstanceInfo->mpGeomList[params.uiGeomId].pfMorphs.Span());

    const bool bWeighted = prim.iVertexFormat & kVtxFormat_SkinMask;
    // Only weighted vertices are skinned here. Those with a matrix index are left to the GPU, and
    // Submit loads their matrices.
    MMAutoWorkBuffer<BUMatrix> palette(bWeighted ? BUMin(prim.uiBonePaletteSize, kMaxPaletteSize)
                                                 : 0);
    if (palette.GetCount() == 0 && offsets.empty())
        return nullptr;
    for (u32 i = 0; i < palette.GetCount(); ++i)
        palette[i] = GetSkinMatrix(prim.puiBonePalette[i]);

    const std::span out = GetFrameMemory<u8>(prim.uiVertexCount * kGRDeformedVertexSize);
    GRDeformVertices(prim.GetVertices(), prim.iVertexFormat, prim.uiVertexStride, offsets,
                     palette.Span(), out.data());
    DCFlushRange(out.data(), out.size());
    return out.data();
}

void GO3dObjImp::Submit(const RZGeomPrim& prim, const BUMatrix& world, const u8* pDeformed) const
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Set before the bone matrices, which are loaded over the same slots.
    state.SetWorldMatrix(world, true);

    const bool bIndexedMatrices = prim.iVertexFormat & kVtxFormat_MatrixIndex;
    // Vectors are rows here, so the product reads from left to right: bone, world, view. GX wants
    // the translation in the last column, hence the transpose. Slots are addressed by row, three
    // to a matrix, so bone 2 goes to row 6.
    for (u32 i = 0; bIndexedMatrices && i < BUMin(prim.uiBonePaletteSize, kGPUPaletteSize); ++i) {
        const BUMatrix rows =
            (GetSkinMatrix(prim.puiBonePalette[i]) * world * state.mViewMat).Transposed();
        GXLoadPosMtxImm(rows.m, GXPosNrmMtx(i * GX_ROWS_PER_MATRIX));
        GXLoadNrmMtxImm(rows.m, GXPosNrmMtx(i * GX_ROWS_PER_MATRIX));
    }

    // Deformed vertices replace positions and normals only; the other attributes still come from
    // the stored buffer. A deformed normal follows directly after its position.
    SetupVertexBuffer({.iVertexFormat = prim.iVertexFormat,
                       .pBuffer = prim.pVertexBuffer,
                       .uiStride = prim.uiVertexStride,
                       .pPositions = pDeformed,
                       .uiPosStride = kGRDeformedVertexSize,
                       .pNormals = pDeformed ? pDeformed + kVtxPositionSize : nullptr,
                       .uiNormStride = kGRDeformedVertexSize});
    state.CallDisplayList(prim.pDisplayList, prim.uiDisplayListSize);
    // The bones have overwritten the world and view matrices, and the next primitive without
    // indices would be drawn with a bone's.
    if (bIndexedMatrices)
        state.RestoreWorldViewMatrices();
}
