#pragma once

#include "BaseUtils/Math/BUVector3.h"

/// The point of a simplex that is nearest to the origin, as a blend of the simplex's corners.
struct PSSubSimplexClosestResult {
    /// Takes the weights of the first three corners.
    void Set(const BUVector3& vPoint, u32 uiUsedVertices, float fA, float fB, float fC)
    {
        *this = {vPoint, {fA, fB, fC, 0.0f}, false, uiUsedVertices};
    }

    [[nodiscard]] bool IsValid() const
    {
        const auto [fA, fB, fC, fD] = mfBarycentricCoordinates;
        return fA >= 0.0f && fB >= 0.0f && fC >= 0.0f && fD >= 0.0f;
    }

    BUVector3 mClosestPointOnSimplex;
    float mfBarycentricCoordinates[4];
    bool mbDegenerate;
    u32 muiUsedVertices; ///< Bit i for corner i.
};

/// A simplex of up to four points of the difference of two convex shapes. It finds its nearest
/// point to the origin by the region that the origin lies in, and drops the corners that this does
/// not need. Lives on the stack of one query, which calls Reset first.
class PSVoronoiSimplexSolver {
public:
    static constexpr u32 kMaxVertices = 4;

    void Reset();

    /// Adds w = vPoint0 - vPoint1, one point of each shape. The simplex must not be full.
    void AddVertex(const BUVector3& w, const BUVector3& vPoint0, const BUVector3& vPoint1);

    /// For a first shape that is a single point: moves it.
    void MovePoints0(const BUVector3& vPoint0);

    /// The nearest point; zero if the simplex contains the origin. False if the simplex is empty or
    /// has collapsed, and the last good answer is given.
    bool Closest(BUVector3& vClosest);

    /// The two shapes' points whose difference is the nearest point.
    bool ComputePoints(BUVector3& vPoint0, BUVector3& vPoint1);

    /// Whether exactly this point is a corner, or was the last one added.
    [[nodiscard]] bool IsInSimplex(const BUVector3& w) const;
    [[nodiscard]] bool IsFull() const { return muiNbVertices == kMaxVertices; }

private:
    bool UpdateClosestVectorAndPoints();
    void BlendPoints();
    void SquareUpVector();
    void ReduceVertices(u32 uiUsedVertices);
    void RemoveVertex(u32 uiIndex);

    PSSubSimplexClosestResult mCachedBC;
    BUVector3 mSimplexVectorW[kMaxVertices];
    BUVector3 mSimplexPoints0[kMaxVertices];
    BUVector3 mSimplexPoints1[kMaxVertices];
    BUVector3 mLastW;
    BUVector3 mCachedPt0;
    BUVector3 mCachedPt1;
    BUVector3 mCachedVector;
    u32 muiNbVertices;
    bool mbCachedValidClosest;
    bool mbNeedsUpdate;
};
