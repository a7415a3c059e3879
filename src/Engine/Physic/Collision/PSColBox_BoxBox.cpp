// Two boxes: a search of the fifteen axes that can separate them, then either one contact between
// two edges or a patch cut from one box's face by the other's.

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Physic/Collision/PSColBox.h"

#include <cmath>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kfMaxGap = 1e-6f;

/// Two edges whose cross product is no longer than this are parallel, and give no axis.
constexpr float kfMinEdgeAxisLength = 1e-5f;

/// A face gives the steadier contact, so two edges must overlap clearly less to be chosen.
constexpr float kfEdgeHandicap = 1.05f;

constexpr u32 kMaxPatchPoints = 8;
constexpr u32 kMaxContacts = 4;

/// The axis along which the boxes overlap least.
struct SeparatingAxis {
    enum Kind_e : u32 { kNone, kFaceOfFirst, kFaceOfSecond, kEdges };

    Kind_e kind = kNone;
    u32 uiAxis0 = 0; ///< Of the first box, for its face or its edge.
    u32 uiAxis1 = 0; ///< Of the second.
    float fSeparation = -kfFloatMax;
    BUVector3 vNormal{0.0f}; ///< In world space, from the first box to the second.
};

/// The nine axes across an edge of each box, one after another, as hosts without vector registers
/// test them. Returns false if one separates the boxes; else takes the least overlap among them
/// into best where it beats what best holds.
bool TestEdgeAxesPlain(const BUMatrix& pose0, const BUVector3& vOffset, const BUMatrix3& axes1,
                       const BUVector3& vDims0, const BUVector3& vDims1, SeparatingAxis& best)
{
    for (u32 i = 0; i < 3; ++i) {
        for (u32 j = 0; j < 3; ++j) {
            const BUVector3 vAxis = Cross(BUVector3::Axis(i), axes1[j]);
            const float fLength = Length(vAxis);
            if (fLength <= kfMinEdgeAxisLength)
                continue;

            // Both boxes are projected on the very axis computed. The shortcut through the entries
            // of absAxes1 alone is mostly rounding noise when the edges are nearly parallel.
            const float fAlong = Dot(vOffset, vAxis);
            const float fGap = BUAbs(fAlong) - Dot(Abs(vAxis), vDims0) -
                               Dot(Abs(axes1.InverseTransformVector(vAxis)), vDims1);
            if (fGap > kfMaxGap)
                return false;
            if (fGap / fLength * kfEdgeHandicap > best.fSeparation)
                best = {SeparatingAxis::kEdges, i, j, fGap / fLength,
                        pose0.TransformVector(vAxis) * (BUSign(fAlong) / fLength)};
        }
    }
    return true;
}

/// Four floats worked on lane by lane; here each lane is one of the nine edge axes.
using EdgeLanes [[gnu::vector_size(16)]] = float;

[[gnu::always_inline]] inline EdgeLanes Splat(float f)
{
    return EdgeLanes{f, f, f, f};
}

[[gnu::always_inline]] inline EdgeLanes SqrtLanes(EdgeLanes v)
{
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#else
    return EdgeLanes{__builtin_sqrtf(v[0]), __builtin_sqrtf(v[1]), __builtin_sqrtf(v[2]),
                     __builtin_sqrtf(v[3])};
#endif
}

[[gnu::always_inline]] inline EdgeLanes AbsLanes(EdgeLanes v)
{
    return EdgeLanes{BUAbs(v[0]), BUAbs(v[1]), BUAbs(v[2]), BUAbs(v[3])};
}

/// The same test with four axes in the lanes at a time: each lane's products, sums, root and
/// quotient are the plain loop's for its axis, in the same order, so the bits are the same. The
/// decisions then go through the axes in the plain loop's order.
bool TestEdgeAxes(const BUMatrix& pose0, const BUVector3& vOffset, const BUMatrix3& axes1,
                  const BUVector3& vDims0, const BUVector3& vDims1, SeparatingAxis& best)
{
    constexpr u32 kNbAxes = 9;
    constexpr u32 kNbBlocks = 3;
    alignas(16) float fAxisX[kNbBlocks * 4], fAxisY[kNbBlocks * 4], fAxisZ[kNbBlocks * 4];
    alignas(16) float fLengths[kNbBlocks * 4], fAlongs[kNbBlocks * 4], fGaps[kNbBlocks * 4];
    alignas(16) float fSeparations[kNbBlocks * 4];

    // Lane k is the axis across the first box's edge k / 3 and the second's k % 3; the lanes past
    // the ninth repeat it.
    const BUVector3 &a0 = axes1[0], &a1 = axes1[1], &a2 = axes1[2];
    const EdgeLanes edgeX[kNbBlocks] = {
        {a0.x, a1.x, a2.x, a0.x}, {a1.x, a2.x, a0.x, a1.x}, Splat(a2.x)};
    const EdgeLanes edgeY[kNbBlocks] = {
        {a0.y, a1.y, a2.y, a0.y}, {a1.y, a2.y, a0.y, a1.y}, Splat(a2.y)};
    const EdgeLanes edgeZ[kNbBlocks] = {
        {a0.z, a1.z, a2.z, a0.z}, {a1.z, a2.z, a0.z, a1.z}, Splat(a2.z)};
    constexpr EdgeLanes kFirstX[kNbBlocks] = {{1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    constexpr EdgeLanes kFirstY[kNbBlocks] = {{0, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, 0, 0}};
    constexpr EdgeLanes kFirstZ[kNbBlocks] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (u32 uiBlock = 0; uiBlock < kNbBlocks; ++uiBlock) {
        // The first box's own axes, as BUVector3::Axis gives them, across the second's.
        const EdgeLanes ex = kFirstX[uiBlock], ey = kFirstY[uiBlock], ez = kFirstZ[uiBlock];
        const EdgeLanes ax = edgeX[uiBlock], ay = edgeY[uiBlock], az = edgeZ[uiBlock];
        const EdgeLanes vx = ey * az - ez * ay;
        const EdgeLanes vy = ez * ax - ex * az;
        const EdgeLanes vz = ex * ay - ey * ax;
        const EdgeLanes length = SqrtLanes((vx * vx + vy * vy) + vz * vz) + Splat(0.0f);
        const EdgeLanes along =
            (Splat(vOffset.x) * vx + Splat(vOffset.y) * vy) + Splat(vOffset.z) * vz;
        const EdgeLanes reach0 = (AbsLanes(vx) * Splat(vDims0.x) + AbsLanes(vy) * Splat(vDims0.y)) +
                                 AbsLanes(vz) * Splat(vDims0.z);
        const auto along1 = [&](const BUVector3& r) {
            return AbsLanes((vx * Splat(r.x) + vy * Splat(r.y)) + vz * Splat(r.z));
        };
        const EdgeLanes reach1 =
            (along1(axes1[0]) * Splat(vDims1.x) + along1(axes1[1]) * Splat(vDims1.y)) +
            along1(axes1[2]) * Splat(vDims1.z);
        const EdgeLanes gap = (AbsLanes(along) - reach0) - reach1;
        const u32 uiFirst = uiBlock * 4;
        __builtin_memcpy(&fAxisX[uiFirst], &vx, sizeof vx);
        __builtin_memcpy(&fAxisY[uiFirst], &vy, sizeof vy);
        __builtin_memcpy(&fAxisZ[uiFirst], &vz, sizeof vz);
        __builtin_memcpy(&fLengths[uiFirst], &length, sizeof length);
        __builtin_memcpy(&fAlongs[uiFirst], &along, sizeof along);
        __builtin_memcpy(&fGaps[uiFirst], &gap, sizeof gap);
        const EdgeLanes separation = gap / length;
        __builtin_memcpy(&fSeparations[uiFirst], &separation, sizeof separation);
    }

    u32 uiWinner = kNbAxes;
    for (u32 k = 0; k < kNbAxes; ++k) {
        if (fLengths[k] <= kfMinEdgeAxisLength)
            continue;
        if (fGaps[k] > kfMaxGap)
            return false;
        if (fSeparations[k] * kfEdgeHandicap > best.fSeparation) {
            best.kind = SeparatingAxis::kEdges;
            best.uiAxis0 = k / 3;
            best.uiAxis1 = k % 3;
            best.fSeparation = fSeparations[k];
            uiWinner = k;
        }
    }
    // Only the last axis to win keeps its normal, so only its is worked out.
    if (uiWinner < kNbAxes) {
        const BUVector3 vAxis(fAxisX[uiWinner], fAxisY[uiWinner], fAxisZ[uiWinner]);
        best.vNormal =
            pose0.TransformVector(vAxis) * (BUSign(fAlongs[uiWinner]) / fLengths[uiWinner]);
    }
    return true;
}

/// Returns false if an axis separates the boxes.
bool FindLeastOverlap(const PSColBox& box0, const PSColBox& box1, SeparatingAxis& best)
{
    // Everything is measured in the first box's space.
    const BUMatrix& pose0 = box0.mWorldTransform;
    const BUMatrix& pose1 = box1.mWorldTransform;
    const BUVector3& vDims0 = box0.mAttrib.mDims;
    const BUVector3& vDims1 = box1.mAttrib.mDims;
    const BUVector3 vOffset = pose0.InverseTransformPoint(pose1.Trans());
    const BUMatrix3 axes1 = pose1.GetAxes() * box0.mAttrib.mInvMatrix.GetAxes();
    const BUMatrix3 absAxes1 = Abs(axes1);

    const BUVector3 vGaps0 = Abs(vOffset) - (vDims0 + absAxes1.TransformVector(vDims1));
    const BUVector3 vOffset1 = pose1.InverseTransformVector(pose1.Trans() - pose0.Trans());
    const BUVector3 vGaps1 = Abs(vOffset1) - (vDims1 + absAxes1.InverseTransformVector(vDims0));
    if (MaxComponent(Max(vGaps0, vGaps1)) > kfMaxGap)
        return false;
    for (u32 i = 0; i < 3; ++i) {
        if (vGaps0[i] > best.fSeparation)
            best = {SeparatingAxis::kFaceOfFirst, i, 0, vGaps0[i],
                    pose0.Axis(i) * BUSign(vOffset[i])};
    }
    for (u32 j = 0; j < 3; ++j) {
        if (vGaps1[j] > best.fSeparation)
            best = {SeparatingAxis::kFaceOfSecond, 0, j, vGaps1[j],
                    pose1.Axis(j) * BUSign(vOffset1[j])};
    }

    const bool bSeparated = gbPSBoxEdgesPlain
                                ? !TestEdgeAxesPlain(pose0, vOffset, axes1, vDims0, vDims1, best)
                                : !TestEdgeAxes(pose0, vOffset, axes1, vDims0, vDims1, best);
    if (bSeparated)
        return false;
    return best.kind != SeparatingAxis::kNone;
}

/// How far along the second of two lines, given by unit directions, it comes nearest to the first.
float LineClosestApproach(const BUVector3& vPointA, const BUVector3& vAxisA,
                          const BUVector3& vPointB, const BUVector3& vAxisB)
{
    constexpr float kfParallelSineSq = 1e-4f;

    const BUVector3 vOffset = vPointB - vPointA;
    const float fCosine = Dot(vAxisA, vAxisB);
    const float fSineSq = 1.0f - BUSqr(fCosine);
    if (fSineSq <= kfParallelSineSq)
        return 0.0f;
    return (fCosine * Dot(vAxisA, vOffset) - Dot(vAxisB, vOffset)) / fSineSq;
}

/// The corner that lies farthest along a direction, or with a side of -1 against it.
BUVector3 GetExtremeCorner(const PSColBox& box, const BUVector3& vDir, float fSide)
{
    BUVector3 vCorner = box.mAttrib.mDims * fSide;
    for (u32 i = 0; i < 3; ++i) {
        if (!(Dot(vDir, box.mWorldTransform.Axis(i)) > 0.0f))
            vCorner[i] = -vCorner[i];
    }
    return BUPoseMath::TransformPoint(box.mWorldTransform, vCorner);
}

void ReportEdgeContact(const PSColBox& box0, const PSColBox& box1, const SeparatingAxis& axis,
                       const PSCheckColPrimVsPrim& pair)
{
    const BUVector3 vCorner0 = GetExtremeCorner(box0, axis.vNormal, 1.0f);
    const BUVector3 vCorner1 = GetExtremeCorner(box1, axis.vNormal, -1.0f);
    const BUVector3& vEdge1 = box1.mWorldTransform.Axis(axis.uiAxis1);
    const float fAlong =
        LineClosestApproach(vCorner0, box0.mWorldTransform.Axis(axis.uiAxis0), vCorner1, vEdge1);
    pair.Report(Normalized(-axis.vNormal), vCorner1 + vEdge1 * fAlong, axis.fSeparation);
}

/// A convex polygon over the reference face: x and y run along that face, and z is the height
/// above the centre of its box.
struct Patch {
    void Add(const BUVector3& vPoint)
    {
        if (uiCount < kMaxPatchPoints)
            points[uiCount++] = vPoint;
    }

    BUVector3 points[kMaxPatchPoints];
    u32 uiCount = 0;
};

/// Keeps what lies strictly within one side of a rectangle: the side across an axis, 0 or 1,
/// where fSide * the coordinate is below fHalfSize. The axis is known when this is compiled, so
/// each coordinate is read from its own member.
template <u32 uiAxis>
void ClipPatch(const Patch& in, float fSide, float fHalfSize, Patch& out)
{
    static_assert(uiAxis < 2);
    const auto coordinate = [](auto& v) -> auto&
    {
        return uiAxis == 0 ? v.x : v.y;
    };
    const auto isInside = [&](const BUVector3& v) { return fSide * coordinate(v) < fHalfSize; };

    out.uiCount = 0;
    bool bToInside = in.uiCount > 0 && isInside(in.points[0]);
    for (u32 i = 0; i < in.uiCount; ++i) {
        const BUVector3& vFrom = in.points[i];
        const BUVector3& vTo = in.points[i + 1 == in.uiCount ? 0 : i + 1];
        const bool bInside = bToInside;
        bToInside = isInside(vTo);
        if (bInside)
            out.Add(vFrom);
        if (bInside != bToInside) {
            const float fBorder = fSide * fHalfSize;
            BUVector3 vCrossing =
                Lerp(vFrom, vTo, BUInvLerp(fBorder, coordinate(vFrom), coordinate(vTo)));
            coordinate(vCrossing) = fBorder;
            out.Add(vCrossing);
        }
    }
}

/// Clips a quadrilateral to a rectangle about the origin, and returns how many corners it then has.
u32 GetNbIntersectRectQuad(float fHalfX, float fHalfY, Patch& patch)
{
    Patch scratch;
    ClipPatch<0>(patch, -1.0f, fHalfX, scratch);
    ClipPatch<0>(scratch, 1.0f, fHalfX, patch);
    ClipPatch<1>(patch, -1.0f, fHalfY, scratch);
    ClipPatch<1>(scratch, 1.0f, fHalfY, patch);
    return patch.uiCount;
}

BUVector3 GetCentroid(const Patch& patch)
{
    float fArea = 0.0f;
    BUVector3 vSum = kvZero;
    for (u32 i = 0; i < patch.uiCount; ++i) {
        const BUVector3& a = patch.points[i];
        const BUVector3& b = patch.points[i + 1 == patch.uiCount ? 0 : i + 1];
        const float fWedge = a.x * b.y - b.x * a.y;
        fArea += fWedge;
        vSum += (a + b) * fWedge;
    }
    const BUVector3 vCentroid = vSum / (3.0f * fArea);
    return IsFinite(vCentroid) ? vCentroid : patch.points[0];
}

/// Keeps kMaxContacts points: the given one first, then those spread most evenly around the patch.
Patch CullPoints(const Patch& patch, u32 uiFirst)
{
    const BUVector3 vCentroid = GetCentroid(patch);
    float angles[kMaxPatchPoints];
    for (u32 i = 0; i < patch.uiCount; ++i)
        angles[i] = std::atan2(patch.points[i].y - vCentroid.y, patch.points[i].x - vCentroid.x);

    Patch kept;
    kept.Add(patch.points[uiFirst]);
    u32 uiTaken = 1 << uiFirst;
    while (kept.uiCount < kMaxContacts) {
        float fTarget =
            static_cast<float>(kept.uiCount) * (kfTwoPi / kMaxContacts) + angles[uiFirst];
        if (fTarget > kfPi)
            fTarget -= kfTwoPi;

        u32 uiBest = uiFirst;
        float fBestError = kfFloatMax;
        for (u32 i = 0; i < patch.uiCount; ++i) {
            const float fTurn = BUAbs(angles[i] - fTarget);
            const float fError = fTurn > kfPi ? kfTwoPi - fTurn : fTurn;
            if (!(uiTaken & 1 << i) && fError < fBestError) {
                uiBest = i;
                fBestError = fError;
            }
        }
        kept.Add(patch.points[uiBest]);
        uiTaken |= 1 << uiBest;
    }
    return kept;
}

/// The two axes that lie in the faces across a third, in increasing order.
struct FaceAxes {
    explicit FaceAxes(u32 uiAcross) : u(uiAcross == 0 ? 1 : 0), v(uiAcross == 2 ? 1 : 2) {}

    u32 u;
    u32 v;
};

/// The face of a box that looks most against the z axis of a space, in that space.
Patch GetIncidentFace(const PSColBox& box, const BUMatrix& space)
{
    const BUMatrix& pose = box.mWorldTransform;
    const BUVector3 vSlopes = pose.InverseTransformVector(space.At());
    const BUVector3 vSteep = Abs(vSlopes);
    u32 uiAcross = vSteep.y > vSteep.x ? 1 : 0;
    if (!(vSteep[uiAcross] > vSteep.z))
        uiAcross = 2;

    const auto GetHalfAxis = [&](u32 i) {
        return space.InverseTransformVector(pose.Axis(i)) * box.mAttrib.mDims[i];
    };
    const BUVector3 vCenter = space.InverseTransformPoint(pose.Trans()) -
                              GetHalfAxis(uiAcross) * BUSign(vSlopes[uiAcross]);
    const FaceAxes axes(uiAcross);
    const BUVector3 u = GetHalfAxis(axes.u);
    const BUVector3 v = GetHalfAxis(axes.v);
    return {{vCenter - u - v, vCenter - u + v, vCenter + u + v, vCenter + u - v}, 4};
}

/// Reports the part of the other box's nearest face that has sunk into the axis's face.
bool ReportFaceContacts(const PSColBox& box0, const PSColBox& box1, const SeparatingAxis& axis,
                        const PSCheckColPrimVsPrim& pair)
{
    const bool bOfFirst = axis.kind == SeparatingAxis::kFaceOfFirst;
    const PSColBox& reference = bOfFirst ? box0 : box1;
    const u32 uiAcross = bOfFirst ? axis.uiAxis0 : axis.uiAxis1;
    const FaceAxes axes(uiAcross);
    const BUMatrix& pose = reference.mWorldTransform;
    const BUVector3& vDims = reference.mAttrib.mDims;
    const BUMatrix space(pose.Axis(axes.u), pose.Axis(axes.v),
                         bOfFirst ? axis.vNormal : -axis.vNormal, pose.Trans());

    Patch face = GetIncidentFace(bOfFirst ? box1 : box0, space);
    const u32 uiNbCorners = GetNbIntersectRectQuad(vDims[axes.u], vDims[axes.v], face);

    Patch sunk;
    u32 uiDeepest = 0;
    for (const BUVector3& vCorner : std::span(face.points, uiNbCorners)) {
        if (!(vCorner.z <= vDims[uiAcross]))
            continue;
        sunk.Add(vCorner);
        if (vCorner.z < sunk.points[uiDeepest].z)
            uiDeepest = sunk.uiCount - 1;
    }
    if (sunk.uiCount > kMaxContacts)
        sunk = CullPoints(sunk, uiDeepest);

    // Without a response nothing is kept, and one announcement does for the pair.
    const u32 uiNbContacts = BUMin(sunk.uiCount, pair.bHasContactResponse ? kMaxContacts : 1);
    const BUVector3 vNormal = Normalized(-axis.vNormal);
    for (const BUVector3& vCorner : std::span(sunk.points, uiNbContacts))
        pair.Report(vNormal, BUPoseMath::TransformPoint(space, vCorner),
                    vCorner.z - vDims[uiAcross]);
    return uiNbContacts > 0;
}

} // namespace

u32 PSColBox::CheckCollisionRB(PSColBox* pOther, PSCheckColPrimVsPrim& pair)
{
    SeparatingAxis axis;
    if (!FindLeastOverlap(*this, *pOther, axis))
        return 0;
    if (axis.kind != SeparatingAxis::kEdges)
        return ReportFaceContacts(*this, *pOther, axis, pair);
    ReportEdgeContact(*this, *pOther, axis, pair);
    return 1;
}
