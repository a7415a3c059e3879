#pragma once

#include "Engine/Graphics/GRDelayedDeletion.h"

class RZProjectedDecal;

/// A picture projected onto the world. It has no entry in the clip tree yet.
class GRProjectedDecal : public GRDelayedDeletion {
public:
    /// Gives the decal a box entry, which is in the clip tree unless its camera mask is 0.
    void EnterClipTree() {}

    /// A change from or to 0 also puts the decal's entry into the clip tree, or takes it out.
    void SetRenderCamMask(u32) {}

    RZProjectedDecal* mpRZProjDecal = nullptr;
};
