/*
 * Expands a polytope from the tetrahedron in the GJK simplex until its best face can move out no
 * further, then reads normal, depth and weights off that face. Faces move between two lists, the
 * hull and the discarded ones, and each expansion follows the links between neighbours. Faces
 * point at the starting vertices inside the `PSGJK` object, so its simplex must not change while
 * `Evaluate` runs.
 */
#include "Engine/Physic/Collision/PSEPA.h"

#include "Platform/Assert.h"

#include <utility>

namespace {

constexpr float kfAccuracy = 1e-4f;
constexpr float kfPlaneTolerance = 1e-5f;
constexpr float kfInsideTolerance = 1e-2f;

} // namespace

// Not defaulted in the class, so that no form of construction clears the stores.
PSEPA::PSEPA() = default;

PSEPAStatus_e PSEPA::Evaluate(PSGJK& gjk, const BUVector3& vGuess)
{
    if (!BuildTetrahedron(gjk)) {
        mNormal = NormalizedOr(-vGuess, kvAxisX);
        mfDepth = 0.0f;
        mResult = {{gjk.mSimplex.vertices[0]}, {1.0f}, 1};
        return PSEPAStatus_FallBack;
    }

    PSFace outer = *FindBest();
    const PSEPAStatus_e status = Grow(gjk, outer);
    TakeResult(outer);
    return status;
}

bool PSEPA::BuildTetrahedron(PSGJK& gjk)
{
    if (gjk.mSimplex.uiRank <= 1 || !gjk.EncloseOrigin())
        return false;

    auto& [a, b, c, d] = gjk.mSimplex.vertices;
    // Swapping two corners reverses the winding of all four faces, and with it the way their
    // normals point; the weights have to go along.
    if (gjk.GetVolume() < 0.0f) {
        std::swap(a, b);
        std::swap(gjk.mSimplex.fP[0], gjk.mSimplex.fP[1]);
    }
    PSFace* const faces[4] = {NewFace(&a, &b, &c, true), NewFace(&b, &a, &d, true),
                              NewFace(&c, &b, &d, true), NewFace(&a, &c, &d, true)};
    // A face without area is refused even when forced, and only accepted ones are counted. The
    // hull has to be empty beforehand for this to work.
    if (mHull.muiCount != 4)
        return false;

    // Edge `i` runs from vertex `i` to the next: a to b in the first face is b to a in the second,
    // so their edges 0 are joined.
    Bind(faces[0], 0, faces[1], 0);
    Bind(faces[0], 1, faces[2], 0);
    Bind(faces[0], 2, faces[3], 0);
    Bind(faces[1], 1, faces[3], 2);
    Bind(faces[1], 2, faces[2], 1);
    Bind(faces[2], 2, faces[3], 1);
    return true;
}

/// `outer` is a copy of the best face so far, since an expansion that fails leaves the polytope
/// torn.
PSEPAStatus_e PSEPA::Grow(const PSGJK& gjk, PSFace& outer)
{
    PSFace* pBest = FindBest();
    while (muiNextSV < kMaxVertices) {
        PSVertex& vertex = mSVStore[muiNextSV++];
        vertex = gjk.GetSupport(pBest->mNormal);
        // For a face at depth 0.5, a support point at 0.50005 gains too little and ends the
        // search; one at 0.6 goes on to become a new vertex.
        if (Dot(pBest->mNormal, vertex.mPos) - pBest->mfDepth <= kfAccuracy)
            return PSEPAStatus_AccuracyReached;
        // The pass is the count after the increment, so it starts at 1 and cannot match the 0 in a
        // new face.
        if (!AddVertex(static_cast<u8>(muiNextSV), &vertex, pBest))
            return PSEPAStatus_InvalidHull;

        pBest = FindBest();
        if (pBest->mfP >= outer.mfP)
            outer = *pBest;
    }
    return PSEPAStatus_OutOfVertices;
}

/// Replaces the faces that a vertex can see, starting from one of them, with a fan around it.
bool PSEPA::AddVertex(u8 cPass, const PSVertex* pVertex, PSFace* pSeen)
{
    PSHorizon horizon;
    pSeen->mcPass = cPass;
    for (u32 i = 0; i < 3; ++i) {
        if (!Expand(cPass, pVertex, pSeen->mpFace[i], pSeen->mcE[i], horizon))
            return false;
    }
    if (horizon.muiNf < 3)
        return false;
    Bind(horizon.mpCf, 1, horizon.mpFf, 2);
    // Discarded last, since the loop still reads its links and a stocked face can be handed out
    // again at once.
    DiscardFace(pSeen);
    return true;
}

/// Enters a face across one of its edges, coming from a face that the vertex can see.
bool PSEPA::Expand(u8 cPass, const PSVertex* pVertex, PSFace* pFace, u32 uiEdge, PSHorizon& horizon)
{
    if (pFace->mcPass == cPass)
        return false;

    const u32 uiNext = (uiEdge + 1) % 3;
    if (Dot(pFace->mNormal, pVertex->mPos) - pFace->mfDepth < -kfPlaneTolerance) {
        // The shared edge is taken backwards, to keep the winding. Edges 1 and 2 then run to and
        // from the new vertex, which is where neighbours in the fan join.
        PSFace* pNew = NewFace(pFace->mpVertex[uiNext], pFace->mpVertex[uiEdge], pVertex, false);
        if (!pNew)
            return false;
        Bind(pNew, 0, pFace, uiEdge);
        if (horizon.mpCf)
            Bind(horizon.mpCf, 1, pNew, 2);
        else
            horizon.mpFf = pNew;
        horizon.mpCf = pNew;
        ++horizon.muiNf;
        return true;
    }

    const u32 uiLast = (uiEdge + 2) % 3;
    pFace->mcPass = cPass;
    // Going round in winding order makes successive new faces neighbours, as the binding above
    // needs.
    if (!Expand(cPass, pVertex, pFace->mpFace[uiNext], pFace->mcE[uiNext], horizon) ||
        !Expand(cPass, pVertex, pFace->mpFace[uiLast], pFace->mcE[uiLast], horizon))
        return false;
    DiscardFace(pFace);
    return true;
}

/// Null if there is no room, the face has no area or, unless forced, it faces the origin.
PSEPA::PSFace* PSEPA::NewFace(const PSVertex* pA, const PSVertex* pB, const PSVertex* pC,
                              bool bForced)
{
    const BUVector3& a = pA->mPos;
    const BUVector3& b = pB->mPos;
    const BUVector3& c = pC->mPos;
    const BUVector3 vCross = Cross(b - a, c - a);
    const float fLength = Length(vCross);
    if (!(fLength > kfAccuracy))
        return nullptr;
    const BUVector3 vNormal = vCross / fLength;
    const float fDepth = Dot(a, vNormal);
    if (!bForced && fDepth < -kfPlaneTolerance)
        return nullptr;

    PSFace* pFace = mStock.mpRoot;
    if (pFace)
        mStock.Remove(pFace);
    else if (muiNextFace < kMaxFaces)
        pFace = &mFCStore[muiNextFace++];
    else
        return nullptr;

    const float fInside =
        MinComponent({Dot(a, Cross(vNormal, a - b)), Dot(b, Cross(vNormal, b - c)),
                      Dot(c, Cross(vNormal, c - a))});
    *pFace = {vNormal, fDepth, fInside >= -kfInsideTolerance ? 0.0f : fInside, {pA, pB, pC}};
    mHull.Push(pFace);
    return pFace;
}

void PSEPA::DiscardFace(PSFace* pFace)
{
    mHull.Remove(pFace);
    mStock.Push(pFace);
}

PSEPA::PSFace* PSEPA::FindBest() const
{
    // The hull must not be empty. A nearer face wins only if its `mfP` is no lower: depth 0.1 with
    // -0.2 does not replace depth 0.3 with 0.
    PSFace* pBest = mHull.mpRoot;
    for (PSFace* pFace = pBest->mpNext; pFace; pFace = pFace->mpNext) {
        if (pFace->mfP >= pBest->mfP && BUAbs(pFace->mfDepth) < BUAbs(pBest->mfDepth))
            pBest = pFace;
    }
    return pBest;
}

void PSEPA::TakeResult(const PSFace& face)
{
    mNormal = face.mNormal;
    mfDepth = face.mfDepth;

    const BUVector3 vFoot = mNormal * mfDepth;
    const auto [pA, pB, pC] = face.mpVertex;
    const BUVector3 a = pA->mPos - vFoot;
    const BUVector3 b = pB->mPos - vFoot;
    const BUVector3 c = pC->mPos - vFoot;
    // Each corner is weighted by the area opposite it: areas 1, 1 and 2 give 0.25, 0.25 and 0.5.
    const BUVector3 vAreas(Length(Cross(b, c)), Length(Cross(c, a)), Length(Cross(a, b)));
    const BUVector3 vWeights = vAreas / (vAreas.x + vAreas.y + vAreas.z);
    mResult = {{*pA, *pB, *pC}, {vWeights.x, vWeights.y, vWeights.z}, 3};
}

void PSEPA::Bind(PSFace* pA, u32 uiEdgeA, PSFace* pB, u32 uiEdgeB)
{
    pA->mpFace[uiEdgeA] = pB;
    pA->mcE[uiEdgeA] = static_cast<u8>(uiEdgeB);
    pB->mpFace[uiEdgeB] = pA;
    pB->mcE[uiEdgeB] = static_cast<u8>(uiEdgeA);
}

void PSEPA::PSEPAList::Push(PSFace* pFace)
{
    pFace->mpPrev = nullptr;
    pFace->mpNext = mpRoot;
    if (mpRoot)
        mpRoot->mpPrev = pFace;
    mpRoot = pFace;
    ++muiCount;
}

void PSEPA::PSEPAList::Remove(PSFace* pFace)
{
    if (pFace->mpNext)
        pFace->mpNext->mpPrev = pFace->mpPrev;
    (pFace->mpPrev ? pFace->mpPrev->mpNext : mpRoot) = pFace->mpNext;
    BUAssert(muiCount > 0);
    --muiCount;
}
