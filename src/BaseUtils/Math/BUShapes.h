/*
 * Boxes, spheres and planes for bounding and culling, with the tests and growth steps between
 * them. Volumes meet by conversion: a sphere or centred box becomes corner form through ToAABB(),
 * and containment and growth are worked out there. A box bound is gathered from BUAABB::Empty() by
 * including things one at a time; a sphere is fitted to a point array in two passes. Ordered
 * corners, non-negative radii and unit normals are preconditions left to the caller.
 */
#pragma once

// The volumes that bound and cull things. All are aggregates: `BUSphere{vCentre, fRadius}`.

#include "BaseUtils/Math/BUVector3.h"

// BUAABB names both in its signatures; the bodies that look inside them wait until the types are
// complete, at the end.
struct BUBox;
struct BUSphere;

/// An axis-aligned box, by its corners.
struct BUAABB {
    BUVector3 mMin;
    BUVector3 mMax;

    /// Inside out, so that the first thing included replaces it.
    static constexpr BUAABB Empty() { return {BUVector3(kfFloatMax), BUVector3(-kfFloatMax)}; }

    constexpr bool operator==(const BUAABB&) const = default;

    // Centre and size mean something only once a volume has been included: Empty() has a negative
    // size.
    [[nodiscard]] constexpr BUVector3 GetCenter() const { return (mMin + mMax) * 0.5f; }
    [[nodiscard]] constexpr BUVector3 GetSize() const { return mMax - mMin; }
    [[nodiscard]] constexpr BUAABB Grown(float fMargin) const
    {
        return {mMin - fMargin, mMax + fMargin};
    }

    // Touching counts, in all four tests.
    [[nodiscard]] constexpr bool Contains(const BUVector3& v) const
    {
        return AllLessEqual(mMin, v) && AllLessEqual(v, mMax);
    }
    [[nodiscard]] constexpr bool Contains(const BUAABB& box) const
    {
        return AllLessEqual(mMin, box.mMin) && AllLessEqual(box.mMax, mMax);
    }
    [[nodiscard]] constexpr bool Overlaps(const BUAABB& box) const
    {
        return AllLessEqual(mMin, box.mMax) && AllLessEqual(box.mMin, mMax);
    }
    [[nodiscard]] constexpr bool IntersectWithSphere(const BUSphere& sphere) const;

    constexpr void InsertPoint(const BUVector3& v) { Include(BUAABB{v, v}); }
    constexpr void Include(const BUSphere& sphere);
    constexpr void Include(const BUBox& box);
    constexpr void Include(const BUAABB& box)
    {
        // Works per axis, so including an Empty() box changes nothing.
        mMin.Min(box.mMin);
        mMax.Max(box.mMax);
    }

    /// Moves each side that the volume pokes through to fGrow beyond it. True if any side moved.
    constexpr bool TestInclusionAndInclude(const BUSphere& sphere, float fGrow);
    constexpr bool TestInclusionAndInclude(const BUBox& box, float fGrow);
    constexpr bool TestInclusionAndInclude(const BUAABB& box, float fGrow)
    {
        // The margin saves repeated updates for a volume that creeps outward. With a side at 10
        // and fGrow 2, a box reaching 12 moves it to 14, and a later one reaching 13 returns
        // false. Both sides of an axis are tested, since one volume can poke through both.
        bool bGrown = false;
        for (u32 i = 0; i < 3; ++i) {
            if (box.mMin[i] < mMin[i]) {
                mMin[i] = box.mMin[i] - fGrow;
                bGrown = true;
            }
            if (box.mMax[i] > mMax[i]) {
                mMax[i] = box.mMax[i] + fGrow;
                bGrown = true;
            }
        }
        return bGrown;
    }
};

/// An axis-aligned box, by its centre and half extents.
struct BUBox {
    BUVector3 mOrigin;
    BUVector3 mHalfDims;

    constexpr bool operator==(const BUBox&) const = default;

    [[nodiscard]] constexpr BUVector3 GetMin() const { return mOrigin - mHalfDims; }
    [[nodiscard]] constexpr BUVector3 GetMax() const { return mOrigin + mHalfDims; }
    [[nodiscard]] constexpr BUAABB ToAABB() const { return {GetMin(), GetMax()}; }

    constexpr void FromAABB(const BUAABB& box) { FromMinMax(box.mMin, box.mMax); }
    constexpr void FromMinMax(const BUVector3& vMin, const BUVector3& vMax)
    {
        // Corners 2 and 6 give half extent 2 and centre 4. Swapped corners would give negative
        // half extents, which the tests here do not expect.
        const BUVector3 vHalfDims = (vMax - vMin) * 0.5f;
        *this = {vMin + vHalfDims, vHalfDims};
    }

    [[nodiscard]] constexpr bool IsCompletelyIncluded(const BUAABB& box) const
    {
        return box.Contains(ToAABB());
    }

    /// Touching counts, and so may a near miss past an edge.
    [[nodiscard]] constexpr bool IntersectSegment(const BUVector3& vP0, const BUVector3& vP1) const
    {
        // Keeps rounding from separating a segment that runs along an axis.
        constexpr float kfParallelSlack = 0.01f;

        // A separating axis test, with the segment held as a midpoint and a half vector. First
        // come the box's own three axes.
        const BUVector3 vMid = (vP0 + vP1) * 0.5f;
        const BUVector3 vHalf = vP1 - vMid;
        const BUVector3 vOffset = vMid - mOrigin;
        if (!AllLessEqual(Abs(vOffset), mHalfDims + Abs(vHalf)))
            return false;

        const BUVector3& e = mHalfDims;
        const BUVector3 d = Abs(vHalf) + kfParallelSlack;
        // Then the three axes perpendicular to both the segment and a box edge. For a box of half
        // extent 1 at the origin and a segment from (3,0,0) to (0,3,0), the first test passes, but
        // here z gives 4.5 against a limit of 3.02, so they miss. A segment of zero length has a
        // zero cross product, leaving the first test to decide.
        return AllLessEqual(Abs(Cross(vOffset, vHalf)),
                            {e.y * d.z + e.z * d.y, e.x * d.z + e.z * d.x, e.x * d.y + e.y * d.x});
    }
};

constexpr BUBox ToBox(const BUAABB& aabb)
{
    BUBox box{};
    box.FromAABB(aabb);
    return box;
}

struct BUSphere {
    BUVector3 mOrigin;
    float mfRadius;

    constexpr bool operator==(const BUSphere&) const = default;

    [[nodiscard]] constexpr BUAABB ToAABB() const
    {
        return {mOrigin - mfRadius, mOrigin + mfRadius};
    }
    [[nodiscard]] constexpr bool IsCompletelyIncluded(const BUAABB& box) const
    {
        return box.Contains(ToAABB());
    }

    /// Spheres that only touch do not overlap.
    [[nodiscard]] constexpr bool IsOverlapping(const BUVector3& vOrigin, float fRadius) const
    {
        return SqrDistance(mOrigin, vOrigin) < BUSqr(mfRadius + fRadius);
    }

    /// Becomes the smallest sphere around both.
    void IncludeSphere(const BUVector3& vOrigin, float fRadius)
    {
        const BUVector3 vToOther = vOrigin - mOrigin;
        const float fDistance = Length(vToOther);
        // How far the radius must grow, as the new diameter spans both far sides. Two spheres of
        // radius 1, 4 apart, give 2: the centre moves by 2 and the radius becomes 3. Zero or less
        // means the other sphere is already inside.
        const float fAdjust = 0.5f * (fDistance + fRadius - mfRadius);
        if (fAdjust <= 0.0f)
            return;
        // The other sphere holds this one. Past this point fDistance is above zero, so the
        // division below is defined, even for shared centres.
        if (fAdjust >= fDistance) {
            *this = {vOrigin, fRadius};
            return;
        }
        mOrigin += vToOther * (fAdjust / fDistance);
        mfRadius += fAdjust;
    }

    /// Encloses one or more points; tightly, though not minimally.
    void FromPoints(const BUVector3* pPoints, u32 uiNbPoints)
    {
        // The order matters: the first call overwrites the sphere with a starting guess, the
        // second only grows it.
        SphereFromDistantPoints(pPoints, uiNbPoints);
        AddEveryPoints(pPoints, uiNbPoints);
    }

    // Needs at least one point, and may leave some outside. A single point gives radius zero.
    void SphereFromDistantPoints(const BUVector3* pPoints, u32 uiNbPoints)
    {
        u32 uiMin = 0, uiMax = 0;
        MostSeparatedPointsOnAABB(uiMin, uiMax, pPoints, uiNbPoints);
        mOrigin = (pPoints[uiMin] + pPoints[uiMax]) * 0.5f;
        mfRadius = Distance(mOrigin, pPoints[uiMax]);
    }

    void AddEveryPoints(const BUVector3* pPoints, u32 uiNbPoints)
    {
        for (u32 i = 0; i < uiNbPoints; ++i) {
            // Each growth step keeps the whole previous sphere, so one pass is enough. The squared
            // test spares points already inside the square root.
            if (SqrDistance(mOrigin, pPoints[i]) > BUSqr(mfRadius))
                IncludeSphere(pPoints[i], 0.0f);
        }
    }

    /// Of the three pairs of points that are extreme along an axis, the pair farthest apart.
    /// Without a single winner it is the pair along x.
    static void MostSeparatedPointsOnAABB(u32& uiMin, u32& uiMax, const BUVector3* pPoints,
                                          u32 uiNbPoints)
    {
        // Index 0 starts as both extremes, hence the loop from 1. The lowest never exceeds the
        // highest, so a point can replace only one of them.
        u32 uiLowest[3] = {}, uiHighest[3] = {};
        BUVector3 vSpread{};
        for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
            for (u32 i = 1; i < uiNbPoints; ++i) {
                if (pPoints[i][uiAxis] < pPoints[uiLowest[uiAxis]][uiAxis])
                    uiLowest[uiAxis] = i;
                else if (pPoints[i][uiAxis] > pPoints[uiHighest[uiAxis]][uiAxis])
                    uiHighest[uiAxis] = i;
            }
            // The full distance between the two points, not just their extent along this axis.
            vSpread[uiAxis] = SqrDistance(pPoints[uiLowest[uiAxis]], pPoints[uiHighest[uiAxis]]);
        }

        u32 uiWidest = 0;
        // Strict comparisons: spreads of 1, 9 and 9 select x. The choice affects how tight the
        // sphere is, not whether AddEveryPoints() can enclose the points.
        if (vSpread.y > BUMax(vSpread.x, vSpread.z))
            uiWidest = 1;
        else if (vSpread.z > BUMax(vSpread.x, vSpread.y))
            uiWidest = 2;
        uiMin = uiLowest[uiWidest];
        uiMax = uiHighest[uiWidest];
    }
};

/// The side that the normal points to is outside.
struct BUPlane {
    // Through() stores the normal as given, and GetDist() is a true distance only if it has unit
    // length. A plane through (0,5,0) facing up has mfDist -5, so a point at height 7 is at 2.
    BUVector3 mNormal;
    float mfDist; ///< The signed distance of the origin.

    static constexpr BUPlane Through(const BUVector3& vPoint, const BUVector3& vNormal)
    {
        return {vNormal, -Dot(vNormal, vPoint)};
    }

    constexpr bool operator==(const BUPlane&) const = default;
    constexpr BUPlane operator-() const { return {-mNormal, -mfDist}; }

    [[nodiscard]] constexpr float GetDist(const BUVector3& v) const
    {
        return Dot(mNormal, v) + mfDist;
    }
    [[nodiscard]] constexpr bool IsCompletelyOutside(const BUSphere& sphere) const
    {
        return GetDist(sphere.mOrigin) > sphere.mfRadius;
    }
    [[nodiscard]] constexpr bool IsCompletelyOutside(const BUBox& box) const
    {
        // The right side is the box's reach along the normal: half extents of 1 with normal (0.6,
        // 0.8, 0) reach 1.4. A box that just touches is not outside.
        return GetDist(box.mOrigin) > Dot(Abs(mNormal), Abs(box.mHalfDims));
    }
};

constexpr bool BUAABB::IntersectWithSphere(const BUSphere& sphere) const
{
    // Clamping the centre to the box finds the box's nearest point. A centre inside is its own
    // nearest point, at distance zero.
    return SqrDistance(sphere.mOrigin, Clamped(sphere.mOrigin, mMin, mMax)) <=
           BUSqr(sphere.mfRadius);
}

constexpr void BUAABB::Include(const BUSphere& sphere)
{
    Include(sphere.ToAABB());
}
constexpr void BUAABB::Include(const BUBox& box)
{
    Include(box.ToAABB());
}
constexpr bool BUAABB::TestInclusionAndInclude(const BUSphere& sphere, float fGrow)
{
    return TestInclusionAndInclude(sphere.ToAABB(), fGrow);
}
constexpr bool BUAABB::TestInclusionAndInclude(const BUBox& box, float fGrow)
{
    return TestInclusionAndInclude(box.ToAABB(), fGrow);
}
