#pragma once

#include "Engine/Graphics/GRLightGrid.h"

/// Keeps the light grids of the active environments. Owned by the graphics manager; main thread
/// only.
class GRLightGridsMgrBC {
public:
    /// Each is false if there was nothing to do.
    bool AddLightGrid(GRLightGrid* pGrid);
    bool RemoveLightGrid(GRLightGrid* pGrid);

    /// Writes six colours: the sum of the grids around a place whose environments those cameras
    /// see. Returns how many grids there were.
    u32 GetInterpolatedCube(const BUVector3& vWorldPos, u32 uiRenderCamMask,
                            BUVector3* pFaces) const;

private:
    using List = BUDoubleList<GRLightGrid>;

    List& GetListOf(const GRLightGrid& grid)
    {
        return grid.IsFallback() ? mpFallBackGrids : mpNonFallBackGrids;
    }
    bool IsListed(const GRLightGrid& grid)
    {
        return grid.GetPrev() || GetListOf(grid).GetHead() == &grid;
    }

    static u32 InternalInterpolateCube(const List& grids, const BUVector3& vWorldPos,
                                       u32 uiRenderCamMask, BUVector3* pFaces);

    List mpNonFallBackGrids;
    List mpFallBackGrids;
};
