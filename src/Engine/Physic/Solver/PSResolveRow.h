#pragma once

#include "Engine/Physic/Solver/PSSolverConstraint.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One row of the solver's passes, the step that they take tens of thousands of times a frame.
//
// Sequential impulse on one row:  dλ = (b − J·v − cfm·λ) / (J·M⁻¹·Jᵀ),  λ clamped to [lo, hi].
//
// Both forms add the impulse that brings the row to its target fTarget, as far as the total
// fApplied stays within [fLower, fUpper], and return how far that changed the speed of the body
// that it moved most: max(1/m₀, 1/m₁) · |dλ|. Every sum and product is the one that the row's own
// GetSpeed and Apply make, in the same order, so the two forms give the same bits. The bodies are
// written in the order body 0's linear speed, its spin, body 1's linear speed, its spin, and each
// is read again after the ones before it are written, so a row whose two bodies are one gives the
// same result as the scalar form too.

/// The form that any host builds, in the GCC vector types.
[[gnu::always_inline]] inline float PSResolveRowPlain(const PSSolverLaneRow& row,
                                                      PSSolverLaneVelocity& body0,
                                                      PSSolverLaneVelocity& body1, float fTarget,
                                                      float fLower, float fUpper, float& fApplied)
{
    const float fSpeed = SumOfLanes(row.vNormal * (body0.vLinear - body1.vLinear)) +
                         (SumOfLanes(row.vRelPos0CrossNormal * body0.vAngular) +
                          SumOfLanes(row.vRelPos1CrossNormal * body1.vAngular));
    const float fWanted =
        fApplied + (fTarget - fApplied * row.fCFM) - fSpeed * row.fJacobianDiagInverse;
    const float fTotal = BUMin(BUMax(fWanted, fLower), fUpper);
    const float fImpulse = fTotal - std::exchange(fApplied, fTotal);
    body0.vLinear += row.vNormal * (row.fInverseMass0 * fImpulse);
    body0.vAngular += row.vAngularComponent0 * fImpulse;
    body1.vLinear -= row.vNormal * (row.fInverseMass1 * fImpulse);
    body1.vAngular += row.vAngularComponent1 * fImpulse;
    return BUMax(row.fInverseMass0, row.fInverseMass1) * BUAbs(fImpulse);
}

/// A friction row, whose bounds are ± its friction times the load on its contact.
[[gnu::always_inline]] inline float PSResolveFrictionRowPlain(const PSSolverLaneRow& row,
                                                              PSSolverLaneVelocity& body0,
                                                              PSSolverLaneVelocity& body1,
                                                              float fLoad, float& fApplied)
{
    const float fGrip = row.fFriction * fLoad;
    return PSResolveRowPlain(row, body0, body1, row.fRHSImpulse, -fGrip, fGrip, fApplied);
}

#if defined(__SSE2__)

namespace PSResolveRowDetail {

[[gnu::always_inline]] inline __m128 Load(const PSSolverLanes& v)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(&v));
}

[[gnu::always_inline]] inline void Store(PSSolverLanes& v, __m128 value)
{
    _mm_storeu_ps(reinterpret_cast<float*>(&v), value);
}

} // namespace PSResolveRowDetail

/// The same in SSE2 intrinsics, which let body 0 be read once and the total be written last.
[[gnu::always_inline]] inline float PSResolveRow(const PSSolverLaneRow& row,
                                                 PSSolverLaneVelocity& body0,
                                                 PSSolverLaneVelocity& body1, float fTarget,
                                                 float fLower, float fUpper, float& fApplied)
{
    using PSResolveRowDetail::Load;
    using PSResolveRowDetail::Store;
    const __m128 normal = Load(row.vNormal);
    const __m128 linear0 = Load(body0.vLinear);
    const __m128 angular0 = Load(body0.vAngular);
    const float fSpeed =
        SumOfLanes(_mm_mul_ps(normal, _mm_sub_ps(linear0, Load(body1.vLinear)))) +
        (SumOfLanes(_mm_mul_ps(Load(row.vRelPos0CrossNormal), angular0)) +
         SumOfLanes(_mm_mul_ps(Load(row.vRelPos1CrossNormal), Load(body1.vAngular))));
    const float fOld = fApplied;
    const float fWanted = fOld + (fTarget - fOld * row.fCFM) - fSpeed * row.fJacobianDiagInverse;
    const float fTotal = BUMin(BUMax(fWanted, fLower), fUpper);
    const float fImpulse = fTotal - fOld;
    const __m128 spread = _mm_set1_ps(fImpulse);

    Store(body0.vLinear,
          _mm_add_ps(linear0, _mm_mul_ps(normal, _mm_set1_ps(row.fInverseMass0 * fImpulse))));
    Store(body0.vAngular, _mm_add_ps(angular0, _mm_mul_ps(Load(row.vAngularComponent0), spread)));
    Store(body1.vLinear, _mm_sub_ps(Load(body1.vLinear),
                                    _mm_mul_ps(normal, _mm_set1_ps(row.fInverseMass1 * fImpulse))));
    Store(body1.vAngular,
          _mm_add_ps(Load(body1.vAngular), _mm_mul_ps(Load(row.vAngularComponent1), spread)));
    fApplied = fTotal;
    return BUMax(row.fInverseMass0, row.fInverseMass1) * BUAbs(fImpulse);
}

#else

[[gnu::always_inline]] inline float PSResolveRow(const PSSolverLaneRow& row,
                                                 PSSolverLaneVelocity& body0,
                                                 PSSolverLaneVelocity& body1, float fTarget,
                                                 float fLower, float fUpper, float& fApplied)
{
    return PSResolveRowPlain(row, body0, body1, fTarget, fLower, fUpper, fApplied);
}

#endif

[[gnu::always_inline]] inline float PSResolveFrictionRow(const PSSolverLaneRow& row,
                                                         PSSolverLaneVelocity& body0,
                                                         PSSolverLaneVelocity& body1, float fLoad,
                                                         float& fApplied)
{
    const float fGrip = row.fFriction * fLoad;
    return PSResolveRow(row, body0, body1, row.fRHSImpulse, -fGrip, fGrip, fApplied);
}
