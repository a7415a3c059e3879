#pragma once

// The maths that runs for every bone of every pose in every frame: a transform to its matrix, a
// bone's matrix under its parent's, and the blend of two rotations; and, for the bodies and
// contacts of every physics step, a point carried by a matrix, a body's inertia turned into the
// world, and the inverse of a body's or a shape's matrix. Each comes as a plain version
// and, where the host has SSE2, a four-wide one that computes every element with the same
// operations in the same order, so that the two agree to the bit. The plain one decides what the
// result is; the tests hold the other to it.

#include "BaseUtils/Math/BUTransform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BUPoseMath {

namespace Plain {

/// dest = a * b: a applied first. dest may be a, but not b.
inline void Multiply(const BUMatrix& a, const BUMatrix& b, BUMatrix& dest)
{
    dest = a * b;
}

inline void TRSToMatrix(const CMTransforms& trs, BUMatrix& dest)
{
    dest = BUTransform::TRSToMatrix(trs);
}

/// The point carried by a matrix, its fourth column ignored.
inline BUVector3 TransformPoint(const BUMatrix& m, const BUVector3& v)
{
    return m.TransformPoint(v);
}

/// dest = axesᵀ · inertia · axes, with the axes of a pose. dest may be neither input.
inline void RotateInertia(const BUMatrix& pose, const BUMatrix3& inertia, BUMatrix3& dest)
{
    const BUMatrix3 axes = pose.GetAxes();
    dest = axes.Transposed() * inertia * axes;
}

/// dest = the inverse of a matrix with any axes (all zero where they are singular). dest may be m.
inline void InvertAffine(const BUMatrix& m, BUMatrix& dest)
{
    dest = m.InvertedAffine();
}

/// dest = the inverse of a matrix whose axes are of unit length and at right angles. dest may be
/// m.
inline void InvertRigid(const BUMatrix& m, BUMatrix& dest)
{
    dest = m.InvertedRigid();
}

/// local = the transform's matrix; world = local · parent, or local itself without a parent.
/// world may not be the parent.
inline void TRSToMatrices(const CMTransforms& trs, const BUMatrix* pParent, BUMatrix& local,
                          BUMatrix& world)
{
    TRSToMatrix(trs, local);
    if (pParent)
        Multiply(local, *pParent, world);
    else
        world = local;
}

/// (1 − f)·a + s·f·b, s the sign that takes the short way round, before it is normalised.
inline BUQuaternion BlendRotationUnnormalised(const BUQuaternion& a, const BUQuaternion& b,
                                              float fFactor)
{
    const float fSign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return a * (1.0f - fFactor) + b * (fSign * fFactor);
}

/// The blend above, normalised.
inline BUQuaternion BlendRotation(const BUQuaternion& a, const BUQuaternion& b, float fFactor)
{
    return Normalized(BlendRotationUnnormalised(a, b, fFactor));
}

/// Rotations written in order, some of them normalised on the way. This one writes each at once.
class RotationWriter {
public:
    void Put(BUQuaternion& dest, const BUQuaternion& q, bool bNormalise)
    {
        dest = bNormalise ? Normalized(q) : q;
    }
    void Flush() {}
};

} // namespace Plain

#if defined(__SSE2__)
namespace Sse {

template <int X, int Y, int Z, int W>
[[gnu::always_inline]] inline __m128 Shuffle(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X));
}

/// Every lane holds lane I of v.
template <int I>
[[gnu::always_inline]] inline __m128 Splat(__m128 v)
{
    return Shuffle<I, I, I, I>(v);
}

/// ((v.x + v.y) + v.z) + v.w in the lowest lane, the order of the plain dot product.
[[gnu::always_inline]] inline __m128 SumInOrder(__m128 v)
{
    const __m128 fXY = _mm_add_ss(v, Splat<1>(v));
    const __m128 fXYZ = _mm_add_ss(fXY, _mm_movehl_ps(v, v));
    return _mm_add_ss(fXYZ, Splat<3>(v));
}

[[gnu::always_inline]] inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

[[gnu::always_inline]] inline __m128 Mask(u32 x, u32 y, u32 z, u32 w)
{
    return _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(x), static_cast<int>(y),
                                           static_cast<int>(z), static_cast<int>(w)));
}

/// One row of a · b, from the row of a and the rows of b.
[[gnu::always_inline]] inline __m128 ProductRow(__m128 row, __m128 b0, __m128 b1, __m128 b2,
                                                __m128 b3)
{
    __m128 sum = _mm_add_ps(_mm_mul_ps(b0, Splat<0>(row)), _mm_mul_ps(b1, Splat<1>(row)));
    sum = _mm_add_ps(sum, _mm_mul_ps(b2, Splat<2>(row)));
    return _mm_add_ps(sum, _mm_mul_ps(b3, Splat<3>(row)));
}

inline void Multiply(const BUMatrix& a, const BUMatrix& b, BUMatrix& dest)
{
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = _mm_loadu_ps(b.m[3]);
    for (u32 i = 0; i < 4; ++i)
        _mm_storeu_ps(dest.m[i], ProductRow(_mm_loadu_ps(a.m[i]), b0, b1, b2, b3));
}

/// ((right · x + up · y) + at · z) + translation in every lane, as the plain one sums each
/// coordinate.
inline BUVector3 TransformPoint(const BUMatrix& m, const BUVector3& v)
{
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m.m[0]), _mm_set1_ps(v.x)),
                            _mm_mul_ps(_mm_loadu_ps(m.m[1]), _mm_set1_ps(v.y)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(m.m[2]), _mm_set1_ps(v.z)));
    sum = _mm_add_ps(sum, _mm_loadu_ps(m.m[3]));
    return {_mm_cvtss_f32(sum), _mm_cvtss_f32(Splat<1>(sum)),
            _mm_cvtss_f32(_mm_movehl_ps(sum, sum))};
}

/// Row i of axesᵀ · inertia is inertia's rows weighted by column i of the axes; row i of the
/// result is the axes' rows weighted by that row, each summed in the plain product's order.
inline void RotateInertia(const BUMatrix& pose, const BUMatrix3& inertia, BUMatrix3& dest)
{
    const __m128 a0 = _mm_loadu_ps(pose.m[0]);
    const __m128 a1 = _mm_loadu_ps(pose.m[1]);
    const __m128 a2 = _mm_loadu_ps(pose.m[2]);
    // The rows are three floats apart: the first two are read four wide, the last as two and one
    // (the two as one 8-byte load, which asks for no alignment).
    const __m128 i0 = _mm_loadu_ps(inertia.m[0]);
    const __m128 i1 = _mm_loadu_ps(inertia.m[1]);
    const __m128 i2 =
        _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                          static_cast<const void*>(inertia.m[2])))),
                      _mm_load_ss(&inertia.m[2][2]));
    const auto row = [&](__m128 x, __m128 y, __m128 z) {
        const __m128 weighted =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(i0, x), _mm_mul_ps(i1, y)), _mm_mul_ps(i2, z));
        return _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(a0, Splat<0>(weighted)), _mm_mul_ps(a1, Splat<1>(weighted))),
            _mm_mul_ps(a2, Splat<2>(weighted)));
    };
    const __m128 r0 = row(Splat<0>(a0), Splat<0>(a1), Splat<0>(a2));
    const __m128 r1 = row(Splat<1>(a0), Splat<1>(a1), Splat<1>(a2));
    const __m128 r2 = row(Splat<2>(a0), Splat<2>(a1), Splat<2>(a2));
    // Each four-wide store's last lane is overwritten by the next row.
    _mm_storeu_ps(dest.m[0], r0);
    _mm_storeu_ps(dest.m[1], r1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(static_cast<void*>(dest.m[2])),
                     _mm_castps_si128(r2));
    _mm_store_ss(&dest.m[2][2], _mm_movehl_ps(r2, r2));
}

/// (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x), the plain cross product's sums.
[[gnu::always_inline]] inline __m128 Cross(__m128 a, __m128 b)
{
    return _mm_sub_ps(_mm_mul_ps(Shuffle<1, 2, 0, 3>(a), Shuffle<2, 0, 1, 3>(b)),
                      _mm_mul_ps(Shuffle<2, 0, 1, 3>(a), Shuffle<1, 2, 0, 3>(b)));
}

/// The translation of an inverse: −((c0 · t.x + c1 · t.y) + c2 · t.z), the inverse's rows c
/// weighted as the plain product by a vector sums them; the fourth lane is 1.
[[gnu::always_inline]] inline __m128 InverseTranslation(__m128 c0, __m128 c1, __m128 c2, __m128 t)
{
    const __m128 sum =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, Splat<0>(t)), _mm_mul_ps(c1, Splat<1>(t))),
                   _mm_mul_ps(c2, Splat<2>(t)));
    const __m128 negated = _mm_xor_ps(sum, _mm_set1_ps(-0.0f));
    return _mm_or_ps(_mm_and_ps(negated, Mask(~0u, ~0u, ~0u, 0)), _mm_setr_ps(0, 0, 0, 1.0f));
}

/// The inverse of the axes is the transpose of their cofactors over the determinant: each
/// cofactor row is the cross product of two axes, each divided by the determinant, and the
/// determinant is right · (up × at), summed x, y, z.
inline void InvertAffine(const BUMatrix& m, BUMatrix& dest)
{
    const __m128 r = _mm_loadu_ps(m.m[0]);
    const __m128 u = _mm_loadu_ps(m.m[1]);
    const __m128 a = _mm_loadu_ps(m.m[2]);
    const __m128 t = _mm_loadu_ps(m.m[3]);
    const __m128 c0 = Cross(u, a);
    const __m128 product = _mm_mul_ps(r, c0);
    const __m128 determinant =
        _mm_add_ss(_mm_add_ss(product, Splat<1>(product)), _mm_movehl_ps(product, product));
    if (_mm_ucomieq_ss(determinant, _mm_setzero_ps())) {
        Plain::InvertAffine(m, dest);
        return;
    }
    const __m128 divisor = Splat<0>(determinant);
    __m128 i0 = _mm_div_ps(c0, divisor);
    __m128 i1 = _mm_div_ps(Cross(a, r), divisor);
    __m128 i2 = _mm_div_ps(Cross(r, u), divisor);
    __m128 i3 = _mm_setzero_ps();
    // The fourth lanes of the cofactors go into the fourth row, which is not kept: the rows of
    // the inverse get the zero row's lanes there.
    _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
    _mm_storeu_ps(dest.m[0], i0);
    _mm_storeu_ps(dest.m[1], i1);
    _mm_storeu_ps(dest.m[2], i2);
    _mm_storeu_ps(dest.m[3], InverseTranslation(i0, i1, i2, t));
}

/// The transposed axes, and the translation's dot products with the axes, summed x, y, z.
inline void InvertRigid(const BUMatrix& m, BUMatrix& dest)
{
    __m128 r = _mm_loadu_ps(m.m[0]);
    __m128 u = _mm_loadu_ps(m.m[1]);
    __m128 a = _mm_loadu_ps(m.m[2]);
    __m128 zero = _mm_setzero_ps();
    const __m128 t = _mm_loadu_ps(m.m[3]);
    _MM_TRANSPOSE4_PS(r, u, a, zero);
    _mm_storeu_ps(dest.m[0], r);
    _mm_storeu_ps(dest.m[1], u);
    _mm_storeu_ps(dest.m[2], a);
    _mm_storeu_ps(dest.m[3], InverseTranslation(r, u, a, t));
}

/// One row of a rotation's axes, scaled: lane i is 2·(a − b) where `subtract` is set and
/// 2·(a + b) elsewhere, and 1 − that on the diagonal lane. The fourth lane is zero.
[[gnu::always_inline]] inline __m128 AxisRow(__m128 a, __m128 b, __m128 subtract, __m128 diagonal,
                                             __m128 scale)
{
    const __m128 sum = Select(subtract, _mm_sub_ps(a, b), _mm_add_ps(a, b));
    const __m128 twice = _mm_mul_ps(_mm_set1_ps(2.0f), sum);
    const __m128 axis = Select(diagonal, _mm_sub_ps(_mm_set1_ps(1.0f), twice), twice);
    return _mm_and_ps(_mm_mul_ps(axis, scale), Mask(~0u, ~0u, ~0u, 0));
}

/// The four rows of a transform's matrix.
struct Rows {
    __m128 r0, r1, r2, r3;
};

[[gnu::always_inline]] inline Rows TRSRows(const CMTransforms& trs)
{
    const __m128 q = _mm_loadu_ps(&trs.rot.x);
    const __m128 wScale = _mm_loadu_ps(&trs.rot.w); // (w, sx, sy, sz)
    Rows rows;
    // Row 0: (1 − 2(yy + zz), 2(xy + zw), 2(xz − yw)).
    rows.r0 = AxisRow(_mm_mul_ps(Shuffle<1, 0, 0, 3>(q), Shuffle<1, 1, 2, 3>(q)),
                      _mm_mul_ps(Shuffle<2, 2, 1, 3>(q), Shuffle<2, 3, 3, 3>(q)),
                      Mask(0, 0, ~0u, 0), Mask(~0u, 0, 0, 0), Splat<1>(wScale));
    // Row 1: (2(xy − zw), 1 − 2(xx + zz), 2(yz + xw)).
    rows.r1 = AxisRow(_mm_mul_ps(Shuffle<0, 0, 1, 3>(q), Shuffle<1, 0, 2, 3>(q)),
                      _mm_mul_ps(Shuffle<2, 2, 0, 3>(q), Shuffle<3, 2, 3, 3>(q)),
                      Mask(~0u, 0, 0, 0), Mask(0, ~0u, 0, 0), Splat<2>(wScale));
    // Row 2: (2(xz + yw), 2(yz − xw), 1 − 2(xx + yy)).
    rows.r2 = AxisRow(_mm_mul_ps(Shuffle<0, 1, 0, 3>(q), Shuffle<2, 2, 0, 3>(q)),
                      _mm_mul_ps(Shuffle<1, 0, 1, 3>(q), Shuffle<3, 3, 1, 3>(q)),
                      Mask(0, ~0u, 0, 0), Mask(0, 0, ~0u, 0), Splat<3>(wScale));
    // The translation row goes out in one store: written a float at a time, it would be read
    // back whole by the product with the parent before the stores had merged.
    rows.r3 = _mm_setr_ps(trs.trans.x, trs.trans.y, trs.trans.z, 1.0f);
    return rows;
}

[[gnu::always_inline]] inline void Store(const Rows& rows, BUMatrix& dest)
{
    _mm_storeu_ps(dest.m[0], rows.r0);
    _mm_storeu_ps(dest.m[1], rows.r1);
    _mm_storeu_ps(dest.m[2], rows.r2);
    _mm_storeu_ps(dest.m[3], rows.r3);
}

inline void TRSToMatrix(const CMTransforms& trs, BUMatrix& dest)
{
    Store(TRSRows(trs), dest);
}

/// As the plain one; the product reads the local rows from registers, not from the matrix.
[[gnu::always_inline]] inline void TRSToMatrices(const CMTransforms& trs, const BUMatrix* pParent,
                                                 BUMatrix& local, BUMatrix& world)
{
    const Rows rows = TRSRows(trs);
    Store(rows, local);
    if (!pParent) {
        Store(rows, world);
        return;
    }
    const __m128 b0 = _mm_loadu_ps(pParent->m[0]);
    const __m128 b1 = _mm_loadu_ps(pParent->m[1]);
    const __m128 b2 = _mm_loadu_ps(pParent->m[2]);
    const __m128 b3 = _mm_loadu_ps(pParent->m[3]);
    Store({ProductRow(rows.r0, b0, b1, b2, b3), ProductRow(rows.r1, b0, b1, b2, b3),
           ProductRow(rows.r2, b0, b1, b2, b3), ProductRow(rows.r3, b0, b1, b2, b3)},
          world);
}

[[gnu::always_inline]] inline __m128 BlendRotationUnnormalised(__m128 qa, __m128 qb, float fFactor)
{
    // The short way round: b's sign flips where the dot product is below zero.
    const __m128 dot = SumInOrder(_mm_mul_ps(qa, qb));
    const __m128 sign =
        Select(_mm_cmplt_ss(dot, _mm_setzero_ps()), _mm_set_ss(-1.0f), _mm_set_ss(1.0f));
    const __m128 fB = _mm_mul_ss(sign, _mm_set_ss(fFactor));
    return _mm_add_ps(_mm_mul_ps(qa, _mm_set1_ps(1.0f - fFactor)), _mm_mul_ps(qb, Splat<0>(fB)));
}

inline BUQuaternion BlendRotationUnnormalised(const BUQuaternion& a, const BUQuaternion& b,
                                              float fFactor)
{
    BUQuaternion q;
    _mm_storeu_ps(&q.x, BlendRotationUnnormalised(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x), fFactor));
    return q;
}

inline BUQuaternion BlendRotation(const BUQuaternion& a, const BUQuaternion& b, float fFactor)
{
    const __m128 blend = BlendRotationUnnormalised(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x), fFactor);
    const __m128 length =
        _mm_add_ss(_mm_sqrt_ss(SumInOrder(_mm_mul_ps(blend, blend))), _mm_setzero_ps());
    const __m128 inverse = _mm_div_ss(_mm_set_ss(1.0f), length);
    const __m128 positive = Splat<0>(_mm_cmpgt_ss(length, _mm_setzero_ps()));
    BUQuaternion q;
    _mm_storeu_ps(&q.x, Select(positive, _mm_mul_ps(blend, Splat<0>(inverse)),
                               _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)));
    return q;
}

/// Rotations written in order, some of them normalised on the way. They are normalised four at a
/// time, so that four square roots and four divisions go in one instruction each, and up to
/// kCapacity of them wait: the groups of a whole pose then run back to back, each group's square
/// root and division overlapping the next group's, rather than each holding up the bones around
/// it. Flush writes what waits, in the order it was put; nothing may read a destination before
/// then.
class RotationWriter {
public:
    RotationWriter() = default;
    RotationWriter(const RotationWriter&) = delete;
    RotationWriter& operator=(const RotationWriter&) = delete;
    ~RotationWriter() { Flush(); }

    void Put(BUQuaternion& dest, const BUQuaternion& q, bool bNormalise)
    {
        // One store of all four floats, which the group's load then takes whole. The count is
        // read once: the flag's store could change it as far as the compiler knows.
        const u32 uiCount = muiCount;
        _mm_store_ps(&maq[uiCount].x, _mm_loadu_ps(&q.x));
        mapDest[uiCount] = &dest;
        mauiNormalise[uiCount] = bNormalise ? ~0u : 0u;
        muiCount = uiCount + 1;
        if (uiCount + 1 == kCapacity)
            Flush();
    }

    void Flush()
    {
        if (muiCount == 0)
            return;
        const u32 uiPadded = (muiCount + kGroup - 1) & ~(kGroup - 1);
        for (u32 i = muiCount; i < uiPadded; ++i) {
            maq[i] = BUQuaternion::Identity();
            mauiNormalise[i] = 0;
        }
        for (u32 i = 0; i < uiPadded; i += kGroup)
            NormaliseGroup(i, muiCount - i);
        muiCount = 0;
    }

    /// Rotations that may wait before Flush writes them.
    static constexpr u32 kCapacity = 64;

private:
    static constexpr u32 kGroup = 4;

    /// The four rotations from `uiFirst` on, each normalised where it asked to be, into their
    /// places: the first `uiLeft` of them, in order, so that a place given twice keeps the later.
    [[gnu::always_inline]] void NormaliseGroup(u32 uiFirst, u32 uiLeft)
    {
        // One component of the four rotations in each register.
        __m128 x = _mm_load_ps(&maq[uiFirst].x), y = _mm_load_ps(&maq[uiFirst + 1].x);
        __m128 z = _mm_load_ps(&maq[uiFirst + 2].x), w = _mm_load_ps(&maq[uiFirst + 3].x);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 zero = _mm_setzero_ps();
        const __m128 dot =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)),
                       _mm_mul_ps(w, w));
        const __m128 length = _mm_add_ps(_mm_sqrt_ps(dot), zero);
        const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), length);
        const __m128 normalise =
            _mm_load_ps(reinterpret_cast<const float*>(&mauiNormalise[uiFirst]));
        const __m128 positive = _mm_cmpgt_ps(length, zero);
        // A rotation of no length becomes the identity; one that needs no normalising stays.
        const auto Scaled = [&](__m128 v, __m128 vIdentity) {
            return Select(normalise, Select(positive, _mm_mul_ps(v, inverse), vIdentity), v);
        };
        x = Scaled(x, zero);
        y = Scaled(y, zero);
        z = Scaled(z, zero);
        w = Scaled(w, _mm_set1_ps(1.0f));
        _MM_TRANSPOSE4_PS(x, y, z, w);
        BUQuaternion* const* ppDest = &mapDest[uiFirst];
        if (uiLeft >= kGroup) {
            _mm_storeu_ps(&ppDest[0]->x, x);
            _mm_storeu_ps(&ppDest[1]->x, y);
            _mm_storeu_ps(&ppDest[2]->x, z);
            _mm_storeu_ps(&ppDest[3]->x, w);
            return;
        }
        // The rest of the group is padding, with nowhere to go.
        const __m128 aq[kGroup] = {x, y, z, w};
        for (u32 i = 0; i < uiLeft; ++i)
            _mm_storeu_ps(&ppDest[i]->x, aq[i]);
    }

    alignas(16) BUQuaternion maq[kCapacity];
    alignas(16) u32 mauiNormalise[kCapacity];
    BUQuaternion* mapDest[kCapacity];
    u32 muiCount = 0;
};

} // namespace Sse

using Sse::BlendRotation;
using Sse::BlendRotationUnnormalised;
using Sse::InvertAffine;
using Sse::InvertRigid;
using Sse::Multiply;
using Sse::RotateInertia;
using Sse::RotationWriter;
using Sse::TransformPoint;
using Sse::TRSToMatrices;
using Sse::TRSToMatrix;
#else
using Plain::BlendRotation;
using Plain::BlendRotationUnnormalised;
using Plain::InvertAffine;
using Plain::InvertRigid;
using Plain::Multiply;
using Plain::RotateInertia;
using Plain::RotationWriter;
using Plain::TransformPoint;
using Plain::TRSToMatrices;
using Plain::TRSToMatrix;
#endif

} // namespace BUPoseMath
