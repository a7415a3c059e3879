/*
 * Turns two placed convex shapes into at most one reported contact. ApproachOrigin walks a simplex
 * of the cores' difference and leaves its nearest point in mCachedSeparatingAxis, which
 * GetContactFromDistance then reads together with the solver's points, so the two must run in that
 * order. DeepenContact takes over when that yields no contact or the cores nearly touch, using
 * PSGJK to confirm the overlap and PSEPA to measure it. Normals point from the second shape to the
 * first, and negative distances mean overlap.
 */
#include "Engine/Physic/Collision/PSGJKPair.h"

#include "Engine/Physic/Collision/PSEPA.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"

namespace {

constexpr u32 kMaxIterations = 1000;
constexpr float kfRelativeTolerance = 1e-6f;
constexpr float kfAtOriginSq = 1e-6f;

/// Between cores nearer than this, the direction is too uncertain to be trusted alone.
constexpr float kfNearlyTouching = 0.01f;

// The support function works in the shape's own space, so the direction goes in through the
// inverse transform and the point comes back out in the caller's space.
BUVector3 GetCoreSupport(const PSConvexPrim& prim, const BUMatrix& transform, const BUVector3& vDir)
{
    return transform.TransformPoint(
        prim.GetSupportVertexWithoutMargin(transform.InverseTransformVector(vDir)));
}

} // namespace

bool PSGJKPair::GetClosestPoints(const PSGJKClosesPointInput& input,
                                 const PSCheckColPrimVsPrim& pair)
{
    // Working about the midpoint keeps the precision of shapes that are far from the origin.
    const BUVector3 vMidpoint = (input.mTransform0.Trans() + input.mTransform1.Trans()) * 0.5f;
    PSGJKClosesPointInput centered = input;
    centered.mTransform0.Trans() -= vMidpoint;
    centered.mTransform1.Trans() -= vMidpoint;

    mfCachedSeparatingDistance = 0.0f;
    miLastUsedMethod = kMethod_None;
    miDegenerateSimplex = ApproachOrigin(centered);
    if (miDegenerateSimplex == kExit_Separated)
        return false;

    Contact contact{};
    // These two exits leave no distance to build on, so the contact stays invalid and the
    // penetration solver decides.
    if (miDegenerateSimplex != kExit_None && miDegenerateSimplex != kExit_FullSimplex)
        contact = GetContactFromDistance();
    if (!contact.bValid || (muiCatchDegeneracies && miDegenerateSimplex == kExit_ShortAxis))
        DeepenContact(centered, contact);

    // An overlap passes however deep it is, since squaring its distance would make it look like a
    // gap.
    if (!contact.bValid ||
        !(contact.fDistance < 0.0f || BUSqr(contact.fDistance) < input.mfMaximumDistanceSq))
        return false;
    mCachedSeparatingAxis = contact.vNormal;
    mfCachedSeparatingDistance = contact.fDistance;
    return pair.Report(contact.vNormal, contact.vPointOn1 + vMidpoint, contact.fDistance);
}

/// Walks a simplex of the cores' difference towards the origin. The axis ends as its nearest point.
PSGJKPair::Exit_e PSGJKPair::ApproachOrigin(const PSGJKClosesPointInput& input)
{
    constexpr float kfUnknownDistanceSq = 1e18f;

    // A reference to the member, so each return below leaves the last axis there for
    // GetContactFromDistance.
    BUVector3& vAxis = mCachedSeparatingAxis;
    vAxis = kvAxisY;
    float fSqrDistance = kfUnknownDistanceSq;
    mSimplexSolver.Reset();
    for (muiCurrentIter = 0;; ++muiCurrentIter) {
        // Hulls and capsules take a short direction for none, which would pass for a separation.
        const BUVector3 vDir = Normalized(vAxis);
        const BUVector3 vPoint0 = GetCoreSupport(*mpPrim0, input.mTransform0, -vDir);
        const BUVector3 vPoint1 = GetCoreSupport(*mpPrim1, input.mTransform1, vDir);
        const BUVector3 w = vPoint0 - vPoint1;
        // Divided by the axis length, this is a lower bound on the cores' distance. The test
        // squares both sides to spare the root: with a squared length of 4 and a product of 3 the
        // bound is 1.5, and for a squared limit of 2, 9 > 8 ends the search.
        const float fProven = Dot(vAxis, w);
        if (fProven > 0.0f && BUSqr(fProven) > fSqrDistance * input.mfMaximumDistanceSq)
            return kExit_Separated;
        if (mSimplexSolver.IsInSimplex(w))
            return kExit_RepeatedPoint;
        const float fDoubt = fSqrDistance - fProven;
        if (fDoubt <= fSqrDistance * kfRelativeTolerance)
            return fDoubt <= 0.0f ? kExit_ReachedSupport : kExit_Converged;

        mSimplexSolver.AddVertex(w, vPoint0, vPoint1);
        if (!mSimplexSolver.Closest(vAxis))
            return kExit_BadSimplex;

        const float fPrevious = fSqrDistance;
        fSqrDistance = SqrLength(vAxis);
        if (fSqrDistance < kfAtOriginSq)
            return kExit_AtOrigin;
        // Rounding can keep the distance from shrinking any further, and without this test the
        // search could circle until the count runs out.
        if (fPrevious - fSqrDistance <= kfFloatEpsilon * fPrevious)
            return kExit_Stalled;
        // Tested before the count advances, so the search makes kMaxIterations + 2 passes.
        if (muiCurrentIter > kMaxIterations)
            return kExit_None;
        if (mSimplexSolver.IsFull())
            return kExit_FullSimplex;
    }
}

PSGJKPair::Contact PSGJKPair::GetContactFromDistance()
{
    BUVector3 vOn0, vOn1;
    mSimplexSolver.ComputePoints(vOn0, vOn1);
    const float fCoreDistance = Length(mCachedSeparatingAxis);
    // Overwrites the reason for the exit, which is what makes GetClosestPoints ask for a second
    // opinion even if the contact below is valid.
    if (fCoreDistance < kfNearlyTouching)
        miDegenerateSimplex = kExit_ShortAxis;
    if (!(fCoreDistance > kfFloatEpsilon && SqrDistance(vOn0, vOn1) > kfFloatEpsilon)) {
        miLastUsedMethod = kMethod_DistanceUnusable;
        return {};
    }

    miLastUsedMethod = kMethod_Distance;
    const BUVector3 vNormal = Normalized(vOn0 - vOn1);
    // The cores' points move out to the surfaces. Cores 0.05 apart with margins of 0.04 each give
    // 0.05 - 0.08 = -0.03, an overlap, although the cores are apart.
    const float fMargin1 = mpPrim1->GetMargin();
    return {vNormal, vOn1 + vNormal * fMargin1, fCoreDistance - (mpPrim0->GetMargin() + fMargin1),
            true};
}

void PSGJKPair::DeepenContact(const PSGJKClosesPointInput& input, Contact& contact)
{
    BUVector3 vDirection, vOn0, vOn1;
    if (!CalculatePenetrationDepth(mpPrim0, mpPrim1, input.mTransform0, input.mTransform1,
                                   vDirection, vOn0, vOn1, true))
        return;

    const float fDistance = -Distance(vOn0, vOn1);
    // Witnesses that coincide give no direction, so the solver's own is used, turned from the
    // first shape's space to world space.
    const BUVector3 vNormal = SqrDistance(vOn0, vOn1) > kfEpsilonSq
                                  ? vOn1 - vOn0
                                  : input.mTransform0.TransformVector(vDirection);
    if (!(SqrLength(vNormal) > kfEpsilonSq)) {
        miLastUsedMethod = kMethod_PenetrationUnusable;
    } else if (contact.bValid && fDistance >= contact.fDistance) {
        // The contact from the distance stays: at -0.08 it is deeper than a penetration of -0.05.
        miLastUsedMethod = kMethod_PenetrationNotDeeper;
    } else {
        miLastUsedMethod = kMethod_Penetration;
        contact = {Normalized(vNormal), vOn1, fDistance, true};
    }
}

bool PSGJKPair::CalculatePenetrationDepth(const PSConvexPrim* pPrim0, const PSConvexPrim* pPrim1,
                                          const BUMatrix& transform0, const BUMatrix& transform1,
                                          BUVector3& vDirection, BUVector3& vWitness0,
                                          BUVector3& vWitness1, bool bUseMargin)
{
    vWitness0 = vWitness1 = kvZero;
    const BUVector3 vGuess = transform1.Trans() - transform0.Trans();
    const PSMinkowskiDiff shape(pPrim0, transform0, pPrim1, transform1, bUseMargin);
    PSGJK gjk(shape);
    // A failed search counts as no overlap too. The witnesses are then zero, and vDirection is
    // left untouched.
    if (gjk.Evaluate(vGuess) != kPSPenetrationStatus_Inside)
        return false;

    // However the expansion ends, it leaves the best face that it found.
    PSEPA epa;
    epa.Evaluate(gjk, vGuess);
    BUVector3 vOn0 = kvZero;
    // Each vertex keeps the direction it was found with, so asking the first shape again along it
    // and blending by the weights gives the contact point on that shape alone.
    for (u32 i = 0; i < epa.mResult.uiRank; ++i)
        vOn0 += shape.Support0(epa.mResult.vertices[i].mDirection) * epa.mResult.fP[i];

    vWitness0 = transform0.TransformPoint(vOn0);
    // With a normal of (1, 0, 0) and a depth of 0.3, the second witness lies 0.3 towards -x, and
    // the first shape's way out is (-1, 0, 0).
    vWitness1 = transform0.TransformPoint(vOn0 - epa.mNormal * epa.mfDepth);
    vDirection = -epa.mNormal;
    return true;
}
