/*
 * Finds the contacts of a convex hull at rest with one triangle by looking for the direction with
 * the largest gap, negative where the two overlap. The triangle is moved into the hull's space,
 * and a work record carries the best gap and the contact count from step to step. Both sides of
 * the triangle's plane go first, since they set the gap that the later steps must beat. If none
 * does, the hull face turned to the plane supplies the contacts.
 */
#include "Engine/Physic/Collision/PSEnvColTests_Hull.h"

#include "BaseUtils/Containers/BUInlineArray.h"

#include <initializer_list>

namespace {

using Data = TestConvexHullStaticColWithEnvData;
using Work = TestHullStaticColWithEnvWorkData;

/// As a share of the half diagonal of the hull's box.
constexpr float kfLevelTolerance = 0.1f;
// Room for the deepest corner and one more for each of the triangle's three edges.
constexpr u32 kuiMaxPlaneContacts = 4;

u32 HullGetNormalClosestFace(const CMConvexHullDef& hull, const BUVector3& vDirection)
{
    const auto Alignment = [&vDirection](const PSHullFace& face) {
        return Dot(face.GetNormal(), vDirection);
    };
    PSHullFace face = PSHullFace::Facing(hull, vDirection);
    face.Climb(Alignment(face), kfFloatMax, Alignment);
    return face.GetIndex();
}

// The gap is the height of the lowest corner over the plane as seen from this side. For a hull
// that reaches from -0.3 to 1.7 along the normal, the front gives -0.3 and the back -1.7, so the
// front stays best. An equal gap counts as better.
PSEnvColResult_e TestConvexHullStaticColWithEnvPlane(const Data& data, Work& work, float fSide)
{
    const BUPlane plane = work.GetPlane(fSide);
    const PSHullFace face(*data.pHull, HullGetNormalClosestFace(*data.pHull, -plane.mNormal));
    const auto [uiCorner, fGap] = face.FindLowestCorner(plane);
    work.DeepestVertex(fSide) = face.GetCorner(uiCorner);
    if (fGap > data.fContactThreshold)
        return kEnvCol_Clear;
    if (fGap < work.fBestContactDepth)
        return kEnvCol_Nothing;
    work.fBestContactDepth = fGap;
    work.uiContactFaceIdx = face.GetIndex();
    return kEnvCol_Better;
}

/// The contacts of the hull face that is turned to one side of the triangle's plane.
class HullPlaneContacts {
public:
    // The depth limit admits corners up to the tolerance above the best gap, but none beyond the
    // threshold: a gap of -0.05, a tolerance of 0.3 and a threshold of 0.1 give 0.1.
    HullPlaneContacts(const Data& data, const Work& work, float fSide)
        : mWork(work), mFace(*data.pHull, work.uiContactFaceIdx),
          mPlane(work.GetPlane(fSide)), mWalls{work.GetWall(0), work.GetWall(1), work.GetWall(2)},
          mfMaxDepth(BUMin(work.fBestContactDepth + work.fTolerance, data.fContactThreshold))
    {
    }

    /// In the hull's space.
    BUInlineArray<PSColTestContactInfo, kuiMaxPlaneContacts> Compute()
    {
        // A picked corner adds at most one entry to one of the two arrays, so together they stay
        // within the four that PickCorners can return.
        BUInlineArray<PSColTestContactInfo, kuiMaxPlaneContacts> contacts;
        BUInlineArray<BUVector3, kuiMaxPlaneContacts> outlinePoints;
        for (const u32 uiCorner : PickCorners()) {
            const BUVector3& vCorner = mFace.GetCorner(uiCorner);
            if (const u32 uiEdge = FindOuterEdge(vCorner); uiEdge == kuiNoEdge)
                contacts.Append(ContactBelow(vCorner, mPlane.mNormal, mPlane.GetDist(vCorner)));
            else if (const BUVector3 vPoint = GetOutlinePoint(uiEdge, vCorner);
                     !outlinePoints.Contains(vPoint))
                outlinePoints.Append(vPoint);
        }

        // The distance to the face runs along the face's own normal. Dividing by the slope turns
        // it into a gap along the plane's normal: 0.1 at a slope of 0.5 becomes 0.2. A face turned
        // away from the plane adds no outline points.
        const float fSlope = -Dot(mPlane.mNormal, mFace.GetNormal());
        for (const BUVector3& vPoint : outlinePoints) {
            const float fDepth = mFace.GetPlane().GetDist(vPoint) / fSlope;
            if (fSlope > 0.0f && fDepth <= mfMaxDepth && IsUnderFace(vPoint))
                contacts.Append({fDepth, mPlane.mNormal, vPoint});
        }
        return contacts;
    }

private:
    using Corners = BUInlineArray<u32, kuiMaxPlaneContacts>;
    static constexpr u32 kuiNoEdge = 3;

    [[nodiscard]] bool IsLow(u32 uiCorner) const
    {
        return mPlane.GetDist(mFace.GetCorner(uiCorner)) <= mfMaxDepth;
    }

    /// The face's corners that are low enough to touch.
    [[nodiscard]] Corners PickCorners() const
    {
        Corners corners;
        for (u32 k = 0; k < mFace.GetNbSides(); ++k) {
            if (!IsLow(k))
                continue;
            // Reached only with a fifth low corner, so a face with exactly four keeps them all.
            if (corners.IsFull())
                return PickSpreadCorners();
            corners.Append(k);
        }
        return corners;
    }

    /// Out of too many: the deepest, and the farthest towards each of the triangle's edges.
    [[nodiscard]] Corners PickSpreadCorners() const
    {
        // Needs at least five low corners. Then each edge still finds one that is not yet picked,
        // and the initial index 0 is not added by default.
        Corners corners;
        corners.Append(mFace.FindLowestCorner(mPlane).uiCorner);
        for (const BUPlane& wall : mWalls) {
            u32 uiFarthest = 0;
            float fFarthest = -kfFloatMax;
            for (u32 k = 0; k < mFace.GetNbSides(); ++k) {
                const float fOutside = wall.GetDist(mFace.GetCorner(k));
                if (fOutside > fFarthest && IsLow(k) && !corners.Contains(k)) {
                    fFarthest = fOutside;
                    uiFarthest = k;
                }
            }
            corners.Append(uiFarthest);
        }
        return corners;
    }

    // The first edge that the point lies beyond, or kuiNoEdge, which is tested before mWalls is
    // read. A point exactly on a wall counts as inside.
    [[nodiscard]] u32 FindOuterEdge(const BUVector3& vPoint) const
    {
        u32 uiEdge = 0;
        while (uiEdge != kuiNoEdge && mWalls[uiEdge].GetDist(vPoint) <= 0.0f)
            ++uiEdge;
        return uiEdge;
    }

    /// The nearest point of an edge. Its ends come out exactly, so that a repeat can be told.
    [[nodiscard]] BUVector3 GetOutlinePoint(u32 uiEdge, const BUVector3& vPoint) const
    {
        const PSEnvColEdge edge = mWork.GetEdge(uiEdge);
        return edge.FactorOf(vPoint) >= 1.0f ? mWork.vHullSpaceTriVertex[NextCorner(uiEdge)]
                                             : edge.NearestTo(vPoint);
    }

    [[nodiscard]] bool IsUnderFace(const BUVector3& vPoint) const
    {
        for (u32 k = 0; k < mFace.GetNbSides(); ++k) {
            if (mFace.GetSidePlane(k).GetDist(vPoint) > 0.0f)
                return false;
        }
        return true;
    }

    const Work& mWork;
    PSHullFace mFace;
    BUPlane mPlane;
    BUPlane mWalls[3];
    float mfMaxDepth;
};

u32 TestConvexHullStaticColWithEnvComputeTriPlaneContacts(const Data& data, const Work& work,
                                                          float fSide, PSColTestContactInfo* pOut)
{
    u32 uiCount = 0;
    // The depths are passed on unchanged, which relies on mMatrix keeping lengths.
    for (const PSColTestContactInfo& contact : HullPlaneContacts(data, work, fSide).Compute())
        pOut[uiCount++] = {contact.fDepth, data.pEnvPrim->Plane.mNormal * fSide,
                           data.mMatrix.TransformPoint(contact.vContactPoint)};
    return uiCount;
}

/// Tries all that could beat the triangle's plane. Returns the steps' results, or-ed together.
u32 TestOtherDirections(const Data& data, Work& work, PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const u32 uiFace = TestConvexHullStaticColWithEnvFace(data, work, pOut);
    if (uiFace == kEnvCol_Clear)
        return uiFace;
    // A one-sided triangle gives no contacts from behind. Only the count is cleared: the face's
    // gap stays the one to beat, and if nothing beats it, the caller returns zero instead of
    // falling back to the plane's contacts.
    if (work.uiContactCount != 0 && !tri.IsTwoSided() &&
        Dot(pOut->vNormal, tri.Plane.mNormal) < 0.0f)
        work.uiContactCount = 0;

    u32 uiOutline = kEnvCol_Nothing;
    for (u32 i = 0; i < 3 && !(uiOutline & kEnvCol_Clear); ++i) {
        uiOutline |= tri.IsEdgeInterior(i)
                         ? TestConvexHullStaticColWithEnvTriEdgeInterior(data, work, i, pOut)
                         : TestConvexHullStaticColWithEnvTriEdge(data, work, i, pOut);
    }
    if (uiOutline != kEnvCol_Nothing)
        return uiOutline;

    for (u32 i = 0; i < 3 && !(uiOutline & kEnvCol_Clear); ++i) {
        if (work.uiTestPtInterior[i] && tri.IsPointInterior(i))
            uiOutline |= TestConvexHullStaticColWithEnvPointInterior(data, work, i, pOut);
    }
    return uiFace | uiOutline;
}

} // namespace

u32 TestConvexHullStaticColWithEnv(const Data& data, PSColTestContactInfo* pOut)
{
    // The sphere around the hull's box spares most walks, and rules out a triangle without area.
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const float fRadius = Length(data.pHull->BBox.mHalfDims);
    if (BUAbs(tri.Plane.GetDist(data.mMatrix.TransformPoint(data.pHull->BBox.mOrigin))) - fRadius >
        data.fContactThreshold)
        return 0;

    Work work;
    // Half extents of 1, 2 and 2 give a radius of 3 and a tolerance of 0.3.
    work.fTolerance = kfLevelTolerance * fRadius;
    for (u32 i = 0; i < 3; ++i)
        work.vHullSpaceTriVertex[i] = data.mInvMatrix.TransformPoint(tri.Vertex[i]);
    work.hullSpaceTriPlane = BUPlane::Through(work.vHullSpaceTriVertex[0],
                                              data.mInvMatrix.TransformVector(tri.Plane.mNormal));

    // The side changes together with the face index that the plane step stores, as the plane's
    // contacts at the end need the two to match.
    float fBestSide = 1.0f;
    for (const float fSide : {1.0f, -1.0f}) {
        const PSEnvColResult_e result = TestConvexHullStaticColWithEnvPlane(data, work, fSide);
        if (result == kEnvCol_Clear)
            return 0;
        if (result == kEnvCol_Better)
            fBestSide = fSide;
    }

    const u32 uiResults = TestOtherDirections(data, work, pOut);
    if (uiResults & kEnvCol_Clear)
        return 0;
    // A better direction may come with a count of zero, and that is final, since the plane's
    // contacts would belong to a direction that lost.
    if (uiResults & kEnvCol_Better)
        return work.uiContactCount;
    if (fBestSide < 0.0f && !tri.IsTwoSided())
        return 0;
    return TestConvexHullStaticColWithEnvComputeTriPlaneContacts(data, work, fBestSide, pOut);
}
