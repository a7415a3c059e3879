#include "Engine/Physic/Collision/PSEnvColTests_SweptSphere.h"

#include <initializer_list>

namespace {

constexpr u32 ToPush(float fSide)
{
    return fSide > 0.0f ? kEnvColPush_Up : kEnvColPush_Down;
}

/// One capsule against one edge. The edge's wall is the plane that stands upright on it.
///
/// A rounded edge pushes from its nearest point. An interior edge only measures how far the capsule
/// must move along the triangle's normal to clear it.
class CapsuleEdgeTest {
public:
    CapsuleEdgeTest(const TestSweptSphereStaticColWithEnvData& data, u32 uiEdge,
                    TestSweptSphereStaticColWithEnvWorkData& work, PSColTestContactInfo* pOut)
        : mData(data), mWork(work), mpOut(pOut), muiEdge(uiEdge),
          mEdge(PSEnvColEdge::OfTriangle(data.pEnvPrim->Vertex, uiEdge)),
          mvUp(work.triPlane.mNormal), mvOutward(data.pEnvPrim->Edges[uiEdge].mNormal),
          mfOutside(work.fSweepEdgeDist[uiEdge]),
          mfOutwardLean(work.fSweepEdgeVectorOffset[uiEdge]), mfRadius(data.fSweepRadius)
    {
    }

    // A rounded edge, and an axis that crosses its wall, runs along its wall, or runs along it.
    PSEnvColResult_e TestSweptSphereEdgeCollision();
    PSEnvColResult_e TestSweptSphereEdgeCollisionPlaneParallel();
    PSEnvColResult_e TestSweptSphereEdgeCollisionParallel();

    // An interior edge, and an axis that crosses its wall or runs along its wall.
    PSEnvColResult_e TestSweptSphereEdgeInteriorCollision();
    PSEnvColResult_e TestSweptSphereEdgeInteriorCollisionParallel();

private:
    /// What the wall cuts out of a capsule that runs along it: a flat capsule.
    struct Section {
        float fCenter;   ///< As a factor of the edge.
        float fHalfSpan; ///< From there to the upper end.
        float fRadius;
        u32 uiPushes;
    };

    PSEnvColResult_e TouchWithEnd(float fEnd);
    PSEnvColResult_e PushOverWall(float fSide, const BUVector3& vToUnderside, u32 uiPushes);
    PSEnvColResult_e RestLevelSection(const Section& section);
    PSEnvColResult_e RestUprightSection(const Section& section);
    PSEnvColResult_e RestTiltedSection(const Section& section);

    [[nodiscard]] BUVector3 AxisAt(float fFactor) const
    {
        return mData.vSweepWorldPos + mWork.vWorldVector * fFactor;
    }
    [[nodiscard]] float GetHalfSpan() const
    {
        return Dot(mWork.vWorldVector, mEdge.vVector) / SqrLength(mEdge.vVector);
    }
    [[nodiscard]] bool IsLevel() const { return mWork.fOffsetFromPlane < kfEnvColEpsilon; }
    [[nodiscard]] bool IsWorse(float fDepth) const { return fDepth < mpOut->fDepth; }
    [[nodiscard]] bool IsClear(float fDepth) const { return fDepth > mData.fContactThreshold; }

    /// Leaves the decision to the corner at the end that a factor lies at or beyond.
    PSEnvColResult_e LeaveToCorner(float fAlong, u32 uiPushes)
    {
        mWork.RequestCorner(fAlong <= 0.0f ? muiEdge : NextCorner(muiEdge), uiPushes);
        return kEnvCol_Nothing;
    }

    PSEnvColResult_e LeaveToCorner(float fAlong)
    {
        return LeaveToCorner(fAlong, mWork.uiCanPushFlags);
    }

    void Touch(float fDepth, const BUVector3& vNormal, float fAlong)
    {
        *mpOut = {fDepth, vNormal, mEdge.At(fAlong)};
        mWork.uiContactCount = 1;
    }

    /// Makes the contact if it is the best so far, and so ends the search.
    PSEnvColResult_e Settle(float fDepth, const BUVector3& vNormal, float fAlong)
    {
        if (IsWorse(fDepth))
            return kEnvCol_Nothing;
        if (IsClear(fDepth))
            return kEnvCol_Clear;
        Touch(fDepth, vNormal, fAlong);
        return kEnvCol_Finished;
    }

    /// A contact at both ends of a stretch of the edge, or one in the middle of a short one. A
    /// rounded edge keeps the two for a stretch of exactly the contact spacing; a flat edge merges
    /// them.
    PSEnvColResult_e TouchAlong(float fDepth, const BUVector3& vNormal, float fFrom, float fTo,
                                bool bMergeAtSpacing)
    {
        const float fSqrStretch = SqrLength(mEdge.vVector * (fTo - fFrom));
        const float fSqrSpacing = BUSqr(mWork.f2ContactThreshold);
        if (fSqrStretch < fSqrSpacing || (bMergeAtSpacing && fSqrStretch == fSqrSpacing)) {
            Touch(fDepth, vNormal, 0.5f * (fFrom + fTo));
        } else {
            Touch(fDepth, vNormal, fFrom);
            mpOut[mWork.uiContactCount++] = {fDepth, vNormal, mEdge.At(fTo)};
        }
        return kEnvCol_Finished;
    }

    const TestSweptSphereStaticColWithEnvData& mData;
    TestSweptSphereStaticColWithEnvWorkData& mWork;
    PSColTestContactInfo* mpOut;
    u32 muiEdge;
    PSEnvColEdge mEdge;
    BUVector3 mvUp;
    BUVector3 mvOutward;
    float mfOutside;     ///< How far the centre lies beyond the wall.
    float mfOutwardLean; ///< How much farther the upper end does.
    float mfRadius;
};

PSEnvColResult_e CapsuleEdgeTest::TestSweptSphereEdgeCollision()
{
    BUVector3 vAcross = NormalizedOr(Cross(mWork.vWorldVector, mEdge.vVector), mvUp);
    vAcross *= BUSign(Dot(vAcross, mvOutward));
    const float fApart = Dot(mData.vSweepWorldPos - mEdge.vStart, vAcross);
    if (IsClear(fApart - mfRadius))
        return kEnvCol_Clear;

    const float fNearest = (fApart * Dot(vAcross, mvOutward) - mfOutside) / mfOutwardLean;
    if (BUAbs(fNearest) > 1.0f)
        return TouchWithEnd(BUSign(fNearest));

    const float fAlong = mEdge.FactorOf(AxisAt(fNearest));
    if (!mEdge.Covers(fAlong)) {
        // The corner cannot be the way out for an axis that pierces the plane on this side of it.
        const u32 uiNeighbour = fAlong < 0.0f ? PreviousCorner(muiEdge) : NextCorner(muiEdge);
        if (mWork.CrossesPlane() &&
            mWork.GetOutsideAt(uiNeighbour, mWork.GetPlaneCrossing()) < 0.0f)
            return kEnvCol_Nothing;
        return LeaveToCorner(fAlong);
    }
    if (IsWorse(fApart - mfRadius))
        return kEnvCol_Nothing;
    Touch(fApart - mfRadius, vAcross, fAlong);
    return fApart > 0.0f ? kEnvCol_Finished : kEnvCol_Better;
}

PSEnvColResult_e CapsuleEdgeTest::TouchWithEnd(float fEnd)
{
    if (mWork.GetOutsideAt(muiEdge, fEnd) < 0.0f)
        return kEnvCol_Nothing;
    const float fAlong = mEdge.FactorOf(AxisAt(fEnd));
    if (!mEdge.Covers(fAlong))
        return LeaveToCorner(fAlong);

    const BUVector3 vToEnd = AxisAt(fEnd) - mEdge.At(fAlong);
    const float fDepth = Length(vToEnd) - mfRadius;
    if (IsClear(fDepth) || fDepth <= mpOut->fDepth)
        return kEnvCol_Nothing;
    Touch(fDepth, NormalizedOr(vToEnd, mvUp, kfEnvColSqrEpsilon), fAlong);
    return kEnvCol_Finished;
}

PSEnvColResult_e CapsuleEdgeTest::TestSweptSphereEdgeCollisionPlaneParallel()
{
    if (mfOutside < 0.0f && BUAbs(mWork.fDistFromPlane) > mWork.fOffsetFromPlane)
        return kEnvCol_Nothing;
    if (IsClear(mfOutside - mfRadius))
        return kEnvCol_Clear;

    const float fCrossing = mWork.GetPlaneCrossing();
    const float fNearest = BUClampF(fCrossing, -1.0f, 1.0f);
    if (fNearest == fCrossing && IsWorse(mfOutside - mfRadius))
        return kEnvCol_Nothing;
    const float fAlong = mEdge.FactorOf(AxisAt(fNearest));
    if (!mEdge.Covers(fAlong))
        return LeaveToCorner(fAlong);

    if (fNearest == fCrossing) {
        Touch(mfOutside - mfRadius, mvOutward, fAlong);
        return mfOutside > 0.0f ? kEnvCol_Finished : kEnvCol_Better;
    }
    const BUVector3 vToEnd = mvOutward * mfOutside + mvUp * mWork.GetHeightAt(fNearest);
    return Settle(Length(vToEnd) - mfRadius, NormalizedOr(vToEnd, mvUp), fAlong);
}

PSEnvColResult_e CapsuleEdgeTest::TestSweptSphereEdgeCollisionParallel()
{
    const BUVector3 vToAxis = mvOutward * mfOutside + mvUp * mWork.fDistFromPlane;
    const float fDepth = Length(vToAxis) - mfRadius;
    if (IsClear(fDepth))
        return kEnvCol_Clear;

    const float fCenter = mEdge.FactorOf(mData.vSweepWorldPos);
    const float fFrom = BUSaturate(fCenter - GetHalfSpan());
    const float fTo = BUSaturate(fCenter + GetHalfSpan());
    if (fFrom == fTo)
        return LeaveToCorner(fFrom);
    if (mWork.fDistFromPlane < 0.0f)
        return kEnvCol_Clear;
    return TouchAlong(fDepth, NormalizedOr(vToAxis, mvUp), fFrom, fTo, false);
}

PSEnvColResult_e CapsuleEdgeTest::TestSweptSphereEdgeInteriorCollision()
{
    if (mfOutside - BUAbs(mfOutwardLean) >= mfRadius)
        return kEnvCol_Clear;
    if (mfOutside + BUAbs(mfOutwardLean) <= 0.0f)
        return kEnvCol_Nothing;

    // An end that lies over the triangle is the face's business.
    u32 uiPushes = kEnvColPush_Both;
    if (!IsLevel() && mWork.GetOutsideAt(muiEdge, 1.0f) < 0.0f)
        uiPushes &= ~kEnvColPush_Down;
    if (!IsLevel() && mWork.GetOutsideAt(muiEdge, -1.0f) < 0.0f)
        uiPushes &= ~kEnvColPush_Up;

    BUVector3 vToUnderside = Cross(mWork.vWorldVector, mEdge.vVector).SetLength(mfRadius);
    vToUnderside *= BUSign(-Dot(vToUnderside, mvUp));

    PSEnvColResult_e result = kEnvCol_Nothing;
    for (const float fSide : {1.0f, -1.0f}) {
        if (!(uiPushes & ToPush(fSide)))
            continue;
        const PSEnvColResult_e pushed = PushOverWall(fSide, vToUnderside, uiPushes);
        if (pushed == kEnvCol_Clear)
            return pushed;
        if (pushed == kEnvCol_Better)
            result = pushed;
    }
    return result;
}

/// Follows the line of the capsule's surface that faces the edge, up to the wall.
PSEnvColResult_e CapsuleEdgeTest::PushOverWall(float fSide, const BUVector3& vToUnderside,
                                               u32 uiPushes)
{
    const float fAtWall = -(mfOutside + fSide * Dot(mvOutward, vToUnderside)) / mfOutwardLean;
    const float fOnAxis = BUClampF(fAtWall, -1.0f, 1.0f);
    const bool bOnCap = fOnAxis != fAtWall;
    const float fAxisHeight = fSide * mWork.GetHeightAt(fOnAxis);

    float fDepth = fAxisHeight + Dot(mvUp, vToUnderside);
    if (!bOnCap && fDepth <= mpOut->fDepth)
        return kEnvCol_Nothing;
    if (IsClear(fDepth))
        return kEnvCol_Clear;

    // The way to the surface stands square to the edge, and so changes no factor.
    const float fAlong = mEdge.FactorOf(AxisAt(fOnAxis));
    if (!mEdge.Covers(fAlong))
        return LeaveToCorner(fAlong, uiPushes);

    if (bOnCap) {
        const float fSqrSection = BUSqr(mfRadius) - BUSqr(mWork.GetOutsideAt(muiEdge, fOnAxis));
        fDepth = fAxisHeight - BUFastSqrtf(BUMax(fSqrSection, 0.0f));
        if (fDepth <= mpOut->fDepth)
            return kEnvCol_Nothing;
        if (IsClear(fDepth))
            return kEnvCol_Clear;
    }
    Touch(fDepth, mvUp * fSide, fAlong);
    if (!(mWork.uiCanPushFlags & ToPush(fSide)))
        mWork.uiContactCount = 0;
    return kEnvCol_Better;
}

PSEnvColResult_e CapsuleEdgeTest::TestSweptSphereEdgeInteriorCollisionParallel()
{
    if (mfOutside >= mfRadius)
        return kEnvCol_Clear;

    u32 uiPushes = mWork.uiCanPushFlags;
    if (!IsLevel() && mWork.GetOutsideAt(muiEdge, 1.0f) < 0.0f)
        uiPushes &= ~kEnvColPush_Up;
    if (!IsLevel() && mWork.GetOutsideAt(muiEdge, -1.0f) < 0.0f)
        uiPushes &= ~kEnvColPush_Down;
    if (uiPushes == 0 || mfOutside <= -mfRadius)
        return kEnvCol_Nothing;

    const Section section{mEdge.FactorOf(mData.vSweepWorldPos), GetHalfSpan(),
                          BUFastSqrtf(BUSqr(mfRadius) - BUSqr(mfOutside)), uiPushes};
    if (!IsLevel() && BUAbs(section.fHalfSpan) >= kfEnvColEpsilon)
        return RestTiltedSection(section);
    if (mWork.fDistFromPlane < 0.0f)
        return kEnvCol_Clear;
    return IsLevel() ? RestLevelSection(section) : RestUprightSection(section);
}

PSEnvColResult_e CapsuleEdgeTest::RestLevelSection(const Section& section)
{
    const float fFrom = section.fCenter - section.fHalfSpan;
    const float fTo = section.fCenter + section.fHalfSpan;
    if (BUMax(fFrom, fTo) < 0.0f || BUMin(fFrom, fTo) > 1.0f)
        return LeaveToCorner(section.fCenter, section.uiPushes);

    const float fDepth = mWork.fDistFromPlane - section.fRadius;
    if (IsWorse(fDepth))
        return kEnvCol_Nothing;
    if (IsClear(fDepth))
        return kEnvCol_Clear;
    return TouchAlong(fDepth, mvUp, BUSaturate(fFrom), BUSaturate(fTo), true);
}

PSEnvColResult_e CapsuleEdgeTest::RestUprightSection(const Section& section)
{
    if (!mEdge.Covers(section.fCenter))
        return LeaveToCorner(section.fCenter, section.uiPushes);
    return Settle(mWork.GetHeightAt(-1.0f) - section.fRadius, mvUp, section.fCenter);
}

PSEnvColResult_e CapsuleEdgeTest::RestTiltedSection(const Section& section)
{
    // The section's straight top lies this far from its axis, its straight bottom opposite.
    BUVector3 vToTop = Cross(mWork.vWorldVector, mvOutward).SetLength(section.fRadius);
    vToTop *= BUSign(Dot(vToTop, mvUp));
    const float fTopShift = Dot(vToTop, mEdge.vVector) / SqrLength(mEdge.vVector);

    // In these three, 1 stands for the top and the upper end, -1 for the bottom and the lower end.
    const auto ExtentOf = [&](float fEnd) {
        return section.fCenter + fEnd * (section.fHalfSpan + fTopShift);
    };
    const auto OutlineHeight = [&](float fEnd, float fAlong) {
        const float fOnAxis = (fAlong - section.fCenter - fEnd * fTopShift) / section.fHalfSpan;
        return mWork.GetHeightAt(BUClampF(fOnAxis, -1.0f, 1.0f)) + fEnd * Dot(vToTop, mvUp);
    };
    const auto HeightOf = [&](float fEnd) {
        return mEdge.Covers(ExtentOf(fEnd)) ? mWork.GetHeightAt(fEnd) + fEnd * section.fRadius
                                            : OutlineHeight(fEnd, BUSaturate(ExtentOf(fEnd)));
    };

    if (BUSaturate(ExtentOf(1.0f)) == BUSaturate(ExtentOf(-1.0f)) && !mEdge.Covers(ExtentOf(1.0f)))
        return LeaveToCorner(ExtentOf(1.0f), section.uiPushes);
    const float fSide = BUSign(HeightOf(1.0f) + HeightOf(-1.0f));
    if (fSide < 0.0f && !mData.pEnvPrim->IsTwoSided())
        return kEnvCol_Clear;

    const float fNear = ExtentOf(-fSide);
    const float fFar = ExtentOf(fSide);
    if (!mEdge.Covers(fFar))
        LeaveToCorner(fFar, section.uiPushes & ToPush(-fSide));
    if (!mEdge.Covers(fNear))
        return LeaveToCorner(fNear, ToPush(fSide));
    const PSEnvColResult_e result = Settle(fSide * HeightOf(-fSide), mvUp * fSide, fNear);
    if (result != kEnvCol_Finished)
        return result;

    const PSColTestContactInfo second{fSide * OutlineHeight(-fSide, BUSaturate(fFar)), mvUp * fSide,
                                      mEdge.At(BUSaturate(fFar))};
    if (!IsClear(second.fDepth) && second.fDepth <= mpOut->fDepth + mWork.f2ContactThreshold &&
        SqrDistance(second.vContactPoint, mpOut->vContactPoint) >= BUSqr(mWork.f2ContactThreshold))
        mpOut[mWork.uiContactCount++] = second;
    return mEdge.Covers(fFar) ? kEnvCol_Finished : kEnvCol_Better;
}

} // namespace

PSEnvColResult_e TestSweptSphereEdge(const TestSweptSphereStaticColWithEnvData& data, u32 uiEdge,
                                     TestSweptSphereStaticColWithEnvWorkData& work,
                                     PSColTestContactInfo* pOut)
{
    CapsuleEdgeTest test(data, uiEdge, work, pOut);
    const float fSqrLean = BUSqr(work.fSweepEdgeVectorOffset[uiEdge]);
    if (data.pEnvPrim->IsEdgeInterior(uiEdge)) {
        return fSqrLean < kfEnvColSqrEpsilon ? test.TestSweptSphereEdgeInteriorCollisionParallel()
                                             : test.TestSweptSphereEdgeInteriorCollision();
    }
    if (fSqrLean + BUSqr(work.fOffsetFromPlane) < kfEnvColSqrEpsilon)
        return test.TestSweptSphereEdgeCollisionParallel();
    if (fSqrLean > kfEnvColSqrEpsilon)
        return test.TestSweptSphereEdgeCollision();
    return work.fDistFromPlane > 0.0f ? test.TestSweptSphereEdgeCollisionPlaneParallel()
                                      : kEnvCol_Nothing;
}
