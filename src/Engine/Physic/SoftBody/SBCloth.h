/*
 * Declares a soft body built as a rectangular cloth; callers should ask CanBuild first, because
 * the constructor does not check its parameters.
 */
#pragma once

#include "Engine/Physic/Bodies/PSSoftBody.h"

/// A grid of particles between four corners.
class SBCloth final : public PSSoftBody {
public:
    [[nodiscard]] static bool CanBuild(const SBClothParams& params);
    SBCloth(SBCreationFlags_e uiCreationFlags, const SBClothParams& params);

private:
    void PlaceParticles(const SBClothParams& params, u32 uiNbColumns, u32 uiNbRows);
    void LinkNeighbours(u32 uiNbColumns, u32 uiNbRows, bool bShear);
    void AddBendingLinks(u32 uiDistance);
};
