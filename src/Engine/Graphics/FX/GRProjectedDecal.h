#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/DistanceFadeTransitionInfo.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

class ANMaterialAnim;
class RZProjectedDecal;

using ProjectedDecalHandle = u32;

enum GRProjectedDecalFlags_e : u16 {
    kProjDecalFlag_InClipTree = 0x1,
};
API_FLAG_OPERATORS(GRProjectedDecalFlags_e)

/// A box in the world onto which a decal material is projected. It keeps no triangles: it is a
/// visibility box with a transform. Owned by its package, in an array that goes by delayed
/// deletion; main thread only.
class GRProjectedDecalBC : public GRClippableBox, public GRDelayedDeletion {
public:
    GRProjectedDecalBC() = default;
    GRProjectedDecalBC(const GRProjectedDecalBC&) = delete;
    GRProjectedDecalBC& operator=(const GRProjectedDecalBC&) = delete;
    ~GRProjectedDecalBC() override;

    /// The box around the unit cube, from -0.5 to 0.5, that mWorldMat carries. After each change
    /// of the transform.
    virtual void UpdateClippingBoundingVolume();

    /// Gives the decal a box entry, which is in the clip tree unless its camera mask is 0.
    void EnterClipTree();

    DistanceFadeTransitionInfo mFadeInfo;
    RZProjectedDecal* mpRZProjDecal = nullptr; ///< Holds a usage and asks for its texels.
    u32 muiCRC = 0;
    u16 mui16Priority = 0;
    GRProjectedDecalFlags_e mui16Flags{};
    BUMatrix mWorldMat{true}; ///< Its rows are the box's whole edges, then its centre.
    BUMatrix mViewProjMat{true};
    ProjectedDecalHandle mhHandle = 0xFFFFFFFF;
    ANMaterialAnim* mpMatAnim = nullptr;
    BUVector4 mvColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
};

class GRProjectedDecalImp : public GRProjectedDecalBC {};

/// The console draws these boxes with nothing: they only take part in visibility.
class GRProjectedDecal final : public GRProjectedDecalImp {
public:
    GRProjectedDecal* mpPrev = nullptr;
    GRProjectedDecal* mpNext = nullptr;
};
