#pragma once

#include "BaseUtils/Math/BUMatrix3.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct PSSolverVelocity {
    BUVector3 vLinear{0.0f};
    BUVector3 vAngular{0.0f};
};

/// One row for the solver: a direction in which two bodies are to move at a given relative speed,
/// and the bounds of the impulse that may be spent on that. A joint's, a contact's or friction's.
struct PSSolverConstraint {
    /// Makes it a row about the bodies' relative spin alone.
    void SetTurnAxis(const BUVector3& vAxis)
    {
        mRelPos0CrossNormal = vAxis;
        mRelPos1CrossNormal = -vAxis;
    }

    /// The relative speed along the row.
    [[nodiscard]] float GetSpeed(const PSSolverVelocity& body0, const PSSolverVelocity& body1) const
    {
        return Dot(mNormal, body0.vLinear - body1.vLinear) +
               (Dot(mRelPos0CrossNormal, body0.vAngular) +
                Dot(mRelPos1CrossNormal, body1.vAngular));
    }

    void Apply(float fImpulse, PSSolverVelocity& body0, PSSolverVelocity& body1) const
    {
        body0.vLinear += mNormal * (mfInverseMass0 * fImpulse);
        body0.vAngular += mAngularComponent0 * fImpulse;
        body1.vLinear -= mNormal * (mfInverseMass1 * fImpulse);
        body1.vAngular += mAngularComponent1 * fImpulse;
    }

    BUVector3 mRelPos0CrossNormal{0.0f}; ///< Body 0's angular axis.
    BUVector3 mRelPos1CrossNormal{0.0f};
    BUVector3 mNormal{0.0f};            ///< Body 0 is pushed along it, and body 1 against it.
    BUVector3 mAngularComponent0{0.0f}; ///< The spin that a unit of impulse gives body 0.
    BUVector3 mAngularComponent1{0.0f};
    float mfAppliedImpulse = 0.0f;
    float mfAppliedPushImpulse = 0.0f; ///< Spent on parting bodies without giving them speed.
    float mfInverseMass0 = 0.0f;
    float mfInverseMass1 = 0.0f;
    s16 miSolverBodyId0 = 0;
    s16 miSolverBodyId1 = 0;
    float mfFriction = 0.0f;
    float mfJacobianDiagInverse = 0.0f; ///< The impulse for a unit of relative speed.
    float mfRHSImpulse = 0.0f;          ///< A joint writes a speed; the solver makes it an impulse.
    float mfRHSPenetration = 0.0f;      ///< The push that would end the overlap.
    float mfCFM = 0.0f;                 ///< Softness.
    float mfLowerLimit = -kfFloatMax;
    float mfUpperLimit = kfFloatMax;
};

/// Four floats that the processor adds and multiplies lane by lane, each lane as a float would be;
/// the last lane is zero. Loaded from any address that a float may have.
using PSSolverLanes [[gnu::vector_size(16), gnu::aligned(4)]] = float;

/// A body's speeds as the solver's passes read them.
struct PSSolverLaneVelocity {
    PSSolverLanes vLinear;
    PSSolverLanes vAngular;
};

/// A row as the solver's passes read it: what they need of it, and nothing else, with its axes in
/// lanes. A contact's and friction's are made so as their rows are made; a joint's are copied
/// from its PSSolverConstraint once a step.
struct PSSolverLaneRow {
    PSSolverLanes vNormal;
    PSSolverLanes vRelPos0CrossNormal;
    PSSolverLanes vRelPos1CrossNormal;
    PSSolverLanes vAngularComponent0;
    PSSolverLanes vAngularComponent1;
    float fInverseMass0;
    float fInverseMass1;
    float fJacobianDiagInverse;
    float fCFM;
    float fRHSImpulse;
    float fLowerLimit;
    float fUpperLimit;
    float fAppliedImpulse;
    float fRHSPenetration;
    float fAppliedPushImpulse;
    float fFriction;
    u16 uiBody0;
    u16 uiBody1;
};

[[nodiscard]] inline PSSolverLanes ToLanes(const BUVector3& v)
{
    return PSSolverLanes{v.x, v.y, v.z, 0.0f};
}

[[nodiscard]] inline BUVector3 FromLanes(PSSolverLanes v)
{
    return {v[0], v[1], v[2]};
}

// The vector maths of BUVector3 and BUMatrix3 in lanes: each lane is worked out with the same
// products and sums, in the same order, as the matching member of the scalar result.

/// A dot product's three products, added as Dot adds them. With SSE2 the lanes are moved down by
/// integer shuffles, which copy as they move, so that no register is copied first.
[[nodiscard, gnu::always_inline]] inline float SumOfLanes(PSSolverLanes v)
{
#if defined(__SSE2__)
    const __m128 lanes = v;
    const __m128 second = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(lanes), 0x55));
    const __m128 third = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(lanes), 0xAA));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(lanes, second), third));
#else
    return (v[0] + v[1]) + v[2];
#endif
}

[[nodiscard, gnu::always_inline]] inline float Dot(PSSolverLanes a, PSSolverLanes b)
{
    return SumOfLanes(a * b);
}

[[nodiscard, gnu::always_inline]] inline PSSolverLanes Broadcast(float f)
{
    return PSSolverLanes{f, f, f, f};
}

[[nodiscard, gnu::always_inline]] inline PSSolverLanes Cross(PSSolverLanes a, PSSolverLanes b)
{
    const PSSolverLanes aYZX = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const PSSolverLanes aZXY = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const PSSolverLanes bYZX = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const PSSolverLanes bZXY = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    return aYZX * bZXY - aZXY * bYZX;
}

/// A BUMatrix3's rows in lanes.
struct PSSolverLaneMatrix {
    PSSolverLanes rows[3];
};

[[nodiscard]] inline PSSolverLaneMatrix ToLanes(const BUMatrix3& m)
{
    return {{ToLanes(m.rows[0]), ToLanes(m.rows[1]), ToLanes(m.rows[2])}};
}

[[nodiscard, gnu::always_inline]] inline PSSolverLanes TransformVector(const PSSolverLaneMatrix& m,
                                                                       PSSolverLanes v)
{
    return (m.rows[0] * Broadcast(v[0]) + m.rows[1] * Broadcast(v[1])) +
           m.rows[2] * Broadcast(v[2]);
}

[[nodiscard]] inline PSSolverLaneRow ToLanes(const PSSolverConstraint& row)
{
    return {.vNormal = ToLanes(row.mNormal),
            .vRelPos0CrossNormal = ToLanes(row.mRelPos0CrossNormal),
            .vRelPos1CrossNormal = ToLanes(row.mRelPos1CrossNormal),
            .vAngularComponent0 = ToLanes(row.mAngularComponent0),
            .vAngularComponent1 = ToLanes(row.mAngularComponent1),
            .fInverseMass0 = row.mfInverseMass0,
            .fInverseMass1 = row.mfInverseMass1,
            .fJacobianDiagInverse = row.mfJacobianDiagInverse,
            .fCFM = row.mfCFM,
            .fRHSImpulse = row.mfRHSImpulse,
            .fLowerLimit = row.mfLowerLimit,
            .fUpperLimit = row.mfUpperLimit,
            .fAppliedImpulse = row.mfAppliedImpulse,
            .fRHSPenetration = row.mfRHSPenetration,
            .fAppliedPushImpulse = row.mfAppliedPushImpulse,
            .fFriction = row.mfFriction,
            .uiBody0 = static_cast<u16>(row.miSolverBodyId0),
            .uiBody1 = static_cast<u16>(row.miSolverBodyId1)};
}

/// What the solver hands a joint to fill.
struct PSConstraintInfo {
    float mfFps;                ///< Steps in a second.
    float mfErp;                ///< The share of an error to remove in one step.
    PSSolverConstraint* mpRows; ///< As many as the joint asked for, with their defaults.
};
