#pragma once

#include "Engine/Physic/Solver/PSResolveRow.h"

#include <cstddef>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rows of four islands taken at once, one island in each lane: row j of the four is one
// PSSolverQuadRow, each of its vectors split into x, y and z across the lanes. Every lane works out
// exactly what PSResolveRow works out for its own island's row, each dot product summed as
// (x·x' + y·y') + z·z', so the four islands keep their bits. Each lane's row names bodies of its
// own island, which are gathered from the four islands' speeds and written back once a row names
// others.
// A row whose two bodies are one is not taken in lanes: its second read must see the first write.

/// Four floats, one for each island; loaded from any address that a float may have.
using PSQuadLanes [[gnu::vector_size(16), gnu::aligned(4)]] = float;
using PSQuadMask [[gnu::vector_size(16), gnu::aligned(4)]] = s32;

/// Row j of four islands.
struct PSSolverQuadRow {
    PSQuadLanes vNormal[3];
    PSQuadLanes vRelPos0CrossNormal[3];
    PSQuadLanes vRelPos1CrossNormal[3];
    PSQuadLanes vAngularComponent0[3];
    PSQuadLanes vAngularComponent1[3];
    PSQuadLanes fInverseMass0;
    PSQuadLanes fInverseMass1;
    PSQuadLanes fJacobianDiagInverse;
    PSQuadLanes fCFM;
    PSQuadLanes fRHSImpulse;
    PSQuadLanes fLowerLimit;
    PSQuadLanes fUpperLimit;
    PSQuadLanes fAppliedImpulse;
    PSQuadLanes fRHSPenetration;
    PSQuadLanes fAppliedPushImpulse;
    PSQuadLanes fFriction;
    u16 uiBody0[4];
    u16 uiBody1[4];
};

/// Puts row's values in lane uiLane of quad.
inline void PSSetQuadLane(PSSolverQuadRow& quad, u32 uiLane, const PSSolverLaneRow& row)
{
    for (u32 c = 0; c < 3; ++c) {
        quad.vNormal[c][uiLane] = row.vNormal[c];
        quad.vRelPos0CrossNormal[c][uiLane] = row.vRelPos0CrossNormal[c];
        quad.vRelPos1CrossNormal[c][uiLane] = row.vRelPos1CrossNormal[c];
        quad.vAngularComponent0[c][uiLane] = row.vAngularComponent0[c];
        quad.vAngularComponent1[c][uiLane] = row.vAngularComponent1[c];
    }
    quad.fInverseMass0[uiLane] = row.fInverseMass0;
    quad.fInverseMass1[uiLane] = row.fInverseMass1;
    quad.fJacobianDiagInverse[uiLane] = row.fJacobianDiagInverse;
    quad.fCFM[uiLane] = row.fCFM;
    quad.fRHSImpulse[uiLane] = row.fRHSImpulse;
    quad.fLowerLimit[uiLane] = row.fLowerLimit;
    quad.fUpperLimit[uiLane] = row.fUpperLimit;
    quad.fAppliedImpulse[uiLane] = row.fAppliedImpulse;
    quad.fRHSPenetration[uiLane] = row.fRHSPenetration;
    quad.fAppliedPushImpulse[uiLane] = row.fAppliedPushImpulse;
    quad.fFriction[uiLane] = row.fFriction;
    quad.uiBody0[uiLane] = row.uiBody0;
    quad.uiBody1[uiLane] = row.uiBody1;
}

/// Puts each of four rows in its lane of quad; with SSE2 a field at a time, by transposing.
template <bool kPlain>
inline void PSSetQuadLanes(PSSolverQuadRow& quad, const PSSolverLaneRow* const pRows[4])
{
#if defined(__SSE2__)
    if constexpr (!kPlain) {
        // A row's five vectors, then its eleven floats as three blocks of four (the last with the
        // bodies' indices in its fourth lane, which is not kept).
        const auto load = [&](u32 k, size_t uiOffset) {
            return _mm_loadu_ps(
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(pRows[k]) + uiOffset));
        };
        const auto transpose = [&](size_t uiOffset, PSQuadLanes& x, PSQuadLanes& y, PSQuadLanes& z,
                                   PSQuadLanes* pW) {
            const __m128 a = load(0, uiOffset);
            const __m128 b = load(1, uiOffset);
            const __m128 c = load(2, uiOffset);
            const __m128 d = load(3, uiOffset);
            const __m128 abLow = _mm_unpacklo_ps(a, b);
            const __m128 cdLow = _mm_unpacklo_ps(c, d);
            const __m128 abHigh = _mm_unpackhi_ps(a, b);
            const __m128 cdHigh = _mm_unpackhi_ps(c, d);
            x = _mm_movelh_ps(abLow, cdLow);
            y = _mm_movehl_ps(cdLow, abLow);
            z = _mm_movelh_ps(abHigh, cdHigh);
            if (pW)
                *pW = _mm_movehl_ps(cdHigh, abHigh);
        };
        const auto vector = [&](size_t uiOffset, PSQuadLanes(&out)[3]) {
            transpose(uiOffset, out[0], out[1], out[2], nullptr);
        };
        vector(offsetof(PSSolverLaneRow, vNormal), quad.vNormal);
        vector(offsetof(PSSolverLaneRow, vRelPos0CrossNormal), quad.vRelPos0CrossNormal);
        vector(offsetof(PSSolverLaneRow, vRelPos1CrossNormal), quad.vRelPos1CrossNormal);
        vector(offsetof(PSSolverLaneRow, vAngularComponent0), quad.vAngularComponent0);
        vector(offsetof(PSSolverLaneRow, vAngularComponent1), quad.vAngularComponent1);
        static_assert(offsetof(PSSolverLaneRow, fRHSImpulse) ==
                          offsetof(PSSolverLaneRow, fInverseMass0) + 16 &&
                      offsetof(PSSolverLaneRow, fRHSPenetration) ==
                          offsetof(PSSolverLaneRow, fInverseMass0) + 32 &&
                      offsetof(PSSolverLaneRow, fFriction) ==
                          offsetof(PSSolverLaneRow, fInverseMass0) + 40 &&
                      offsetof(PSSolverLaneRow, uiBody0) + 4 == sizeof(PSSolverLaneRow));
        transpose(offsetof(PSSolverLaneRow, fInverseMass0), quad.fInverseMass0, quad.fInverseMass1,
                  quad.fJacobianDiagInverse, &quad.fCFM);
        transpose(offsetof(PSSolverLaneRow, fRHSImpulse), quad.fRHSImpulse, quad.fLowerLimit,
                  quad.fUpperLimit, &quad.fAppliedImpulse);
        transpose(offsetof(PSSolverLaneRow, fRHSPenetration), quad.fRHSPenetration,
                  quad.fAppliedPushImpulse, quad.fFriction, nullptr);
        for (u32 k = 0; k < 4; ++k) {
            quad.uiBody0[k] = pRows[k]->uiBody0;
            quad.uiBody1[k] = pRows[k]->uiBody1;
        }
        return;
    }
#endif
    for (u32 k = 0; k < 4; ++k)
        PSSetQuadLane(quad, k, *pRows[k]);
}

/// The largest change that each island's rows have made so far, as LargestChange keeps it.
struct PSQuadChange {
    [[gnu::always_inline]] void Note(PSQuadLanes vChange) { v = vChange > v ? vChange : v; }

    PSQuadLanes v{};
};

/// What a pass asks of each lane's row: its target and bounds, and whether it is taken at all.
enum class PSQuadRowKind { Bounded, Friction, Push };

namespace PSResolveQuadDetail {

/// Two bodies' worth of one body from each island: linear x, y, z, then angular x, y, z.
struct Speeds {
    PSQuadLanes v[6];
};

template <bool kPlain>
[[gnu::always_inline]] inline Speeds Gather(PSSolverLaneVelocity* const pBodies[4],
                                            const u16 uiIndex[4])
{
    Speeds s;
#if defined(__SSE2__)
    if constexpr (!kPlain) {
        const auto transpose = [](const PSSolverLanes* p0, const PSSolverLanes* p1,
                                  const PSSolverLanes* p2, const PSSolverLanes* p3,
                                  PSQuadLanes* pOut) {
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(p0));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(p1));
            const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(p2));
            const __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(p3));
            const __m128 abLow = _mm_unpacklo_ps(a, b);  // ax bx ay by
            const __m128 cdLow = _mm_unpacklo_ps(c, d);  // cx dx cy dy
            const __m128 abHigh = _mm_unpackhi_ps(a, b); // az bz
            const __m128 cdHigh = _mm_unpackhi_ps(c, d); // cz dz
            pOut[0] = _mm_movelh_ps(abLow, cdLow);
            pOut[1] = _mm_movehl_ps(cdLow, abLow);
            pOut[2] = _mm_movelh_ps(abHigh, cdHigh);
        };
        PSSolverLaneVelocity& b0 = pBodies[0][uiIndex[0]];
        PSSolverLaneVelocity& b1 = pBodies[1][uiIndex[1]];
        PSSolverLaneVelocity& b2 = pBodies[2][uiIndex[2]];
        PSSolverLaneVelocity& b3 = pBodies[3][uiIndex[3]];
        transpose(&b0.vLinear, &b1.vLinear, &b2.vLinear, &b3.vLinear, s.v);
        transpose(&b0.vAngular, &b1.vAngular, &b2.vAngular, &b3.vAngular, s.v + 3);
        return s;
    }
#endif
    for (u32 k = 0; k < 4; ++k) {
        const PSSolverLaneVelocity& body = pBodies[k][uiIndex[k]];
        for (u32 c = 0; c < 3; ++c) {
            s.v[c][k] = body.vLinear[c];
            s.v[3 + c][k] = body.vAngular[c];
        }
    }
    return s;
}

/// Writes each lane's body back whole, its fourth lane zero as a body's speeds are made.
template <bool kPlain>
[[gnu::always_inline]] inline void Scatter(PSSolverLaneVelocity* const pBodies[4],
                                           const u16 uiIndex[4], const Speeds& s)
{
#if defined(__SSE2__)
    if constexpr (!kPlain) {
        const auto transpose = [](const PSQuadLanes* pIn, PSSolverLanes* p0, PSSolverLanes* p1,
                                  PSSolverLanes* p2, PSSolverLanes* p3) {
            const __m128 x = pIn[0];
            const __m128 y = pIn[1];
            const __m128 z = pIn[2];
            const __m128 zero = _mm_setzero_ps();
            const __m128 xyLow = _mm_unpacklo_ps(x, y);    // x0 y0 x1 y1
            const __m128 zwLow = _mm_unpacklo_ps(z, zero); // z0 0 z1 0
            const __m128 xyHigh = _mm_unpackhi_ps(x, y);
            const __m128 zwHigh = _mm_unpackhi_ps(z, zero);
            _mm_storeu_ps(reinterpret_cast<float*>(p0), _mm_movelh_ps(xyLow, zwLow));
            _mm_storeu_ps(reinterpret_cast<float*>(p1), _mm_movehl_ps(zwLow, xyLow));
            _mm_storeu_ps(reinterpret_cast<float*>(p2), _mm_movelh_ps(xyHigh, zwHigh));
            _mm_storeu_ps(reinterpret_cast<float*>(p3), _mm_movehl_ps(zwHigh, xyHigh));
        };
        PSSolverLaneVelocity& b0 = pBodies[0][uiIndex[0]];
        PSSolverLaneVelocity& b1 = pBodies[1][uiIndex[1]];
        PSSolverLaneVelocity& b2 = pBodies[2][uiIndex[2]];
        PSSolverLaneVelocity& b3 = pBodies[3][uiIndex[3]];
        transpose(s.v, &b0.vLinear, &b1.vLinear, &b2.vLinear, &b3.vLinear);
        transpose(s.v + 3, &b0.vAngular, &b1.vAngular, &b2.vAngular, &b3.vAngular);
        return;
    }
#endif
    for (u32 k = 0; k < 4; ++k) {
        PSSolverLaneVelocity& body = pBodies[k][uiIndex[k]];
        body.vLinear = PSSolverLanes{s.v[0][k], s.v[1][k], s.v[2][k], 0.0f};
        body.vAngular = PSSolverLanes{s.v[3][k], s.v[4][k], s.v[5][k], 0.0f};
    }
}

[[gnu::always_inline]] inline PSQuadLanes Dot(const PSQuadLanes* a, const PSQuadLanes* b)
{
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

[[gnu::always_inline]] inline PSQuadLanes Select(PSQuadMask mask, PSQuadLanes a, PSQuadLanes b)
{
    return reinterpret_cast<PSQuadLanes>((reinterpret_cast<PSQuadMask>(a) & mask) |
                                         (reinterpret_cast<PSQuadMask>(b) & ~mask));
}

[[gnu::always_inline]] inline PSQuadLanes Abs(PSQuadLanes v)
{
    const PSQuadMask noSign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    return reinterpret_cast<PSQuadLanes>(reinterpret_cast<PSQuadMask>(v) & noSign);
}

/// The lanes of a comparison that hold; the same in both forms.
[[gnu::always_inline]] inline u32 LanesSet(PSQuadMask mask)
{
#if defined(__SSE2__)
    return static_cast<u32>(_mm_movemask_ps(_mm_castsi128_ps(__m128i(mask))));
#else
    return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

[[gnu::always_inline]] inline bool AllSet(PSQuadMask mask)
{
    return LanesSet(mask) == 0xF;
}

[[gnu::always_inline]] inline bool NoneSet(PSQuadMask mask)
{
    return LanesSet(mask) == 0;
}

} // namespace PSResolveQuadDetail

/// Row j of four islands, each lane as PSResolveRow would take it, on the speeds of its two
/// bodies; a lane that mask leaves out changes nothing and reports no change.
template <bool kMasked>
[[gnu::always_inline]] inline PSQuadLanes
PSResolveQuadRow(const PSSolverQuadRow& row, PSResolveQuadDetail::Speeds& body0,
                 PSResolveQuadDetail::Speeds& body1, PSQuadLanes vTarget, PSQuadLanes vLower,
                 PSQuadLanes vUpper, PSQuadLanes& vApplied, PSQuadMask mask)
{
    using namespace PSResolveQuadDetail;
    const PSQuadLanes* n = row.vNormal;
    const PSQuadLanes relative[3] = {body0.v[0] - body1.v[0], body0.v[1] - body1.v[1],
                                     body0.v[2] - body1.v[2]};
    const PSQuadLanes vSpeed = Dot(n, relative) + (Dot(row.vRelPos0CrossNormal, body0.v + 3) +
                                                   Dot(row.vRelPos1CrossNormal, body1.v + 3));
    const PSQuadLanes vOld = vApplied;
    const PSQuadLanes vWanted =
        vOld + (vTarget - vOld * row.fCFM) - vSpeed * row.fJacobianDiagInverse;
    const PSQuadLanes vAtLeast = vWanted > vLower ? vWanted : vLower;
    const PSQuadLanes vTotal = vAtLeast < vUpper ? vAtLeast : vUpper;
    const PSQuadLanes vImpulse = vTotal - vOld;

    const PSQuadLanes vScale0 = row.fInverseMass0 * vImpulse;
    const PSQuadLanes vScale1 = row.fInverseMass1 * vImpulse;
    const PSQuadLanes vBiggest =
        row.fInverseMass0 > row.fInverseMass1 ? row.fInverseMass0 : row.fInverseMass1;
    if (!kMasked || AllSet(mask)) {
        // Every lane takes the row: the speeds change where they are held.
        for (u32 c = 0; c < 3; ++c) {
            body0.v[c] = body0.v[c] + n[c] * vScale0;
            body0.v[3 + c] = body0.v[3 + c] + row.vAngularComponent0[c] * vImpulse;
            body1.v[c] = body1.v[c] - n[c] * vScale1;
            body1.v[3 + c] = body1.v[3 + c] + row.vAngularComponent1[c] * vImpulse;
        }
        vApplied = vTotal;
        return vBiggest * Abs(vImpulse);
    }
    Speeds new0;
    Speeds new1;
    for (u32 c = 0; c < 3; ++c) {
        new0.v[c] = body0.v[c] + n[c] * vScale0;
        new0.v[3 + c] = body0.v[3 + c] + row.vAngularComponent0[c] * vImpulse;
        new1.v[c] = body1.v[c] - n[c] * vScale1;
        new1.v[3 + c] = body1.v[3 + c] + row.vAngularComponent1[c] * vImpulse;
    }
    // Only the lanes of the mask take it.
    for (u32 c = 0; c < 6; ++c) {
        body0.v[c] = Select(mask, new0.v[c], body0.v[c]);
        body1.v[c] = Select(mask, new1.v[c], body1.v[c]);
    }
    vApplied = Select(mask, vTotal, vOld);
    return Select(mask, vBiggest * Abs(vImpulse), PSQuadLanes{});
}

/// Rows of one kind for four islands, in order. Friction rows read the impulse of their contact,
/// row j of contacts, and are taken only in the lanes where it pushes. Push rows are taken only
/// where they have a push to make. Returns each lane's largest change.
///
/// The bodies of a row stay in registers for the rows after it that name the same ones in every
/// lane, as a manifold's points do, and are written back when a row names others.
template <bool kPlain, PSQuadRowKind kKind>
inline PSQuadLanes PSResolveQuadRows(std::span<PSSolverQuadRow> rows,
                                     const PSSolverQuadRow* pContacts,
                                     PSSolverLaneVelocity* const pBodies[4])
{
    using namespace PSResolveQuadDetail;
    PSQuadChange change;
    Speeds body0;
    Speeds body1;
    const PSSolverQuadRow* pHeld = nullptr;
    const auto take = [&](const PSSolverQuadRow& row) __attribute__((always_inline))
    {
        if (pHeld) {
            if (std::memcmp(pHeld->uiBody0, row.uiBody0, sizeof(row.uiBody0)) == 0 &&
                std::memcmp(pHeld->uiBody1, row.uiBody1, sizeof(row.uiBody1)) == 0)
                return;
            Scatter<kPlain>(pBodies, pHeld->uiBody0, body0);
            Scatter<kPlain>(pBodies, pHeld->uiBody1, body1);
        }
        body0 = Gather<kPlain>(pBodies, row.uiBody0);
        body1 = Gather<kPlain>(pBodies, row.uiBody1);
        pHeld = &row;
    };
    for (u32 j = 0; j < rows.size(); ++j) {
        PSSolverQuadRow& row = rows[j];
        if constexpr (kKind == PSQuadRowKind::Bounded) {
            take(row);
            change.Note(PSResolveQuadRow<false>(row, body0, body1, row.fRHSImpulse, row.fLowerLimit,
                                                row.fUpperLimit, row.fAppliedImpulse,
                                                PSQuadMask{}));
        } else if constexpr (kKind == PSQuadRowKind::Friction) {
            const PSQuadLanes vLoad = pContacts[j].fAppliedImpulse;
            const PSQuadMask mask = vLoad > PSQuadLanes{};
            if (NoneSet(mask))
                continue;
            take(row);
            const PSQuadLanes vGrip = row.fFriction * vLoad;
            change.Note(PSResolveQuadRow<true>(row, body0, body1, row.fRHSImpulse, -vGrip, vGrip,
                                               row.fAppliedImpulse, mask));
        } else {
            const PSQuadMask mask = row.fRHSPenetration != PSQuadLanes{};
            if (NoneSet(mask))
                continue;
            take(row);
            change.Note(PSResolveQuadRow<true>(row, body0, body1, row.fRHSPenetration,
                                               row.fLowerLimit, row.fUpperLimit,
                                               row.fAppliedPushImpulse, mask));
        }
    }
    if (pHeld) {
        Scatter<kPlain>(pBodies, pHeld->uiBody0, body0);
        Scatter<kPlain>(pBodies, pHeld->uiBody1, body1);
    }
    return change.v;
}

/// The form that the passes use: SSE2 where the host has it.
template <PSQuadRowKind kKind>
inline PSQuadLanes PSResolveQuadRowsFast(std::span<PSSolverQuadRow> rows,
                                         const PSSolverQuadRow* pContacts,
                                         PSSolverLaneVelocity* const pBodies[4])
{
#if defined(__SSE2__)
    return PSResolveQuadRows<false, kKind>(rows, pContacts, pBodies);
#else
    return PSResolveQuadRows<true, kKind>(rows, pContacts, pBodies);
#endif
}
