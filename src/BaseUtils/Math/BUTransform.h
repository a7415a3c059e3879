#pragma once

#include "BaseUtils/Math/BUMatrix.h"

/// A pose as animation stores and blends it. Scale applies first, then rotation, then translation.
struct CMTransforms {
    BUVector3 trans;
    BUQuaternion rot;
    BUVector3 scale;

    static constexpr CMTransforms Identity()
    {
        return {kvZero, BUQuaternion::Identity(), BUVector3(1.0f)};
    }
};
static_assert(sizeof(CMTransforms) == 40);

struct BUTransform {
    /// Runs for every animated bone in every frame, so it multiplies no matrices.
    static constexpr BUMatrix TRSToMatrix(const CMTransforms& trs)
    {
        const BUMatrix3 axes = BUMatrix3::Rotation(trs.rot);
        return {axes.Right() * trs.scale.x, axes.Up() * trs.scale.y, axes.At() * trs.scale.z,
                trs.trans};
    }

    static void TRSToMatrix(const CMTransforms& trs, BUMatrix& mat)
    {
        BUPrefetch(&mat);
        mat = TRSToMatrix(trs);
    }
};
