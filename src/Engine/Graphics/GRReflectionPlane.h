#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUShapes.h"

class GROctree;
class RZTexture;

/// A flat mirror in an environment, which owns it. This console draws no mirrored views, so it has
/// no cameras.
class GRReflectionPlane final : public BUListNode<GRReflectionPlane> {
public:
    GRReflectionPlane() = default;
    GRReflectionPlane(const GRReflectionPlane&) = delete;
    GRReflectionPlane& operator=(const GRReflectionPlane&) = delete;
    ~GRReflectionPlane() { Free(); }

    /// Takes four corners. If the first three lie on a line, the normal is zero.
    void Init(const GROctree* pOctree, const BUVector3* pPoints, u32 uiTextureCRC);

    /// Lets go of the texture and the environment.
    void Free();

    BUVector3 mPoints[4] = {};
    BUPlane mPlane{};
    RZTexture* mpReflectionT = nullptr; ///< It holds a usage.
    const GROctree* mpOctree = nullptr;
    BUMatrix mReflectionMat{true};
};
