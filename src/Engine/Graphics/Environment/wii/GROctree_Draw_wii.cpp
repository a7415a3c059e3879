// Draws the primitives and instances that the pass has chosen, and their edge lines.

#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/Environment/wii/GROctreeParts.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

namespace {

/// What materials are told of a mesh that has no levels of detail.
constexpr u32 kNoLOD = GROctreeObj::kMaxLODs;

constexpr BUMatrix kIdentity = BUMatrix::Identity();

bool WantsEdgeLines(const GRCamera& camera)
{
    return camera.mpGOCam && (camera.mpGOCam->mPostFXParams.uiPostFxFlags & kPostFxFlag_EdgeFilter);
}

// Reads mpGOCam without a test, so callers must have passed WantsEdgeLines first. A limit of 0
// means no limit. The distance is taken to the nearest point of the box, so it is 0 while the eye
// is inside; with a fade end of 50, a box counts while that squared distance is below 2500.
bool IsWithinEdgeDistance(const GRCamera& camera, const BUBox& box)
{
    const float fSqrLimit = BUSqr(camera.mpGOCam->mPostFXParams.EdgeFilter.fDepthFadeOutEnd);
    const BUVector3& vEye = camera.mViewMatrix.Trans();
    return fSqrLimit == 0.0f ||
           SqrDistance(vEye, Clamped(vEye, box.GetMin(), box.GetMax())) < fSqrLimit;
}

void RenderEdgesLinesStrip(const GROctreeObjMesh& mesh)
{
    if (mesh.edgesLS.empty())
        return;
    // Lines need positions alone, so the other attributes are masked out of the format. The stride
    // is still the mesh's own, because the buffer is the one the mesh is drawn from.
    SetupVertexBuffer(
        {.iVertexFormat = mesh.iVertexFormat & (kVtxFormat_Position | kVtxFormat_Indexed),
         .pBuffer = mesh.pVertexBuffer,
         .uiStride = mesh.GetStride()});
    for (const GROctreeEdgesLineStrip& strip : mesh.edgesLS)
        gpRSMgrPtr->CallDisplayList(strip.data(), static_cast<u32>(strip.size()));
}

void RenderEdges(GRCamera* pCam, std::span<GROctreePrim*> prims)
{
    GROctreePainter::ApplyNoLights();
    // The primitives are stored where they stand, so one Begin/End pair with the identity matrix
    // serves them all. Instances need a pair each for their own matrix.
    GRMaterial::BeginEdgesLineStrips(pCam, kIdentity);
    for (const GROctreePrim* pPrim : prims)
        RenderEdgesLinesStrip(*pPrim);
    GRMaterial::EndEdgesLineStrips(pCam, kIdentity);
}

void RenderEdges(GRCamera* pCam, const GROctreeObjMesh& mesh, const BUMatrix& world)
{
    GROctreePainter::ApplyNoLights();
    GRMaterial::BeginEdgesLineStrips(pCam, world);
    RenderEdgesLinesStrip(mesh);
    GRMaterial::EndEdgesLineStrips(pCam, world);
}

// Only records the primitives in the manager's list and draws nothing. Once the list is full,
// further primitives are dropped silently and go without lines.
void CollectEdges(const GRCamera& camera, std::span<GROctreePrim*> prims)
{
    auto& lines = gpGraphicsMgrPtr->mEdgeLines;
    for (GROctreePrim* pPrim : prims) {
        if (!pPrim->edgesLS.empty() && lines.muiNumPrimLineStrip < lines.muiMaxPrimLineStrip &&
            IsWithinEdgeDistance(camera, pPrim->bBox))
            lines.mppPrimLineStrip[lines.muiNumPrimLineStrip++] = pPrim;
    }
}

void CollectEdges(const GRCamera& camera, const GROctreeObjMesh& mesh,
                  std::span<GROctreeObjInstance*> instances)
{
    auto& lines = gpGraphicsMgrPtr->mEdgeLines;
    for (GROctreeObjInstance* pInstance : instances) {
        if (lines.muiNumMeshLineStrip < lines.muiMaxMeshLineStrip &&
            IsWithinEdgeDistance(camera, pInstance->aabb)) {
            // The two arrays are parallel and share one count, so the count may only advance with
            // the second write.
            lines.mppInstLineStrip[lines.muiNumMeshLineStrip] = pInstance;
            lines.mppMeshLineStrip[lines.muiNumMeshLineStrip++] = &mesh;
        }
    }
}

GROctreeDraw MakeDraw(const GRCamera& camera, const GROctreePrim& prim)
{
    const float fRadius = Length(prim.bBox.mHalfDims);
    const float fDistance = Distance(camera.mViewMatrix.Trans(), prim.bBox.mOrigin);
    // The distance is given in bounding radii: a box of radius 5 at distance 50 yields 10. A box
    // without size yields 0, which avoids a division by zero.
    return {.pMesh = &prim,
            .bounds = {prim.bBox.mOrigin, fRadius},
            .uiLightMask = prim.uiLightMask,
            .fDistanceFromCam = fRadius > 0.0f ? fDistance / fRadius : 0.0f,
            .pLightMapTexture = prim.lightmap.Get()};
}

GROctreeDraw MakeDraw(const GRCamera& camera, const GROctreeObjInstance& instance,
                      const BUMatrix& world, u32 uiLOD, u32 uiMesh)
{
    const GROctreeObjMesh& mesh = instance.pObj->pLODs[uiLOD].pMeshes[uiMesh];
    // The draw holds pointers to the mesh and to `world`, so the caller's matrix has to stay in
    // place until the draw has been submitted.
    GROctreeDraw draw{.pMesh = &mesh,
                      .pWorld = &world,
                      .bounds = {instance.transform.Trans(), Length(instance.aabb.mHalfDims)},
                      .uiLightMask = instance.uiLightMask,
                      .fOpacity = instance.fOpacityFactor};
    // Unlike the primitives' value, this is a plain distance and not one in radii. For other
    // materials it stays 0.
    if (mesh.pMaterialInfo->pMaterial->IsDistortion())
        draw.fDistanceFromCam = Distance(camera.mViewMatrix.Trans(), world.Trans());

    const GROctreeObjLODLightmap* pLightmap = instance.GetLightmap(uiLOD);
    if (pLightmap && mesh.IsLightmapped()) {
        draw.pLightMapTexture = pLightmap->texture.Get();
        // The UVs of the instances lie together in the material record's data; the lightmap of
        // this level of detail holds the offset for each mesh.
        draw.pLightMapUVs = mesh.pMaterialInfo->pInstancesUVData + pLightmap->puiOffset[uiMesh];
    }
    return draw;
}

BUMatrix GetWorldMatrix(const GRCamera& camera, const GROctreeObjInstance& instance, u32 uiLOD)
{
    // Starts as the plain transform, which is also the result when the level of detail has no
    // face-camera flag.
    BUMatrix world = instance.transform;
    if (const u32 uiFlags = instance.pObj->pLODs[uiLOD].uiFlags; uiFlags & kFaceCamera_Full)
        instance.transform.GetFaceCameraMat(world, camera.mViewMatrix, nullptr, uiFlags);
    return world;
}

bool IsInPass(const GROctreeObjMesh& mesh, u32 uiRenderFlags)
{
    const OctreeMaterialInfo& info = *mesh.pMaterialInfo;
    // This is the pass that the mesh must stay out of. Distorting meshes are refused in the opaque
    // pass and all others in the distortion pass, while any other flag value lets both kinds
    // through.
    const u32 uiOtherPass =
        info.pMaterial->IsDistortion() ? kOctreeRender_Opaque : kOctreeRender_Distortion;
    return info.IsEnabled() && !mesh.IsTransparent() && uiRenderFlags != uiOtherPass;
}

void RenderDepth(GRCamera* pCam, const GROctreeObjInstance& instance, const BUMatrix& world,
                 u32 uiLOD)
{
    GROctreePainter::ApplyNoLights();
    const auto& meshes = instance.pObj->pLODs[uiLOD].pMeshes;
    for (u32 uiMesh = 0; uiMesh < meshes.GetCount(); ++uiMesh) {
        const OctreeMaterialInfo& info = *meshes[uiMesh].pMaterialInfo;
        // RenderObjLOD draws the non-transparent meshes of fully opaque instances, so their depth
        // need not be laid down again. At an opacity of 0.5 it skips the whole instance, and its
        // opaque materials get their depth here.
        const bool bDrawnAlready =
            !meshes[uiMesh].IsTransparent() && instance.fOpacityFactor >= 1.0f;
        if (bDrawnAlready || !info.IsEnabled() || !info.pMaterial->IsOpaque())
            continue;

        GROctreePainter painter(pCam, info, uiLOD);
        const GROctreeParts parts(meshes[uiMesh]);
        for (u32 i = 0; i < parts.GetCount(); ++i)
            painter.DrawDepth(parts.GetDraw(i, MakeDraw(*pCam, instance, world, uiLOD, uiMesh)));
    }
}

} // namespace

// Needs at least one mesh, since the first is read before the count is looked at. All must share
// its material record, because one painter made from the first draws the whole batch.
void GROctreeImp::RenderPrimMeshes(GRCamera* pCam, GROctreePrim** ppMeshes, u32 uiMeshCount,
                                   bool bOpaque)
{
    // A text is shown once, on the first of its primitives.
    const GROctreePrim& first = *ppMeshes[0];
    const std::span prims(ppMeshes, GROctreeParts::IsText(first) ? 1 : uiMeshCount);
    const GROctreeParts parts(first);
    if (parts.GetCount() == 0)
        return;

    // One of the two factors is always 1: a text keeps a single primitive, and any other mesh has
    // a single part. So 4 plain primitives make 4 draws, and a text of 3 parts makes 3.
    MMAutoWorkBuffer<GROctreeDraw> draws(static_cast<u32>(prims.size()) * parts.GetCount());
    GROctreeDraw* pDraw = draws.data();
    for (const GROctreePrim* pPrim : prims) {
        for (u32 i = 0; i < parts.GetCount(); ++i)
            *pDraw++ = parts.GetDraw(i, MakeDraw(*pCam, *pPrim));
    }
    GROctreePainter(pCam, *first.pMaterialInfo, kNoLOD).DrawBatch(draws.Span());

    if (!WantsEdgeLines(*pCam))
        return;
    // Lines of opaque primitives are gathered in the shared list, while those of transparent ones
    // are drawn right away, over the mesh just drawn.
    if (bOpaque)
        CollectEdges(*pCam, prims);
    else
        RenderEdges(pCam, prims);
}

void GROctreeImp::RenderObjLOD(u32 uiRenderFlags, GRCamera* pCam, GROctreeObjInstance** ppInstances,
                               u32 uiInstanceCount, u32 uiLOD)
{
    MMAutoWorkBuffer<GROctreeObjInstance*> solid(uiInstanceCount);
    MMAutoWorkBuffer<BUMatrix> worlds(uiInstanceCount);
    u32 uiCount = 0;
    for (GROctreeObjInstance* pInstance : std::span(ppInstances, uiInstanceCount)) {
        // Fading instances are left to RenderTransInstance. The rest are packed to the front of
        // both buffers, so that solid[i] and worlds[i] belong together.
        if (pInstance->fOpacityFactor >= 1.0f) {
            worlds[uiCount] = GetWorldMatrix(*pCam, *pInstance, uiLOD);
            solid[uiCount++] = pInstance;
        }
    }
    // Also protects the read of solid[0] below, whose object stands for all of them: the instances
    // must share one object.
    if (uiCount == 0)
        return;

    MMAutoWorkBuffer<GROctreeDraw> draws(uiCount);
    const auto& meshes = solid[0]->pObj->pLODs[uiLOD].pMeshes;
    for (u32 uiMesh = 0; uiMesh < meshes.GetCount(); ++uiMesh) {
        const GROctreeObjMesh& mesh = meshes[uiMesh];
        if (!IsInPass(mesh, uiRenderFlags))
            continue;

        GROctreePainter painter(pCam, *mesh.pMaterialInfo, uiLOD);
        const GROctreeParts parts(mesh);
        for (u32 uiPart = 0; uiPart < parts.GetCount(); ++uiPart) {
            // Each part is drawn for all instances before the next part, so shadows precede
            // glyphs. With 3 instances and 2 parts there are two batches of 3, and the same buffer
            // is refilled completely for each.
            for (u32 i = 0; i < uiCount; ++i)
                draws[i] =
                    parts.GetDraw(uiPart, MakeDraw(*pCam, *solid[i], worlds[i], uiLOD, uiMesh));
            painter.DrawBatch(draws.Span());
        }
        // The source mesh is recorded and not a part, because the parts are destroyed at the end
        // of this iteration while the list keeps the pointer.
        if (parts.GetCount() > 0 && !mesh.edgesLS.empty() && WantsEdgeLines(*pCam) &&
            uiRenderFlags == kOctreeRender_Opaque)
            CollectEdges(*pCam, mesh, solid.Span().first(uiCount));
    }
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}

void GROctreeImp::RenderTransInstance(u32, GRCamera* pCam, GROctreeObjInstance* pInstance,
                                      bool bDoZPass, u32 uiLOD)
{
    const BUMatrix world = GetWorldMatrix(*pCam, *pInstance, uiLOD);
    // Depth goes first, so that the nearer surfaces of a fading instance hide its farther ones
    // instead of blending with them.
    if (bDoZPass)
        RenderDepth(pCam, *pInstance, world, uiLOD);

    const auto& meshes = pInstance->pObj->pLODs[uiLOD].pMeshes;
    for (u32 uiMesh = 0; uiMesh < meshes.GetCount(); ++uiMesh) {
        const GROctreeObjMesh& mesh = meshes[uiMesh];
        if (!mesh.pMaterialInfo->IsEnabled())
            continue;

        const GROctreeParts parts(mesh);
        MMAutoWorkBuffer<GROctreeDraw> draws(parts.GetCount());
        for (u32 i = 0; i < parts.GetCount(); ++i)
            draws[i] = parts.GetDraw(i, MakeDraw(*pCam, *pInstance, world, uiLOD, uiMesh));
        // The edge lines go over every pass of the mesh's first part, as each pass is drawn.
        const bool bEdges = !mesh.edgesLS.empty() && WantsEdgeLines(*pCam);
        GROctreePainter(pCam, *mesh.pMaterialInfo, uiLOD).DrawWithSharedLights(draws.Span(), [&] {
            if (bEdges)
                RenderEdges(pCam, mesh, world);
        });
    }
    gpRSMgrPtr->SetCurrentMtx(GX_PNMTX0);
}

// ppInst and ppMesh are parallel arrays of uiInstCount entries, laid out as CollectEdges fills
// them.
void GROctreeImp::RenderEdgesLinesStrips(GRCamera* pCam, GROctreePrim** ppPrims, u32 uiPrimCount,
                                         GROctreeObjInstance** ppInst,
                                         const GROctreeObjMesh** ppMesh, u32 uiInstCount)
{
    RenderEdges(pCam, {ppPrims, uiPrimCount});
    for (u32 i = 0; i < uiInstCount; ++i)
        RenderEdges(pCam, *ppMesh[i], ppInst[i]->transform);
}
