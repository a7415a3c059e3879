/*
 * Keeps up to four difference points of two shapes and finds the point of their simplex nearest to
 * the origin. A query calls Reset, then takes turns between AddVertex and Closest. Adding or
 * moving points only marks the cached answer as stale; the next Closest or ComputePoints picks a
 * routine by the number of corners, blends both shapes' points with the weights found and drops
 * the corners without a share. That makes room for the next point, unless the origin is inside a
 * tetrahedron or no valid answer was found.
 */
#include "Engine/Physic/Collision/PSVoronoiSimplexSolver.h"

#include "Platform/Assert.h"

namespace {

// Each bit is 1 shifted by the corner's index, which ReduceVertices relies on.
enum Corners_e : u32 { kA = 1, kB = 2, kC = 4, kD = 8 };

// The point that these functions approach is always the origin.

void ClosestPtPointSegment(const BUVector3& a, const BUVector3& b,
                           PSSubSimplexClosestResult& result)
{
    const BUVector3 ab = b - a;
    // How far the origin lies along ab, times the length of ab. For a = (-1, 2, 0) and b = (3, 2,
    // 0) it is 4 of 16, so the point is (0, 2, 0) with weights 0.75 and 0.25. Equal corners give 0
    // and return a before any division.
    const float fAlong = -Dot(a, ab);
    if (fAlong <= 0.0f)
        return result.Set(a, kA, 1.0f, 0.0f, 0.0f);
    if (fAlong >= SqrLength(ab))
        return result.Set(b, kB, 0.0f, 1.0f, 0.0f);
    const float fT = fAlong / SqrLength(ab);
    result.Set(a + ab * fT, kA | kB, 1.0f - fT, fT, 0.0f);
}

/// Points of a rounded shape crowd together into slivers, whose weights are small differences of
/// large products: in single precision they would be noise.
double PreciseDot(const BUVector3& a, const BUVector3& b)
{
    return double{a.x} * double{b.x} + double{a.y} * double{b.y} + double{a.z} * double{b.z};
}

// Tries the regions of the corners and edges in turn, and takes the inside of the face only when
// none of them holds the origin.
void ClosestPtPointTriangle(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                            PSSubSimplexClosestResult& result)
{
    // How far along ab and along ac the origin lies from each corner.
    const BUVector3 ab = b - a;
    const BUVector3 ac = c - a;
    const double fFromAOnAB = -PreciseDot(ab, a), fFromAOnAC = -PreciseDot(ac, a);
    if (fFromAOnAB <= 0.0 && fFromAOnAC <= 0.0)
        return result.Set(a, kA, 1.0f, 0.0f, 0.0f);

    const double fFromBOnAB = -PreciseDot(ab, b), fFromBOnAC = -PreciseDot(ac, b);
    if (fFromBOnAB >= 0.0 && fFromBOnAC <= fFromBOnAB)
        return result.Set(b, kB, 0.0f, 1.0f, 0.0f);

    // Proportional to the signed area opposite c, so it is not positive when the origin lies on or
    // beyond edge ab. The last comparison keeps the divisor, the squared length of ab, above zero.
    const double fShareOfC = fFromAOnAB * fFromBOnAC - fFromBOnAB * fFromAOnAC;
    if (fShareOfC <= 0.0 && fFromAOnAB >= 0.0 && fFromBOnAB <= 0.0 && fFromAOnAB > fFromBOnAB) {
        const auto fT = static_cast<float>(fFromAOnAB / (fFromAOnAB - fFromBOnAB));
        return result.Set(a + ab * fT, kA | kB, 1.0f - fT, fT, 0.0f);
    }

    const double fFromCOnAB = -PreciseDot(ab, c), fFromCOnAC = -PreciseDot(ac, c);
    if (fFromCOnAC >= 0.0 && fFromCOnAB <= fFromCOnAC)
        return result.Set(c, kC, 0.0f, 0.0f, 1.0f);

    const double fShareOfB = fFromCOnAB * fFromAOnAC - fFromAOnAB * fFromCOnAC;
    if (fShareOfB <= 0.0 && fFromAOnAC >= 0.0 && fFromCOnAC <= 0.0 && fFromAOnAC > fFromCOnAC) {
        const auto fT = static_cast<float>(fFromAOnAC / (fFromAOnAC - fFromCOnAC));
        return result.Set(a + ac * fT, kA | kC, 1.0f - fT, 0.0f, fT);
    }

    const double fShareOfA = fFromBOnAB * fFromCOnAC - fFromCOnAB * fFromBOnAC;
    const double fPastB = fFromBOnAC - fFromBOnAB;
    const double fBeforeC = fFromCOnAB - fFromCOnAC;
    // Both distances must be positive, so their sum, the squared length of bc, can be divided by.
    if (fShareOfA <= 0.0 && fPastB > 0.0 && fBeforeC > 0.0) {
        const auto fT = static_cast<float>(fPastB / (fPastB + fBeforeC));
        return result.Set(Lerp(b, c, fT), kB | kC, 0.0f, 1.0f - fT, fT);
    }

    const double fScale = 1.0 / (fShareOfA + fShareOfB + fShareOfC);
    const auto fB = static_cast<float>(fShareOfB * fScale);
    const auto fC = static_cast<float>(fShareOfC * fScale);
    // Rounding can take 1 - fB - fC just below zero, and IsValid would then refuse a good answer.
    result.Set(a + ab * fB + ac * fC, kA | kB | kC, BUMax(1.0f - fB - fC, 0.0f), fB, fC);
}

/// Whether the plane of a, b and c lies between the origin and d. If d is all but in that plane the
/// sides cannot be told apart, and the face may hold the nearest point as well as any other.
bool PointOutsideOfPlane(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                         const BUVector3& d)
{
    // Limits the sine of the angle between d - a and the plane to 1e-4. A face without area also
    // counts as outside.
    constexpr float kfFlatSineSq = 1e-8f;
    const BUVector3 vNormal = Cross(b - a, c - a);
    const float fVolume = Dot(d - a, vNormal);
    // Both factors share the normal, so its direction does not matter. With the plane at z = 1, a
    // unit normal along z and d at z = 3, they are 1 and 2: the positive product puts the origin
    // on the far side from d.
    return BUSqr(fVolume) <= kfFlatSineSq * SqrLength(vNormal) * SqrLength(d - a) ||
           Dot(a, vNormal) * fVolume > 0.0f;
}

/// Returns false if the origin is inside, or no face that it is outside of gives an answer.
bool ClosestPtPointTetrahedron(const BUVector3 (&corners)[4], PSSubSimplexClosestResult& result)
{
    // Three corners of a face, then the one opposite.
    constexpr u8 kFaces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};

    result = {kvZero, {}, false, kA | kB | kC | kD};
    bool bOutside = false;
    float fBest = kfFloatMax;
    for (const auto& face : kFaces) {
        const auto [a, b, c, d] = face;
        // The origin can be outside several faces at once, so each of them is tried and the
        // nearest answer wins.
        if (!PointOutsideOfPlane(corners[a], corners[b], corners[c], corners[d]))
            continue;
        bOutside = true;
        PSSubSimplexClosestResult onFace;
        ClosestPtPointTriangle(corners[a], corners[b], corners[c], onFace);
        if (!onFace.IsValid() || SqrLength(onFace.mClosestPointOnSimplex) >= fBest)
            continue;
        fBest = SqrLength(onFace.mClosestPointOnSimplex);
        result = {onFace.mClosestPointOnSimplex, {}, false, 0};
        for (u32 i = 0; i < 3; ++i) {
            result.mfBarycentricCoordinates[face[i]] = onFace.mfBarycentricCoordinates[i];
            // Moves the bit from the face's numbering to the tetrahedron's. On face {0, 2, 3},
            // used corners a and c become corners 0 and 3, which is mask 9.
            result.muiUsedVertices |= (onFace.muiUsedVertices >> i & 1) << face[i];
        }
    }
    // Tells the two false results apart: degenerate means outside but without a valid face,
    // otherwise the origin is inside.
    result.mbDegenerate = bOutside && fBest == kfFloatMax;
    return bOutside && !result.mbDegenerate;
}

} // namespace

void PSVoronoiSimplexSolver::Reset()
{
    constexpr float kfFarAway = 1e18f;

    muiNbVertices = 0;
    mbCachedValidClosest = false;
    mbNeedsUpdate = true;
    // Keeps IsInSimplex from matching an ordinary first point against a leftover value.
    mLastW.Set(kfFarAway);
    mCachedPt0 = mCachedPt1 = mCachedVector = kvZero;
}

void PSVoronoiSimplexSolver::AddVertex(const BUVector3& w, const BUVector3& vPoint0,
                                       const BUVector3& vPoint1)
{
    // The point w must really be vPoint0 - vPoint1: regions are found from w, but the resulting
    // vector is blended from the two points.
    mLastW = mSimplexVectorW[muiNbVertices] = w;
    mSimplexPoints0[muiNbVertices] = vPoint0;
    mSimplexPoints1[muiNbVertices] = vPoint1;
    ++muiNbVertices;
    mbNeedsUpdate = true;
}

void PSVoronoiSimplexSolver::MovePoints0(const BUVector3& vPoint0)
{
    // Every corner shares the one point of the first shape, so only the differences need
    // recomputing. mLastW stays as it was when added.
    for (u32 i = 0; i < muiNbVertices; ++i) {
        mSimplexPoints0[i] = vPoint0;
        mSimplexVectorW[i] = vPoint0 - mSimplexPoints1[i];
    }
    mbNeedsUpdate = true;
}

bool PSVoronoiSimplexSolver::Closest(BUVector3& vClosest)
{
    const bool bValid = UpdateClosestVectorAndPoints();
    vClosest = mCachedVector;
    return bValid;
}

bool PSVoronoiSimplexSolver::ComputePoints(BUVector3& vPoint0, BUVector3& vPoint1)
{
    const bool bValid = UpdateClosestVectorAndPoints();
    vPoint0 = mCachedPt0;
    vPoint1 = mCachedPt1;
    return bValid;
}

bool PSVoronoiSimplexSolver::IsInSimplex(const BUVector3& w) const
{
    for (u32 i = 0; i < muiNbVertices; ++i) {
        if (mSimplexVectorW[i] == w)
            return true;
    }
    // The last point may already have been dropped by ReduceVertices, and a search that finds it
    // again must still see it as a repeat.
    return w == mLastW;
}

bool PSVoronoiSimplexSolver::UpdateClosestVectorAndPoints()
{
    if (!mbNeedsUpdate)
        return mbCachedValidClosest;
    mbNeedsUpdate = false;
    mbCachedValidClosest = false;

    const auto& w = mSimplexVectorW;
    switch (muiNbVertices) {
    case 0: return false;
    case 1: mCachedBC.Set(w[0], kA, 1.0f, 0.0f, 0.0f); break;
    case 2: ClosestPtPointSegment(w[0], w[1], mCachedBC); break;
    case 3: ClosestPtPointTriangle(w[0], w[1], w[2], mCachedBC); break;
    default:
        if (ClosestPtPointTetrahedron(w, mCachedBC))
            break;
        // With the origin inside, all four corners stay and the vector is zero. The two cached
        // points are not blended anew, so ComputePoints gives their earlier values.
        mbCachedValidClosest = !mCachedBC.mbDegenerate;
        if (mbCachedValidClosest)
            mCachedVector = kvZero;
        return mbCachedValidClosest;
    }

    mbCachedValidClosest = mCachedBC.IsValid();
    if (mbCachedValidClosest) {
        // The order is fixed. Blending needs the corners in the slots that the weights refer to,
        // dropping corners reshuffles those slots, and squaring up looks at the corners that
        // remain.
        BlendPoints();
        ReduceVertices(mCachedBC.muiUsedVertices);
        SquareUpVector();
    }
    return mbCachedValidClosest;
}

void PSVoronoiSimplexSolver::BlendPoints()
{
    mCachedPt0 = mCachedPt1 = kvZero;
    for (u32 i = 0; i < muiNbVertices; ++i) {
        mCachedPt0 += mSimplexPoints0[i] * mCachedBC.mfBarycentricCoordinates[i];
        mCachedPt1 += mSimplexPoints1[i] * mCachedBC.mfBarycentricCoordinates[i];
    }
    mCachedVector = mCachedPt0 - mCachedPt1;
}

/// The nearest point stands square to the edge or face that it lies on. Blending far corners tilts
/// it a little, and across a large face that little is enough to stall a search.
void PSVoronoiSimplexSolver::SquareUpVector()
{
    // For an edge, the part along it is removed: (0.01, 2, 0) over an edge along x becomes (0, 2,
    // 0). For a face, only the part along its normal is kept. The cached points are left as
    // blended.
    const auto& w = mSimplexVectorW;
    if (muiNbVertices == 2) {
        const BUVector3 vEdge = NormalizedOr(w[1] - w[0], kvZero);
        mCachedVector -= vEdge * Dot(mCachedVector, vEdge);
    } else if (muiNbVertices == 3) {
        const BUVector3 vNormal = NormalizedOr(Cross(w[1] - w[0], w[2] - w[0]), kvZero);
        // Without this test a face of no area would turn the vector into zero, which reads as the
        // origin being inside.
        if (vNormal != kvZero)
            mCachedVector = vNormal * Dot(mCachedVector, vNormal);
    }
}

void PSVoronoiSimplexSolver::ReduceVertices(u32 uiUsedVertices)
{
    // Runs downwards because RemoveVertex fills a gap with the last corner, which has then already
    // been judged. With mask 9, removing 2 moves corner 3 into slot 2, and removing 1 moves it on
    // to slot 1, leaving corners 0 and 3.
    for (u32 i = muiNbVertices; i-- > 0;) {
        if (!(uiUsedVertices & 1 << i))
            RemoveVertex(i);
    }
}

// All three arrays move together, so a slot still describes one point. The order of corners is not
// kept, and the weights in mCachedBC no longer match the slots afterwards.
void PSVoronoiSimplexSolver::RemoveVertex(u32 uiIndex)
{
    BUAssert(uiIndex < muiNbVertices);
    --muiNbVertices;
    mSimplexVectorW[uiIndex] = mSimplexVectorW[muiNbVertices];
    mSimplexPoints0[uiIndex] = mSimplexPoints0[muiNbVertices];
    mSimplexPoints1[uiIndex] = mSimplexPoints1[muiNbVertices];
}
