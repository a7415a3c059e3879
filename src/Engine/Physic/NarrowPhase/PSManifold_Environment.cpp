// Which contacts with the environment to keep. Every triangle under a body offers its own, so there
// are many more than a manifold holds, and many at the same place.

#include "Engine/Physic/NarrowPhase/PSManifold.h"

#include "BaseUtils/Math/BUShapes.h"

namespace {

// As fractions of the contact threshold.
constexpr float kfSamePlace = 0.2f;
constexpr float kfSameDepth = 0.01f;

constexpr float kfSameNormalCosine = 0.81f;
constexpr float kfOverwriteSlack = 1e-4f;

/// The points of a full manifold, then the new one.
constexpr u32 kNbCandidates = PSManifold::kMaxPoints + 1;

/// Picks four of five points: the deepest, then those that span the widest support.
class SupportChooser {
public:
    SupportChooser(const PSManifold& manifold, const BUVector3& vNewPoint, float fNewDepth)
    {
        for (u32 i = 0; i < PSManifold::kMaxPoints; ++i) {
            mPoints[i] = manifold.mpContactPoints[i]->mLocalPoint0;
            mDepths[i] = manifold.mpContactPoints[i]->mfDistance;
        }
        mPoints[PSManifold::kMaxPoints] = vNewPoint;
        mDepths[PSManifold::kMaxPoints] = fNewDepth;
    }

    u32 FindOddOneOut(float fDepthTolerance)
    {
        KeepDeepest(fDepthTolerance);
        if (muiNbKept == kNbCandidates)
            KeepOnlyOutermost();
        if (muiNbKept == 1)
            KeepBest([&](const BUVector3& v) { return SqrDistance(v, GetKept(0)); });

        // The third lies far to one side of the first two, and the fourth far to the other.
        BUVector3 vOtherSide = kvZero;
        if (muiNbKept == 2) {
            KeepBest([&](const BUVector3& v) { return SqrLength(GetWayToBaseline(v)); });
            vOtherSide = GetWayToBaseline(GetKept(2));
        }
        if (muiNbKept == 3)
            KeepBest([&](const BUVector3& v) { return Dot(v - GetKept(0), vOtherSide); });
        return std::countr_one(muiKeptMask);
    }

private:
    void KeepDeepest(float fTolerance)
    {
        float fDeepest = kfFloatMax;
        for (const float fDepth : mDepths)
            fDeepest = BUMin(fDepth, fDeepest);
        for (u32 i = 0; i < kNbCandidates; ++i) {
            if (mDepths[i] <= fDeepest + fTolerance)
                Keep(i);
        }
    }

    void KeepOnlyOutermost()
    {
        BUAABB bounds = BUAABB::Empty();
        for (const BUVector3& vPoint : mPoints)
            bounds.InsertPoint(vPoint);
        muiNbKept = muiKeptMask = 0;
        KeepBest([&](const BUVector3& v) { return SqrDistance(v, bounds.GetCenter()); });
    }

    /// Keeps the one with the highest score among the rest; the earliest on a tie.
    template <class Score>
    void KeepBest(Score score)
    {
        u32 uiBest = std::countr_one(muiKeptMask);
        float fBest = score(mPoints[uiBest]);
        for (u32 i = uiBest + 1; i < kNbCandidates; ++i) {
            if (muiKeptMask & 1 << i)
                continue;
            if (const float fScore = score(mPoints[i]); fScore > fBest) {
                fBest = fScore;
                uiBest = i;
            }
        }
        Keep(uiBest);
    }

    void Keep(u32 uiCandidate)
    {
        mKept[muiNbKept++] = uiCandidate;
        muiKeptMask |= 1 << uiCandidate;
    }

    [[nodiscard]] const BUVector3& GetKept(u32 uiRank) const { return mPoints[mKept[uiRank]]; }

    /// From a point to the segment between the first two that were kept.
    [[nodiscard]] BUVector3 GetWayToBaseline(const BUVector3& vPoint) const
    {
        constexpr float kfMinLengthSq = 1e-8f;
        const BUVector3 vBaseline = GetKept(1) - GetKept(0);
        if (SqrLength(vBaseline) <= kfMinLengthSq)
            return GetKept(0) - vPoint;
        return BUVector3(vPoint).ProjectClamped(GetKept(0), vBaseline, 0.0f, 1.0f) - vPoint;
    }

    BUVector3 mPoints[kNbCandidates];
    float mDepths[kNbCandidates];
    u32 mKept[kNbCandidates] = {};
    u32 muiNbKept = 0;
    u32 muiKeptMask = 0;
};

PSManifoldPoint* FindSameContact(const PSManifold& manifold, const BUVector3& vLocalPoint,
                                 const BUVector3& vNormal)
{
    PSManifoldPoint* pNearest = nullptr;
    float fNearest = BUSqr(kfSamePlace * manifold.mfContactThreshold);
    for (PSManifoldPoint* pPoint : manifold.GetPoints()) {
        const float fSqrDistance = SqrDistance(pPoint->mLocalPoint0, vLocalPoint);
        if (fSqrDistance < fNearest && Dot(pPoint->mNormal, vNormal) >= kfSameNormalCosine) {
            fNearest = fSqrDistance;
            pNearest = pPoint;
        }
    }
    return pNearest;
}

} // namespace

PSManifoldPoint* PSManifold::GetNewEnvContactPoint(const BUVector3& vLocalPoint,
                                                   const BUVector3& vNormal, float fDepth)
{
    if (PSManifoldPoint* pSame = FindSameContact(*this, vLocalPoint, vNormal))
        return fDepth <= pSame->mfDistance + kfOverwriteSlack ? pSame : nullptr;
    if (muiNbPointContacts < kMaxPoints)
        return AppendPoint();

    const u32 uiDropped =
        SupportChooser(*this, vLocalPoint, fDepth).FindOddOneOut(kfSameDepth * mfContactThreshold);
    return uiDropped < kMaxPoints ? mpContactPoints[uiDropped] : nullptr;
}
