/*
 * Looks for the origin in the difference of two convex shapes by walking a simplex of up to four
 * support points towards it. Evaluate starts from one point; Search then adds the farthest point
 * against mRay, and ReduceSimplex drops the vertices that the nearest point does not need. The
 * projections return weights by corner, from which mRay is rebuilt, so vertices, weights and ray
 * have to change together. EncloseOrigin grows the simplex that Evaluate left, so it comes second.
 */
#include "Engine/Physic/Collision/PSGJK.h"

#include <initializer_list>

namespace {

constexpr u32 kMaxIterations = 128;
constexpr float kfRelativeAccuracy = 1e-4f;
constexpr float kfMinDistance = 1e-4f;
constexpr float kfSamePointSq = 1e-4f;

float Det(const BUVector3& a, const BUVector3& b, const BUVector3& c)
{
    return Dot(a, Cross(b, c));
}

/// The nearest point of a simplex to the origin. The default stands for a degenerate simplex.
struct Projection {
    [[nodiscard]] bool IsValid() const { return fSqrDistance >= 0.0f; }

    /// Takes the projection on a side, whose corners have those indices here, if it is nearer.
    template <u32 N>
    void KeepNearer(const Projection& side, const u32 (&indices)[N])
    {
        if (!side.IsValid() || (IsValid() && side.fSqrDistance >= fSqrDistance))
            return;
        *this = {side.fSqrDistance};
        // Corner i of the side is corner indices[i] here, so a side {2, 0} that uses both its
        // corners turns the mask 0b11 into 0b101.
        for (u32 i = 0; i < N; ++i) {
            weights[indices[i]] = side.weights[i];
            uiUsedMask |= (side.uiUsedMask >> i & 1) << indices[i];
        }
    }

    float fSqrDistance = -1.0f;
    u32 uiUsedMask = 0;
    float weights[4] = {};
};

Projection ProjectOrigin(const BUVector3& a, const BUVector3& b)
{
    const BUVector3 ab = b - a;
    if (IsZero(SqrLength(ab)))
        return {};
    // For a = (-1, 2, 0) and b = (3, 2, 0) this is 4 / 16 = 0.25, so the weights are 0.75 and 0.25
    // and the nearest point is (0, 2, 0).
    const float fT = -Dot(a, ab) / SqrLength(ab);
    if (fT >= 1.0f)
        return {SqrLength(b), 0b10, {0.0f, 1.0f}};
    if (fT <= 0.0f)
        return {SqrLength(a), 0b01, {1.0f, 0.0f}};
    return {SqrLength(a + ab * fT), 0b11, {1.0f - fT, fT}};
}

Projection ProjectOrigin(const BUVector3& a, const BUVector3& b, const BUVector3& c)
{
    const BUVector3 corners[3] = {a, b, c};
    const BUVector3 edges[3] = {a - b, b - c, c - a};
    const BUVector3 vNormal = Cross(edges[0], edges[1]);
    const float fSqrArea = SqrLength(vNormal);
    if (IsZero(fSqrArea))
        return {};

    Projection nearest;
    for (u32 i = 0; i < 3; ++i) {
        const u32 j = (i + 1) % 3;
        // Positive when the origin lies beyond this edge. Near a corner that can hold for two
        // edges, so the nearer projection wins.
        if (Det(corners[i], edges[i], vNormal) > 0.0f)
            nearest.KeepNearer(ProjectOrigin(corners[i], corners[j]), {i, j});
    }
    if (nearest.IsValid())
        return nearest;

    const BUVector3 vFoot = vNormal * (Dot(a, vNormal) / fSqrArea);
    const float fArea = BUFastSqrtf(fSqrArea);
    const float fA = Length(Cross(edges[1], b - vFoot)) / fArea;
    const float fB = Length(Cross(edges[2], c - vFoot)) / fArea;
    return {SqrLength(vFoot), 0b111, {fA, fB, 1.0f - (fA + fB)}};
}

/// The newest corner is d, so the origin must not lie behind the face opposite.
Projection ProjectOrigin(const BUVector3& a, const BUVector3& b, const BUVector3& c,
                         const BUVector3& d)
{
    const BUVector3 corners[3] = {a, b, c};
    const BUVector3 edges[3] = {a - d, b - d, c - d};
    const float fVolume = Det(edges[0], edges[1], edges[2]);
    // Besides a flat tetrahedron this refuses an origin on the far side of abc from d. The negated
    // comparison also catches values that are not numbers.
    if (IsZero(fVolume) || !(fVolume * Det(a, b - c, a - b) <= 0.0f))
        return {};

    Projection nearest;
    for (u32 i = 0; i < 3; ++i) {
        const u32 j = (i + 1) % 3;
        if (fVolume * Det(d, edges[i], edges[j]) > 0.0f)
            nearest.KeepNearer(ProjectOrigin(corners[i], corners[j], d), {i, j, 3u});
    }
    if (nearest.IsValid())
        return nearest;

    const float fA = Det(c, b, d) / fVolume;
    const float fB = Det(a, c, d) / fVolume;
    const float fC = Det(b, a, d) / fVolume;
    return {0.0f, 0b1111, {fA, fB, fC, 1.0f - (fA + fB + fC)}};
}

Projection ProjectOrigin(const PSGJK::PSSimplex& simplex)
{
    const auto& [a, b, c, d] = simplex.vertices;
    switch (simplex.uiRank) {
    case 2: return ProjectOrigin(a.mPos, b.mPos);
    case 3: return ProjectOrigin(a.mPos, b.mPos, c.mPos);
    default: return ProjectOrigin(a.mPos, b.mPos, c.mPos, d.mPos);
    }
}

} // namespace

// The second shape's points go to world space and from there into the first shape's. mToShape1 is
// built from mToShape0, so the two must stay declared in that order, and a transpose undoes the
// axes only while they are free of scale.
PSMinkowskiDiff::PSMinkowskiDiff(const PSConvexPrim* pPrim0, const BUMatrix& transform0,
                                 const PSConvexPrim* pPrim1, const BUMatrix& transform1,
                                 bool bUseMargin)
    : mpPrims{pPrim0, pPrim1}, mToShape0(transform1 * transform0.InvertedRigid()),
      mToShape1(mToShape0.GetAxes().Transposed()), mbUseMargin(bUseMargin)
{
}

BUVector3 PSMinkowskiDiff::Support0(const BUVector3& vDir) const
{
    return GetLocalSupport(0, vDir);
}

BUVector3 PSMinkowskiDiff::Support1(const BUVector3& vDir) const
{
    return mToShape0.TransformPoint(GetLocalSupport(1, mToShape1.TransformVector(vDir)));
}

BUVector3 PSMinkowskiDiff::GetLocalSupport(u32 uiPrim, const BUVector3& vDir) const
{
    const PSConvexPrim& prim = *mpPrims[uiPrim];
    return mbUseMargin ? prim.GetSupportVertexNonVirtual(vDir)
                       : prim.GetSupportVertexWithoutMargin(vDir);
}

PSPenetrationStatus_e PSGJK::Evaluate(const BUVector3& vGuess)
{
    mSimplex.uiRank = 0;
    mRay = AppendVertice(SqrLength(vGuess) > 0.0f ? -vGuess : kvAxisX);
    // Set after the append, which writes 0. If Search stops in its first pass, no reduction sets a
    // weight, and this lone vertex is the nearest point.
    mSimplex.fP[0] = 1.0f;

    const PSPenetrationStatus_e status = Search();
    mfDistance = status == kPSPenetrationStatus_Valid ? Length(mRay) : 0.0f;
    return status;
}

PSPenetrationStatus_e PSGJK::Search()
{
    BUVector3 recent[4] = {mRay, mRay, mRay, mRay};
    float fProvenDistance = 0.0f;
    for (u32 i = 0; i < kMaxIterations; ++i) {
        const float fDistance = Length(mRay);
        if (fDistance < kfMinDistance)
            return kPSPenetrationStatus_Inside;

        const BUVector3 w = AppendVertice(-mRay);
        bool bRepeated = false;
        for (const BUVector3& vRecent : recent)
            bRepeated |= SqrDistance(w, vRecent) < kfSamePointSq;
        recent[i % 4] = w;

        // The whole difference lies beyond the plane through w across mRay, so that plane's
        // distance is a lower bound. With a ray of length 2 and a bound of 1.9999, the gap of
        // 0.0001 is within the permitted 0.0002. A later bound can be worse, hence the maximum.
        fProvenDistance = BUMax(fProvenDistance, Dot(mRay, w) / fDistance);
        const bool bConverged = fDistance - fProvenDistance <= kfRelativeAccuracy * fDistance;
        // ReduceSimplex has to be tested last, because it rearranges the vertices. In all three
        // cases the new vertex is still the last one, and removing it leaves the simplex and
        // weights that belong to mRay.
        if (bRepeated || bConverged || !ReduceSimplex()) {
            RemoveVertice();
            return kPSPenetrationStatus_Valid;
        }
        if (mSimplex.uiRank == 4)
            return kPSPenetrationStatus_Inside;
    }
    return kPSPenetrationStatus_Failed;
}

/// Keeps the vertices that the nearest point needs. Changes nothing if the simplex is degenerate.
bool PSGJK::ReduceSimplex()
{
    const Projection nearest = ProjectOrigin(mSimplex);
    if (!nearest.IsValid())
        return false;

    u32 uiKept = 0;
    mRay = kvZero;
    for (u32 i = 0; i < mSimplex.uiRank; ++i) {
        if (!(nearest.uiUsedMask & 1 << i))
            continue;
        mRay += mSimplex.vertices[i].mPos * nearest.weights[i];
        // uiKept never passes i, so closing the gaps in place overwrites no vertex that is still
        // to be read.
        mSimplex.vertices[uiKept] = mSimplex.vertices[i];
        mSimplex.fP[uiKept++] = nearest.weights[i];
    }
    mSimplex.uiRank = uiKept;
    return true;
}

// Recurses through EncloseAlong, one vertex a level, until the fourth gives a volume to test. A
// failed branch takes its vertex back, so a false result leaves the rank and the vertices below it
// as they were.
bool PSGJK::EncloseOrigin()
{
    const auto& [a, b, c, d] = mSimplex.vertices;
    switch (mSimplex.uiRank) {
    case 1: return EncloseAlong(kvAxisX) || EncloseAlong(kvAxisY) || EncloseAlong(kvAxisZ);
    case 2: {
        const BUVector3 vEdge = b.mPos - a.mPos;
        return EncloseAlong(Cross(vEdge, kvAxisX)) || EncloseAlong(Cross(vEdge, kvAxisY)) ||
               EncloseAlong(Cross(vEdge, kvAxisZ));
    }
    case 3: return EncloseAlong(Cross(b.mPos - a.mPos, c.mPos - a.mPos));
    default: return BUAbs(GetVolume()) > 0.0f;
    }
}

/// Tries one more vertex, first along a direction and then against it.
bool PSGJK::EncloseAlong(const BUVector3& vDir)
{
    if (!(SqrLength(vDir) > 0.0f))
        return false;
    // One side may add nothing: if the shape ends at the triangle's own plane, the support point
    // that way lies in the plane and the volume is 0.
    for (const float fSide : {1.0f, -1.0f}) {
        AppendVertice(vDir * fSide);
        if (EncloseOrigin())
            return true;
        RemoveVertice();
    }
    return false;
}

// If the first shape spans 0 to 1 along the direction and the second 3 to 5, the result lies at 1
// - 3 = -2 along it, which shows a gap of 2.
PSGJK::PSVertex PSGJK::GetSupport(const BUVector3& vDir) const
{
    const BUVector3 vUnit = Normalized(vDir);
    return {vUnit, mShape.Support0(vUnit) - mShape.Support1(-vUnit)};
}

float PSGJK::GetVolume() const
{
    const auto& [a, b, c, d] = mSimplex.vertices;
    return Det(a.mPos - d.mPos, b.mPos - d.mPos, c.mPos - d.mPos);
}

// Needs a rank below 4. The reference points into the simplex, where a later reduction may move
// another vertex, so callers copy it.
const BUVector3& PSGJK::AppendVertice(const BUVector3& vDir)
{
    const u32 uiIndex = mSimplex.uiRank++;
    mSimplex.fP[uiIndex] = 0.0f;
    mSimplex.vertices[uiIndex] = GetSupport(vDir);
    return mSimplex.vertices[uiIndex].mPos;
}
