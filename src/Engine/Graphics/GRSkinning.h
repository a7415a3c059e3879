#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Graphics/GRVertexFormat.h"

#include <span>

/// What all morph targets together add to one vertex.
struct GRMorphOffset {
    BUVector3 vPosition;
    BUVector3 vNormal;
};

/// A position and a normal, as the GPU reads them.
inline constexpr u32 kGRDeformedVertexSize = kVtxPositionSize + kVtxNormalSize;

/// Morphs the vertices of an array, then skins them by their four weights, and writes
/// kGRDeformedVertexSize bytes for each. Without offsets or without a palette that step is left
/// out. A place beyond the palette counts as its last. Any thread.
void GRDeformVertices(std::span<const u8> vertices, s32 iFormat, u32 uiStride,
                      std::span<const GRMorphOffset> offsets, std::span<const BUMatrix> palette,
                      u8* pOut);
