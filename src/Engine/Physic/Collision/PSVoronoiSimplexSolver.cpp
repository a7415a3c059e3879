#include "Engine/Physic/Collision/PSVoronoiSimplexSolver.h"

namespace {

enum Corners_e : u32 { kA = 1, kB = 2, kC = 4, kD = 8 };

enum PlaneSide_e : s32 { kSide_Degenerate = -1, kSide_Inside, kSide_Outside };

// The point that these functions approach is always the origin.

void ClosestPtPointSegment(const BUVector3& a, const BUVector3& b,
                           PSSubSimplexClosestResult& result)
{
    const BUVector3 ab = b - a;
    const float fAlong = -Dot(a, ab);
    if (fAlong <= 0.0f)
        return result.Set(a, kA, 1.0f, 0.0f, 0.0f);
    if (fAlong >= SqrLength(ab))
        return result.Set(b, kB, 0.0f, 1.0f, 0.0f);
    const float fT = fAlong / SqrLength(ab);
    result.Set(a + ab * fT, kA | kB, 1.0f - fT, fT, 0.0f);
}

void ClosestPtPointTriangle(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                            PSSubSimplexClosestResult& result)
{
    // How far along ab and along ac the origin lies from each corner.
    const BUVector3 ab = b - a;
    const BUVector3 ac = c - a;
    const float fFromAOnAB = -Dot(ab, a), fFromAOnAC = -Dot(ac, a);
    if (fFromAOnAB <= 0.0f && fFromAOnAC <= 0.0f)
        return result.Set(a, kA, 1.0f, 0.0f, 0.0f);

    const float fFromBOnAB = -Dot(ab, b), fFromBOnAC = -Dot(ac, b);
    if (fFromBOnAB >= 0.0f && fFromBOnAC <= fFromBOnAB)
        return result.Set(b, kB, 0.0f, 1.0f, 0.0f);

    const float fShareOfC = fFromAOnAB * fFromBOnAC - fFromBOnAB * fFromAOnAC;
    if (fShareOfC <= 0.0f && fFromAOnAB >= 0.0f && fFromBOnAB <= 0.0f && fFromAOnAB > fFromBOnAB) {
        const float fT = fFromAOnAB / (fFromAOnAB - fFromBOnAB);
        return result.Set(a + ab * fT, kA | kB, 1.0f - fT, fT, 0.0f);
    }

    const float fFromCOnAB = -Dot(ab, c), fFromCOnAC = -Dot(ac, c);
    if (fFromCOnAC >= 0.0f && fFromCOnAB <= fFromCOnAC)
        return result.Set(c, kC, 0.0f, 0.0f, 1.0f);

    const float fShareOfB = fFromCOnAB * fFromAOnAC - fFromAOnAB * fFromCOnAC;
    if (fShareOfB <= 0.0f && fFromAOnAC >= 0.0f && fFromCOnAC <= 0.0f && fFromAOnAC > fFromCOnAC) {
        const float fT = fFromAOnAC / (fFromAOnAC - fFromCOnAC);
        return result.Set(a + ac * fT, kA | kC, 1.0f - fT, 0.0f, fT);
    }

    const float fShareOfA = fFromBOnAB * fFromCOnAC - fFromCOnAB * fFromBOnAC;
    const float fPastB = fFromBOnAC - fFromBOnAB;
    const float fBeforeC = fFromCOnAB - fFromCOnAC;
    if (fShareOfA <= 0.0f && fPastB > 0.0f && fBeforeC > 0.0f) {
        const float fT = fPastB / (fPastB + fBeforeC);
        return result.Set(Lerp(b, c, fT), kB | kC, 0.0f, 1.0f - fT, fT);
    }

    const float fScale = 1.0f / (fShareOfA + fShareOfB + fShareOfC);
    const float fB = fShareOfB * fScale;
    const float fC = fShareOfC * fScale;
    result.Set(a + ab * fB + ac * fC, kA | kB | kC, 1.0f - fB - fC, fB, fC);
}

/// Whether the plane of a, b and c lies between the origin and d.
PlaneSide_e PointOutsideOfPlane(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                                const BUVector3& d)
{
    constexpr float kfFlatVolumeSq = 1e-8f;

    const BUVector3 vNormal = Cross(b - a, c - a);
    const float fVolume = Dot(d - a, vNormal);
    if (BUSqr(fVolume) < kfFlatVolumeSq)
        return kSide_Degenerate;
    return Dot(a, vNormal) * fVolume > 0.0f ? kSide_Outside : kSide_Inside;
}

/// Returns false if the origin is inside, or the tetrahedron is too flat to tell.
bool ClosestPtPointTetrahedron(const BUVector3 (&corners)[4], PSSubSimplexClosestResult& result)
{
    // Three corners of a face, then the one opposite.
    constexpr u8 kFaces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};

    result = {kvZero, {}, false, kA | kB | kC | kD};
    bool bOutside = false;
    float fBest = kfFloatMax;
    for (const auto& face : kFaces) {
        const auto [a, b, c, d] = face;
        const PlaneSide_e side =
            PointOutsideOfPlane(corners[a], corners[b], corners[c], corners[d]);
        if (side == kSide_Degenerate) {
            result.mbDegenerate = true;
            return false;
        }
        if (side == kSide_Inside)
            continue;

        bOutside = true;
        PSSubSimplexClosestResult onFace;
        ClosestPtPointTriangle(corners[a], corners[b], corners[c], onFace);
        if (!(SqrLength(onFace.mClosestPointOnSimplex) < fBest))
            continue;
        fBest = SqrLength(onFace.mClosestPointOnSimplex);
        result = {onFace.mClosestPointOnSimplex, {}, false, 0};
        for (u32 i = 0; i < 3; ++i) {
            result.mfBarycentricCoordinates[face[i]] = onFace.mfBarycentricCoordinates[i];
            result.muiUsedVertices |= (onFace.muiUsedVertices >> i & 1) << face[i];
        }
    }
    return bOutside;
}

} // namespace

void PSVoronoiSimplexSolver::Reset()
{
    constexpr float kfFarAway = 1e18f;

    muiNbVertices = 0;
    mbCachedValidClosest = false;
    mbNeedsUpdate = true;
    mLastW.Set(kfFarAway);
    mCachedPt0 = mCachedPt1 = mCachedVector = kvZero;
}

void PSVoronoiSimplexSolver::AddVertex(const BUVector3& w, const BUVector3& vPoint0,
                                       const BUVector3& vPoint1)
{
    mLastW = mSimplexVectorW[muiNbVertices] = w;
    mSimplexPoints0[muiNbVertices] = vPoint0;
    mSimplexPoints1[muiNbVertices] = vPoint1;
    ++muiNbVertices;
    mbNeedsUpdate = true;
}

void PSVoronoiSimplexSolver::MovePoints0(const BUVector3& vPoint0)
{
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
        mbCachedValidClosest = !mCachedBC.mbDegenerate;
        if (mbCachedValidClosest)
            mCachedVector = kvZero;
        return mbCachedValidClosest;
    }

    mbCachedValidClosest = mCachedBC.IsValid();
    if (mbCachedValidClosest) {
        BlendPoints();
        ReduceVertices(mCachedBC.muiUsedVertices);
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

void PSVoronoiSimplexSolver::ReduceVertices(u32 uiUsedVertices)
{
    for (u32 i = muiNbVertices; i-- > 0;) {
        if (!(uiUsedVertices & 1 << i))
            RemoveVertex(i);
    }
}

void PSVoronoiSimplexSolver::RemoveVertex(u32 uiIndex)
{
    --muiNbVertices;
    mSimplexVectorW[uiIndex] = mSimplexVectorW[muiNbVertices];
    mSimplexPoints0[uiIndex] = mSimplexPoints0[muiNbVertices];
    mSimplexPoints1[uiIndex] = mSimplexPoints1[muiNbVertices];
}
