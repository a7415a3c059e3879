#include "Engine/Physic/Collision/PSColSweptSphere.h"

#include "Engine/Physic/Collision/PSColBox.h"

namespace {

/// A component of a direction counts as zero below this, so that its square does not underflow.
constexpr float kfMinComponent = 1e-12f;

constexpr u32 kNoFace = 3;

/// Where the line p + t d comes nearest to a box.
struct LinePlace {
    float fT;
    u32 uiFaceAxis = kNoFace; ///< The axis of the face plane that the line crosses there, if any.
};

/// A line and the box of half extents e about the origin, mirrored so that d has no negative
/// component. Of several places that are equally near, the cases give the last.
struct MirroredLine {
    [[nodiscard]] LinePlace FindNearest() const
    {
        const bool bX = d.x > kfMinComponent;
        const bool bY = d.y > kfMinComponent;
        const bool bZ = d.z > kfMinComponent;
        switch (bX + bY + bZ) {
        case 3: return CaseNoZeros();
        case 2: return Case0(bX ? 0 : 1, bZ ? 2 : 1);
        case 1: return Case00(bX ? 0 : bY ? 1 : 2);
        default: return {0.0f};
        }
    }

    /// The line runs along one axis.
    [[nodiscard]] LinePlace Case00(u32 i) const { return {(e[i] - p[i]) / d[i], i}; }

    /// The line runs in the plane of two axes, in which the box is a rectangle.
    [[nodiscard]] LinePlace Case0(u32 i, u32 j) const
    {
        const u32 uiExit = LeavesFirst(i, j) ? i : j;
        const u32 uiOther = i + j - uiExit;
        return HasEntered(uiExit, uiOther) ? Case00(uiExit) : LinePlace{PassEdge(uiExit, uiOther)};
    }

    [[nodiscard]] LinePlace CaseNoZeros() const
    {
        if (LeavesFirst(0, 1))
            return LeavesFirst(0, 2) ? Face(0, 1, 2) : Face(2, 0, 1);
        return LeavesFirst(1, 2) ? Face(1, 2, 0) : Face(2, 0, 1);
    }

    /// The line leaves slab i first: through the face, or past one of the face's two low edges.
    [[nodiscard]] LinePlace Face(u32 i, u32 j, u32 k) const
    {
        if (HasEntered(i, j) && HasEntered(i, k))
            return Case00(i);
        const float fT0 = ApproachEdge(i, j, k);
        const float fT1 = ApproachEdge(i, k, j);
        return {GetSqrDistance(fT0) < GetSqrDistance(fT1) ? fT0 : fT1};
    }

    /// Whether the line reaches the high side of slab i no later than that of slab j.
    [[nodiscard]] bool LeavesFirst(u32 i, u32 j) const
    {
        return d[j] * (p[i] - e[i]) >= d[i] * (p[j] - e[j]);
    }

    /// Whether the line has passed the low side of slab j by the time it leaves slab i.
    [[nodiscard]] bool HasEntered(u32 i, u32 j) const
    {
        return d[i] * (p[j] + e[j]) >= d[j] * (p[i] - e[i]);
    }

    /// Where the line is nearest to the endless edge that is high on axis i and low on axis j.
    [[nodiscard]] float PassEdge(u32 i, u32 j) const
    {
        return -(d[i] * (p[i] - e[i]) + d[j] * (p[j] + e[j])) / (BUSqr(d[i]) + BUSqr(d[j]));
    }

    /// The same for the real edge, which ends along axis k.
    [[nodiscard]] float ApproachEdge(u32 i, u32 j, u32 k) const
    {
        BUVector3 vOnEdge = e;
        vOnEdge[j] = -e[j];
        vOnEdge[k] = BUClampF(p[k] + d[k] * PassEdge(i, j), -e[k], e[k]);
        return vOnEdge.GetProjectionFactor(p, d);
    }

    [[nodiscard]] float GetSqrDistance(float fT) const
    {
        const BUVector3 vPoint = p + d * fT;
        return SqrDistance(vPoint, Clamped(vPoint, -e, e));
    }

    BUVector3 p;
    BUVector3 d;
    BUVector3 e;
};

} // namespace

float PSColSweptSphere::GetSegmentBoxDistanceSq(float& fSegParam, BUVector3& vBoxPoint,
                                                const BUVector3& vStart, const BUVector3& vEnd,
                                                const PSColBox* pBox)
{
    const BUMatrix& toBox = pBox->mAttrib.mInvMatrix;
    const BUVector3& vDims = pBox->mAttrib.mDims;
    const BUVector3 vOrigin = toBox.TransformVector(vStart - pBox->mWorldTransform.Trans());
    const BUVector3 vDir = toBox.TransformVector(vEnd - vStart);
    const BUVector3 vMirror(BUSign(vDir.x), BUSign(vDir.y), BUSign(vDir.z));
    const LinePlace place = MirroredLine{Mul(vOrigin, vMirror), Abs(vDir), vDims}.FindNearest();

    // The distance only grows on either side, so a place beyond an end makes that end the nearest.
    fSegParam = BUSaturate(place.fT);
    BUVector3 vOnSegment = vOrigin + vDir * fSegParam;

    // A segment that pierces the box must not come out a rounding error away from it.
    if (place.uiFaceAxis != kNoFace && fSegParam == place.fT)
        vOnSegment[place.uiFaceAxis] = vDims[place.uiFaceAxis] * vMirror[place.uiFaceAxis];

    vBoxPoint = Clamped(vOnSegment, -vDims, vDims);
    return SqrDistance(vOnSegment, vBoxPoint);
}
