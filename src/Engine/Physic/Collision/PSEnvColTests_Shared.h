#pragma once

// What the capsule, box and hull tests have in common. Each is a search for the direction in which
// shape and triangle lie farthest apart. A direction that beats the best so far replaces the
// contacts; one that shows a gap above the threshold ends the search without any.

#include "Engine/Physic/Collision/PSEnvColTests.h"

/// What one step of a search found.
enum PSEnvColResult_e : u32 {
    kEnvCol_Nothing = 0,
    kEnvCol_Better = 1,   ///< A better direction; the contacts, perhaps none, are now its own.
    kEnvCol_Finished = 2, ///< The best direction there is.
    kEnvCol_Clear = 4,    ///< The shape does not touch the triangle.
};

/// Lengths below this are noise. A direction must win by this much, which favours the earlier ones
/// and above all the triangle's normal.
constexpr float kfEnvColEpsilon = 1e-4f;
constexpr float kfEnvColSqrEpsilon = 1e-8f;

constexpr u32 NextCorner(u32 uiCorner)
{
    return PSEnvColTriangleData::Next(uiCorner);
}
constexpr u32 PreviousCorner(u32 uiCorner)
{
    return NextCorner(NextCorner(uiCorner));
}

/// A straight edge. Places on it are factors: 0 at its start, 1 at its end.
struct PSEnvColEdge {
    BUVector3 vStart;
    BUVector3 vVector;

    static constexpr PSEnvColEdge Between(const BUVector3& vFrom, const BUVector3& vTo)
    {
        return {vFrom, vTo - vFrom};
    }

    static constexpr PSEnvColEdge OfTriangle(const BUVector3 (&corners)[3], u32 uiEdge)
    {
        return Between(corners[uiEdge], corners[NextCorner(uiEdge)]);
    }

    [[nodiscard]] static constexpr bool Covers(float fFactor)
    {
        return fFactor >= 0.0f && fFactor <= 1.0f;
    }

    [[nodiscard]] constexpr BUVector3 At(float fFactor) const { return vStart + vVector * fFactor; }
    [[nodiscard]] constexpr float FactorOf(const BUVector3& vPoint) const
    {
        return vPoint.GetProjectionFactor(vStart, vVector);
    }
    [[nodiscard]] constexpr BUVector3 NearestTo(const BUVector3& vPoint) const
    {
        return At(BUSaturate(FactorOf(vPoint)));
    }

    /// Where this edge's line passes nearest to that of another, which is not parallel to it.
    [[nodiscard]] constexpr float FactorFacing(const PSEnvColEdge& other) const
    {
        const BUVector3 vAcross = Cross(vVector, other.vVector);
        return Dot(Cross(other.vStart - vStart, other.vVector), vAcross) / SqrLength(vAcross);
    }
};

/// The contact of a point at some height over a plane, placed at its foot.
constexpr PSColTestContactInfo ContactBelow(const BUVector3& vPoint, const BUVector3& vNormal,
                                            float fHeight)
{
    return {fHeight, vNormal, vPoint - vNormal * fHeight};
}
