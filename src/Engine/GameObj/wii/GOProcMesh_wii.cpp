// A procedural mesh's grid, deformed on the CPU and sent to the GPU as strips.

#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Platform/GX/GXPipe.h"

#include <utility>

namespace {

// GridRow::Write must send position, normal and coordinates in this order and in matching sizes.
constexpr s32 kVertexFormat = kVtxFormat_Position | kVtxFormat_Normal | GRVtxFormatTexSets(1);
constexpr float kNormalScale = 1 << kVtxNormalFractionBits;

s8 ToNormalByte(float f)
{
    // Scaling by one step less than the full fixed-point 1 keeps a component of 1 from reaching
    // the top value; -1 mirrors it.
    return BUFloatToInt<s8>(f * (kNormalScale - 1.0f));
}

/// A row of grid points along x, at rest height 0.
struct GridRow {
    const GOProcMeshBC& mesh;
    const ProcMeshRenderDefinition& def;

    [[nodiscard]] float RestX(u32 uiColumn) const
    {
        // Centres the grid on the origin: 4 cells over a size of 8 put columns 0 to 4 at -4, -2,
        // 0, 2 and 4.
        return def.fSizeX *
               (static_cast<float>(uiColumn) / static_cast<float>(def.uiCellsX) - 0.5f);
    }
    [[nodiscard]] float RestZ(u32 uiRow) const
    {
        return def.fSizeZ * (static_cast<float>(uiRow) / static_cast<float>(def.uiCellsZ) - 0.5f);
    }

    void Evaluate(u32 uiRow, std::span<ProcMeshSurfacePoint> out) const
    {
        for (u32 uiColumn = 0; uiColumn < out.size(); ++uiColumn)
            out[uiColumn] = mesh.EvaluateSurface(RestX(uiColumn), RestZ(uiRow));
    }

    /// The texture stays on the grid point, and so travels with the water.
    void Write(const ProcMeshSurfacePoint& point, u32 uiColumn, u32 uiRow) const
    {
        GXWrite(point.vPosition.x, point.vPosition.y, point.vPosition.z);
        GXWrite(ToNormalByte(point.vNormal.x), ToNormalByte(point.vNormal.y),
                ToNormalByte(point.vNormal.z));
        // Coordinates come from the rest position, so they run to both sides of 0: a size of 8 at
        // 0.5 per metre spans -2 to 2.
        GXWrite(RestX(uiColumn) * def.fUVPerMetre, RestZ(uiRow) * def.fUVPerMetre);
    }
};

} // namespace

void GOProcMeshImp::Render(GRCamera* pCam)
{
    if (!mpRenderDef || !mpRenderDef->pMaterial || !CanRender(kGOFlag_Hidden) ||
        !(muiRenderCamMask & pCam->muiRenderMask))
        return;
    GRMaterial& material = *mpRenderDef->pMaterial;
    const BUMatrix& world = GetWorldMat();

    const BUBox box = GetBoundingVolume();
    // The half dimensions' length is the radius of a sphere around the whole box, so lights that
    // reach a corner count too.
    gpLightsMgr->SortLights(pCam, muiLightMask, 0, box.mOrigin, box.mHalfDims.Length());
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = material.GetLightingFlags(0, GRMaterial::kMaxStages);
    if (material.muiFlags & kMaterialFlag_NoLighting)
        lighting.uiFlags |= kLightApply_Unlit;
    gpLightsMgr->ApplySelectedLights(lighting);

    // Copies the channel index and scale out of lighting, so it has to be built after
    // ApplySelectedLights.
    GRMaterialRunTimeParams draw = {.pCam = pCam,
                                    .iVertexFormat = kVertexFormat,
                                    .pMatWorld = &world,
                                    .pAnimRes = mpMaterialAnim && mpMaterialAnim->HasResult()
                                                    ? &mpMaterialAnim->GetAnimResult()
                                                    : nullptr,
                                    .uiNbStages = GRMaterial::kMaxStages,
                                    .uiLightingColChanIdx = lighting.uiLightingColChanIdx,
                                    .uiLightingScale = lighting.uiLightingScale,
                                    .fDistortionAlpha = material.mfDistortionAlpha,
                                    .fDistortionIndex = material.mfDistortionIndex};
    material.Begin(draw);
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetWorldMatrix(world, true);
    state.SetVtxDesc(kVertexFormat, GX_DIRECT);
    SubmitStrips();
    material.End(draw);
}

// Sends one strip per row of cells. Neighbouring strips share a row of points, so two row buffers
// take turns and a row is evaluated once: 3 rows of cells need 4 evaluations instead of 6.
void GOProcMeshImp::SubmitStrips() const
{
    const ProcMeshRenderDefinition& def = *mpRenderDef;
    const GridRow grid{*this, def};
    const u32 uiColumns = def.uiCellsX + 1;
    MMAutoWorkBuffer<ProcMeshSurfacePoint> rows(2 * uiColumns);
    // Without working memory the mesh is left out for this draw; Render still closes the material.
    if (rows.GetCount() == 0)
        return;
    std::span<ProcMeshSurfacePoint> near = rows.Span().first(uiColumns);
    std::span<ProcMeshSurfacePoint> far = rows.Span().last(uiColumns);

    grid.Evaluate(0, near);
    for (u32 uiRow = 0; uiRow < def.uiCellsZ; ++uiRow) {
        grid.Evaluate(uiRow + 1, far);
        // The count must equal what the loop writes, two points per column, and fit the 16 bits of
        // a primitive's vertex count.
        gpRSMgrPtr->Begin(GX_TRIANGLESTRIP, kGRVtxFmt_World, 2 * uiColumns);
        for (u32 uiColumn = 0; uiColumn < uiColumns; ++uiColumn) {
            grid.Write(near[uiColumn], uiColumn, uiRow);
            grid.Write(far[uiColumn], uiColumn, uiRow + 1);
        }
        gpRSMgrPtr->End();
        // Exchanges the spans, not the points: the far row becomes the next strip's near one, and
        // the old near row is overwritten.
        std::swap(near, far);
    }
}
