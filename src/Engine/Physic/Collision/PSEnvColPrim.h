#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Physic/Collision/PSEnvMapColTri.h"

#include <span>

class PSShape;
struct PSShapeStorage;

/// A shape of the environment. Its map owns it, or the cache that copied it from an instance.
struct PSEnvColPrim {
    /// For a cache's copy number `uiCopy`: works out the shape's derived data, unless the cache's
    /// flags say that this has been done. They have room for the first 32 copies only.
    void PrecalcCopy(u32 uiCopy, u32& uiPrecalcFlags) const;

    PSShape* mpShape = nullptr;
    PSEnvColMaterial* mpColMaterial = nullptr;
    u32 muiCount = 0; ///< The mark of the last search that took it.
};

/// The primitives of a prop, in the prop's own space.
using PSEnvColPrimList = std::span<PSEnvColPrim* const>;

/// One placing of a prop. Owned by its map.
struct PSEnvColPrimInstances {
    /// A copy of one of the list's shapes, in world space and ready for tests.
    PSShape* PlaceShape(const PSEnvColPrim& prim, PSShapeStorage& storage, bool bNormalize) const;

    BUAABB mAabb; ///< In world space.
    BUMatrix mToWorldMat;
    const PSEnvColPrimList* mpEnvColPrimList = nullptr;
    u32 muiCount = 0; ///< The mark of the last search that took it.
};

/// The element of the environment behind a ray's best hit so far.
struct PSEnvRayContact {
    /// Writes the material's environment and index, and the triangle, to a hit record.
    void Describe(PSRayIntersectOut& out) const;

    PSEnvColMaterial* pMaterial = nullptr; ///< Null before the first hit.
    PSEnvMapColTri* pTriangle = nullptr;   ///< Null for a primitive, and for any thick ray.
    BUVector3 vNormal{0.0f};               ///< Not turned against the ray.
};
