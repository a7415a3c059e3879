/*
 * Gives the shape classes stateless helpers for surface normals, ray entry into a sphere, arcs
 * against boxes, and inertia. The box test places eight corners with the pose and passes two
 * triangles per face to the arc test, all sharing one distance and one point. The inertia helpers
 * can be chained: the moments of a box from one can be moved to another reference point by the
 * other.
 */
#include "Engine/Physic/Collision/PSShapeUtils.h"

#include "Engine/Physic/PSRequestUtils.h"

namespace {

// Corners 0 to 3 form the +y face, and corner i + 4 lies straight below corner i.
constexpr BUVector3 kBoxCorners[8] = {{1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                      {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};

struct BoxFace {
    u32 uiAxis;
    float fSide;
    u8 corners[4];
};

// Corners run round each face, so a-b-c and a-c-d halve it. In every row Cross(b - a, c - a)
// points into the box; keep that winding when editing.
constexpr BoxFace kBoxFaces[6] = {
    {1, 1.0f, {0, 1, 2, 3}},  {1, -1.0f, {4, 7, 6, 5}}, {2, 1.0f, {0, 4, 5, 1}},
    {2, -1.0f, {3, 2, 6, 7}}, {0, 1.0f, {0, 3, 7, 4}},  {0, -1.0f, {1, 5, 6, 2}},
};

} // namespace

BUVector3 CalculateNormalFromIntersectionAndWorldPos(const BUVector3& vPoint,
                                                     const BUVector3& vCenter,
                                                     const BUVector3& vRay)
{
    constexpr float kfMinSqrDistance = 1e-4f;
    if (SqrDistance(vPoint, vCenter) > kfMinSqrDistance)
        return Normalized(vPoint - vCenter);
    return NormalizedOr(-vRay, kvAxisY);
}

float GetRaySphereEntry(const BUVector3& vFromCenter, const BUVector3& vRay, float fRadius)
{
    // The cross product keeps the digits that the textbook discriminant loses on a long ray.
    const float fSqrLength = SqrLength(vRay);
    // Equals Dot(p, r)² - |r|² (|p|² - R²). From (-5, 0, 0) along (10, 0, 0) with radius 1 it is
    // 100, and the entry is (50 - 10) / 100 = 0.4.
    const float fDiscriminant = fSqrLength * BUSqr(fRadius) - SqrLength(Cross(vFromCenter, vRay));
    if (fDiscriminant < 0.0f || IsZero(fSqrLength))
        return -1.0f;
    const float fApproach = -Dot(vFromCenter, vRay);
    const float fEntry = (fApproach - BUFastSqrtf(fDiscriminant)) / fSqrLength;

    // From the very surface, rounding may put the entry just behind the start.
    return fApproach > 0.0f ? BUMax(fEntry, 0.0f) : fEntry;
}

bool TestArcVsBox(const TestArcCircleCollisionIn& in, const BUMatrix& pose,
                  const BUVector3& vHalfDims, float& fDist, BUVector3& vPoint)
{
    BUVector3 corners[8];
    for (u32 i = 0; i < 8; ++i)
        corners[i] = pose.TransformPoint(Mul(kBoxCorners[i], vHalfDims));

    bool bHit = false;
    for (const BoxFace& face : kBoxFaces) {
        // The axis is normalised because the pose may carry scale, while the test wants a
        // direction.
        if (in.IgnoresNormal(Normalized(pose.Axis(face.uiAxis)) * face.fSide))
            continue;
        const auto [a, b, c, d] = face.corners;
        // The |= does not stop at a hit, so the remaining triangles are still tested.
        bHit |= PSRequestUtils::TestArcVsTriangle(in, corners[a], corners[b], corners[c], fDist,
                                                  vPoint);
        bHit |= PSRequestUtils::TestArcVsTriangle(in, corners[a], corners[c], corners[d], fDist,
                                                  vPoint);
    }
    return bHit;
}

BUVector3 GetSolidBoxMoments(const BUVector3& vHalfDims, float fMass)
{
    // The formula takes full edge lengths. Half sizes (1, 2, 3) and mass 12 give squares (4, 16,
    // 36) and moments (52, 40, 20).
    const BUVector3 vSqr = Mul(vHalfDims * 2.0f, vHalfDims * 2.0f);
    return BUVector3(vSqr.y + vSqr.z, vSqr.x + vSqr.z, vSqr.x + vSqr.y) * (fMass / 12.0f);
}

BUMatrix3 GetShiftedInertia(const BUVector3& vMoments, float fMass, const BUVector3& vOffset)
{
    const auto [x, y, z] = vOffset;
    // This is the parallel axis theorem, so the moments must be about the centre of mass. The
    // offset's sign does not matter: (0, 2, 0) or its opposite with mass 3 adds 12 about x and z.
    const BUMatrix3 shift{{y * y + z * z, -x * y, -x * z},
                          {-x * y, z * z + x * x, -y * z},
                          {-x * z, -y * z, x * x + y * y}};
    return BUMatrix3::Diagonal(vMoments) + shift * fMass;
}
