/*
 * Keeps light grids in two lists, ordinary and fallback, and sums those that cover a point. The
 * fallback list is asked only when no ordinary grid contributed. A grid's list follows from a flag
 * in its loaded header, so a grid must be loaded before it is added.
 */
#include "Engine/Graphics/GRLightGridsMgrBC.h"

#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

#include <algorithm>

namespace {

bool IsSeenBy(EnvironmentHandle hEnv, u32 uiRenderCamMask)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    const GROctree* pOctree =
        pPackage ? pPackage->GetRenderOctree(EnvironmentHandleGetIdx(hEnv)) : nullptr;
    // An environment with nothing to draw has no mask, and so hides its light from no camera.
    return !pOctree || (pOctree->muiRenderCamMask & uiRenderCamMask);
}

} // namespace

bool GRLightGridsMgrBC::AddLightGrid(GRLightGrid* pGrid)
{
    if (!pGrid || IsListed(*pGrid))
        return false;
    GetListOf(*pGrid).PushBack(pGrid);
    return true;
}

bool GRLightGridsMgrBC::RemoveLightGrid(GRLightGrid* pGrid)
{
    if (!pGrid || !IsListed(*pGrid))
        return false;
    GetListOf(*pGrid).Remove(pGrid);
    return true;
}

u32 GRLightGridsMgrBC::GetInterpolatedCube(const BUVector3& vWorldPos, u32 uiRenderCamMask,
                                           BUVector3* pFaces) const
{
    // Cleared once for both passes, since InternalInterpolateCube only adds. A first pass that
    // counts no grid has added nothing, so the second still starts from zero, and a place without
    // grids ends up black.
    std::fill_n(pFaces, kGRCubeFaceCount, kvZero);
    if (const u32 uiCount =
            InternalInterpolateCube(mpNonFallBackGrids, vWorldPos, uiRenderCamMask, pFaces))
        return uiCount;
    return InternalInterpolateCube(mpFallBackGrids, vWorldPos, uiRenderCamMask, pFaces);
}

u32 GRLightGridsMgrBC::InternalInterpolateCube(const List& grids, const BUVector3& vWorldPos,
                                               u32 uiRenderCamMask, BUVector3* pFaces)
{
    u32 uiCount = 0;
    for (const GRLightGrid* pGrid : grids) {
        BUVector3 vFaces[kGRCubeFaceCount];
        // vFaces may be used only after GetCubeLighting returns true, as it writes nothing for a
        // point outside the grid.
        if (!pGrid->IsActive() || !IsSeenBy(pGrid->mhEnvHandle, uiRenderCamMask) ||
            !pGrid->GetCubeLighting(vWorldPos, vFaces))
            continue;
        for (u32 i = 0; i < kGRCubeFaceCount; ++i)
            pFaces[i] += vFaces[i];
        ++uiCount;
    }
    return uiCount;
}
