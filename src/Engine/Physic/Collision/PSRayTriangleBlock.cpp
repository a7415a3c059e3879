#include "Engine/Physic/Collision/PSRayTriangleBlock.h"

#include "Engine/Physic/PSRequestUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

void PSRayTriangleBlock::Set(u32 uiLane, const BUPlane& plane, const BUPlane (&edges)[3])
{
    for (u32 i = 0; i < 3; ++i) {
        fNormal[i][uiLane] = plane.mNormal[i];
        for (u32 e = 0; e < 3; ++e)
            fEdgeNormal[e][i][uiLane] = edges[e].mNormal[i];
    }
    fDist[uiLane] = plane.mfDist;
    for (u32 e = 0; e < 3; ++e)
        fEdgeDist[e][uiLane] = edges[e].mfDist;
}

u32 PSCrossTriangleBlockPlain(const PSRayTriangleBlock& block, const PSRayIntersectIn& in,
                              float fMaxK, PSRayTriangleCrossings& crossings)
{
    u32 uiCrossed = 0;
    for (u32 uiLane = 0; uiLane < PSRayTriangleBlock::kLanes; ++uiLane) {
        const BUPlane plane{block.GetNormal(uiLane), block.fDist[uiLane]};
        BUPlane edges[3];
        for (u32 e = 0; e < 3; ++e) {
            edges[e] = {{block.fEdgeNormal[e][0][uiLane], block.fEdgeNormal[e][1][uiLane],
                         block.fEdgeNormal[e][2][uiLane]},
                        block.fEdgeDist[e][uiLane]};
        }
        PSRequestUtils::ThinRayCrossing crossing;
        if (!PSRequestUtils::CrossesTriangle(plane, edges, in, fMaxK, crossing))
            continue;
        uiCrossed |= 1u << uiLane;
        crossings.fAlongNormal[uiLane] = crossing.fAlongNormal;
        crossings.fK[uiLane] = crossing.fK;
        for (u32 i = 0; i < 3; ++i)
            crossings.fPoint[i][uiLane] = crossing.vPoint[i];
    }
    return uiCrossed;
}

namespace {

// The rounding of the crossing test, as bounds on the errors of its float sums and products.
constexpr double kfUnit = 0x1p-24;
constexpr double kfGamma5 = 5 * kfUnit / (1 - 5 * kfUnit);

// The crossing test's own limits.
constexpr double kfMinApproach = 1e-6f;
constexpr double kfMinEdgeReach = 1e-4f;

// The largest slacks for which a block's bounds hold; a ray that needs more is not bounded.
constexpr double kfMaxHeightSlack = 0.25;
constexpr double kfMaxPointSlack = 1e-4;

// The ray's motion along an axis below which the ray counts as still on it, as the octree's walk
// has it.
constexpr float kfMinMotion = 1e-20f;

using Vec = std::array<double, 3>;

double DotOf(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec CrossOf(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double LengthOf(const Vec& a)
{
    return std::sqrt(DotOf(a, a));
}
double SumOfAbs(const Vec& a)
{
    return std::abs(a[0]) + std::abs(a[1]) + std::abs(a[2]);
}
double MaxOfAbs(const Vec& a)
{
    return std::max({std::abs(a[0]), std::abs(a[1]), std::abs(a[2])});
}

/// The solutions x of  rows · x = b  for the three right-hand sides wanted, by Cramer's rule:
/// x = Σ b_i · c_i / det, where c_i is the cross product of the two other rows.
struct Solver {
    explicit Solver(const std::array<Vec, 3>& rows)
        : columns{CrossOf(rows[1], rows[2]), CrossOf(rows[2], rows[0]), CrossOf(rows[0], rows[1])},
          fDet(DotOf(rows[0], columns[0]))
    {
    }

    [[nodiscard]] Vec Solve(const Vec& b) const
    {
        Vec x{};
        for (u32 i = 0; i < 3; ++i) {
            for (u32 a = 0; a < 3; ++a)
                x[a] += b[i] * columns[i][a] / fDet;
        }
        return x;
    }

    std::array<Vec, 3> columns;
    double fDet;
};

/// The box of one lane, in the form of the block's bounds; false if nothing bounds it.
struct LaneBounds {
    Vec vMin{}, vMax{};
    double fPerHeight = 0, fPerReach = 0;
};

/// The points that a crossing may take lie in  |n·p + d| ≤ T,  e_k·p + d_k ≤ R_k  for the three
/// edges. While the edges' normals, seen along n, surround it, that is a prism cut by two planes,
/// whose corners are where a plane of height ±T meets two edges:  [n; e_i; e_j] p = [±T − d;
/// R_i − d_i; R_j − d_j].  The box of those at T = 0 grows by |∂p/∂T| and |∂p/∂R| as T and R do.
bool BoundLane(const Vec& n, double d, const std::array<Vec, 3>& e, const Vec& dEdge,
               LaneBounds& out)
{
    const double fNormal = LengthOf(n);
    for (u32 i = 0; i < 3; ++i) {
        const u32 j = (i + 1) % 3;
        // Seen along n, each pair of edge normals turns the same way, and not barely.
        const double fTurn = DotOf(CrossOf(e[i], e[j]), n) / fNormal;
        const double fTurn0 = DotOf(CrossOf(e[0], e[1]), n) / fNormal;
        if (!(std::abs(fTurn) > 1e-6 * LengthOf(e[i]) * LengthOf(e[j])) ||
            (fTurn > 0) != (fTurn0 > 0))
            return false;
    }

    double fMaxEdge = 0;
    for (const Vec& edge : e)
        fMaxEdge = std::max(fMaxEdge, SumOfAbs(edge));

    // A first box with the test's own reach gives the size of the points, which the rounding of
    // the edges' distances grows with.
    const auto Corners = [&](const Vec& vReach, LaneBounds& box) {
        box.vMin = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        box.vMax = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (u32 i = 0; i < 3; ++i) {
            const u32 j = (i + 1) % 3;
            const Solver solver({n, e[i], e[j]});
            if (!(std::abs(solver.fDet) > 1e-12 * fNormal * LengthOf(e[i]) * LengthOf(e[j])))
                return false;
            const Vec p = solver.Solve({-d, vReach[i] - dEdge[i], vReach[j] - dEdge[j]});
            box.fPerHeight = std::max(box.fPerHeight, MaxOfAbs(solver.Solve({1, 0, 0})));
            box.fPerReach = std::max(box.fPerReach, MaxOfAbs(solver.Solve({0, 1, 0})) +
                                                        MaxOfAbs(solver.Solve({0, 0, 1})));
            for (u32 a = 0; a < 3; ++a) {
                box.vMin[a] = std::min(box.vMin[a], p[a]);
                box.vMax[a] = std::max(box.vMax[a], p[a]);
            }
        }
        box.fPerReach *= fMaxEdge;
        return std::isfinite(box.fPerHeight) && std::isfinite(box.fPerReach);
    };
    const auto Size = [&](const LaneBounds& box) {
        return std::max(MaxOfAbs(box.vMin), MaxOfAbs(box.vMax)) +
               kfMaxHeightSlack * box.fPerHeight + kfMaxPointSlack * box.fPerReach;
    };

    LaneBounds first;
    if (!Corners({kfMinEdgeReach, kfMinEdgeReach, kfMinEdgeReach}, first))
        return false;
    const double fSize = Size(first) * 1.001 + 1;
    Vec vReach;
    for (u32 k = 0; k < 3; ++k)
        vReach[k] = kfMinEdgeReach + kfGamma5 * (SumOfAbs(e[k]) * fSize + std::abs(dEdge[k])) +
                    SumOfAbs(e[k]) * 2 * kfUnit * fSize;
    if (!Corners(vReach, out) || !(Size(out) + 1e-3 < fSize))
        return false;

    // Edges that lean towards each other meet at an apex, which must lie beyond both heights.
    const Solver apex(e);
    if (std::abs(apex.fDet) > 1e-12 * LengthOf(e[0]) * LengthOf(e[1]) * LengthOf(e[2])) {
        for (const double fExtra : {0.0, kfMaxPointSlack * fMaxEdge}) {
            const Vec p = apex.Solve({vReach[0] + fExtra - dEdge[0], vReach[1] + fExtra - dEdge[1],
                                      vReach[2] + fExtra - dEdge[2]});
            if (!(std::abs(DotOf(n, p) + d) > 2 * kfMaxHeightSlack * fNormal))
                return false;
        }
    }

    // Room for the corners' own rounding, and for the rounding of the crossing's point.
    const double fRoom = 1e-6 + 4 * kfUnit * fSize;
    for (u32 a = 0; a < 3; ++a) {
        out.vMin[a] -= fRoom;
        out.vMax[a] += fRoom;
    }
    return true;
}

float Down(double f)
{
    return std::nextafter(static_cast<float>(f), -kfFloatMax);
}
float Up(double f)
{
    return std::nextafter(static_cast<float>(f), kfFloatMax);
}

} // namespace

PSRayBlockBounds PSBoundRayTriangleBlock(const PSRayTriangleBlock& block)
{
    constexpr PSRayBlockBounds kAllSpace{
        {-kfFloatMax, -kfFloatMax, -kfFloatMax}, 0, {kfFloatMax, kfFloatMax, kfFloatMax}, 0};
    Vec vMin{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec vMax{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double fPerHeight = 0, fPerReach = 0;
    for (u32 uiLane = 0; uiLane < PSRayTriangleBlock::kLanes; ++uiLane) {
        const Vec n{block.fNormal[0][uiLane], block.fNormal[1][uiLane], block.fNormal[2][uiLane]};
        // A ray never comes near enough to the plane of a lane without a normal to cross it.
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            continue;
        std::array<Vec, 3> e;
        Vec dEdge;
        for (u32 k = 0; k < 3; ++k) {
            e[k] = {block.fEdgeNormal[k][0][uiLane], block.fEdgeNormal[k][1][uiLane],
                    block.fEdgeNormal[k][2][uiLane]};
            dEdge[k] = block.fEdgeDist[k][uiLane];
        }
        LaneBounds lane;
        if (!BoundLane(n, block.fDist[uiLane], e, dEdge, lane))
            return kAllSpace;
        for (u32 a = 0; a < 3; ++a) {
            vMin[a] = std::min(vMin[a], lane.vMin[a]);
            vMax[a] = std::max(vMax[a], lane.vMax[a]);
        }
        fPerHeight = std::max(fPerHeight, lane.fPerHeight);
        fPerReach = std::max(fPerReach, lane.fPerReach);
    }
    if (!(vMin[0] <= vMax[0]))
        return {{0, 0, 0}, 0, {0, 0, 0}, 0}; // no lane can be crossed; any box will do
    const auto Fits = [](double f) { return std::abs(f) < 1e30; };
    if (!Fits(vMin[0]) || !Fits(vMin[1]) || !Fits(vMin[2]) || !Fits(vMax[0]) || !Fits(vMax[1]) ||
        !Fits(vMax[2]) || !Fits(fPerHeight) || !Fits(fPerReach))
        return kAllSpace;
    return {{Down(vMin[0]), Down(vMin[1]), Down(vMin[2])},
            Up(fPerHeight * 1.01),
            {Up(vMax[0]), Up(vMax[1]), Up(vMax[2])},
            Up(fPerReach * 1.01)};
}

PSRayBlockBounds PSJoinRayBlockBounds(const PSRayBlockBounds& a, const PSRayBlockBounds& b)
{
    PSRayBlockBounds joined;
    for (u32 i = 0; i < 3; ++i) {
        joined.fMin[i] = BUMin(a.fMin[i], b.fMin[i]);
        joined.fMax[i] = BUMax(a.fMax[i], b.fMax[i]);
    }
    joined.fPerHeight = BUMax(a.fPerHeight, b.fPerHeight);
    joined.fPerReach = BUMax(a.fPerReach, b.fPerReach);
    return joined;
}

// A crossing at the fraction k of a ray that clears its plane, |a| ≥ kfMinApproach with
// a = fl(r·n), lies where the exact segment o + r·k has  |n·p + d| ≤ k·δa + δh·(1 + 2·δa/|a|),
// with δa and δh the errors of the sums r·n and n·o + d; its point is off o + r·k by rounding.
bool PSThinRaySegment::Set(const PSRayIntersectIn& in, float fMaxK, float fMaxPlaneDist,
                           float fMaxNormal)
{
    if (in.fRadius != 0.0f || !(fMaxK >= 0.0f && fMaxK <= 1e6f))
        return false;
    double fRaySum = 0, fOriginSum = 0, fRayMax = 0;
    uiStill = 0;
    for (u32 i = 0; i < 3; ++i) {
        if (!std::isfinite(in.origin[i]) || !std::isfinite(in.ray[i]))
            return false;
        fOrigin[i] = in.origin[i];
        const bool bMoves = BUAbs(in.ray[i]) > kfMinMotion;
        fInverse[i] = bMoves ? 1.0f / in.ray[i] : 0.0f;
        uiStill |= u32{!bMoves} << i;
        fRaySum += std::abs(double{in.ray[i]});
        fOriginSum += std::abs(double{in.origin[i]});
        fRayMax = std::max(fRayMax, std::abs(double{in.ray[i]}));
    }
    fOrigin[3] = fInverse[3] = 0.0f;

    const double fAlongError = kfGamma5 * fMaxNormal * fRaySum;
    const double fHeightError = kfGamma5 * (fMaxNormal * fOriginSum + fMaxPlaneDist);
    const double fHeight = (fMaxK * (1 + 2 * kfUnit) * fAlongError +
                            fHeightError * (1 + 2 * fAlongError / (kfMinApproach * 0.99))) *
                           1.01;
    const double fPoint = 2 * kfUnit * fRayMax * fMaxK * 1.01;
    if (!(fHeight <= kfMaxHeightSlack && fPoint <= kfMaxPointSlack))
        return false;
    fHeightSlack = Up(fHeight);
    fPointSlack = Up(fPoint);
    return true;
}

bool PSMayCrossBlockPlain(const PSThinRaySegment& ray, const PSRayBlockBounds& bounds, float fMaxK)
{
    const float fGrowth = ray.fHeightSlack * bounds.fPerHeight + ray.fPointSlack * bounds.fPerReach;
    float fNear = 0.0f;
    float fFar = fMaxK;
    for (u32 i = 0; i < 3; ++i) {
        const float fLow = bounds.fMin[i] - fGrowth - ray.fOrigin[i];
        const float fHigh = bounds.fMax[i] + fGrowth - ray.fOrigin[i];
        if (ray.uiStill >> i & 1) {
            if (!(fLow <= 0.0f && fHigh >= 0.0f))
                return false;
            continue;
        }
        const float fAtLow = fLow * ray.fInverse[i];
        const float fAtHigh = fHigh * ray.fInverse[i];
        fNear = BUMax(fNear, BUMin(fAtLow, fAtHigh));
        fFar = BUMin(fFar, BUMax(fAtLow, fAtHigh));
    }
    return fNear <= fFar + fMaxK * kfRaySegmentSlack;
}
