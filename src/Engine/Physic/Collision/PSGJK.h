#pragma once

#include "Engine/Physic/Collision/PSShape.h"

/// Every point of one convex shape less every point of another, in the first one's space. It
/// contains the origin exactly when the two overlap.
class PSMinkowskiDiff {
public:
    PSMinkowskiDiff(const PSConvexPrim* pPrim0, const BUMatrix& transform0,
                    const PSConvexPrim* pPrim1, const BUMatrix& transform1, bool bUseMargin);

    [[nodiscard]] BUVector3 Support0(const BUVector3& vDir) const;
    [[nodiscard]] BUVector3 Support1(const BUVector3& vDir) const;

private:
    [[nodiscard]] BUVector3 GetLocalSupport(u32 uiPrim, const BUVector3& vDir) const;

    const PSConvexPrim* mpPrims[2];
    BUMatrix mToShape0;  ///< For points of the second shape.
    BUMatrix3 mToShape1; ///< For directions of the first.
    bool mbUseMargin;
};

enum PSPenetrationStatus_e : u32 {
    kPSPenetrationStatus_Valid, ///< The shapes are apart.
    kPSPenetrationStatus_Inside,
    kPSPenetrationStatus_Failed,
};

/// Decides whether a difference of shapes contains the origin, and leaves a simplex that shows it.
/// Lives on the stack of one query.
class PSGJK {
public:
    struct PSVertex {
        BUVector3 mDirection; ///< Of unit length.
        BUVector3 mPos;       ///< The difference's farthest point that way.
    };

    struct PSSimplex {
        PSVertex vertices[4];
        float fP[4]; ///< The vertices' weights in the nearest point to the origin.
        u32 uiRank = 0;
    };

    explicit PSGJK(const PSMinkowskiDiff& shape) : mShape(shape) {}

    PSPenetrationStatus_e Evaluate(const BUVector3& vGuess);

    /// Grows a simplex that touches the origin into a tetrahedron with volume.
    bool EncloseOrigin();

    [[nodiscard]] PSVertex GetSupport(const BUVector3& vDir) const;

    /// Six times the signed volume of a full simplex.
    [[nodiscard]] float GetVolume() const;

    PSSimplex mSimplex;
    float mfDistance = 0.0f; ///< Between shapes that are apart.

private:
    PSPenetrationStatus_e Search();
    bool ReduceSimplex();
    bool EncloseAlong(const BUVector3& vDir);
    const BUVector3& AppendVertice(const BUVector3& vDir);
    void RemoveVertice() { --mSimplex.uiRank; }

    const PSMinkowskiDiff& mShape;
    BUVector3 mRay{0.0f}; ///< The simplex's nearest point to the origin.
};
