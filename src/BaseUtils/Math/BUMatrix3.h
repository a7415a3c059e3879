/*
 * Does the 3 x 3 algebra behind orientations: a quaternion becomes rows, rows are combined or
 * inverted, and a pure rotation becomes a quaternion again. With row vectors, a product sends each
 * row of the left operand through the right one. BUMatrix hands its axes to this type for affine
 * inverses, rotation and decomposition.
 */
#pragma once

#include "BaseUtils/Math/BUQuaternion.h"

/// An orientation or an inertia tensor. The rows are the right, up and at axes, and vectors are
/// rows multiplied from the left. `BUMatrix3 mat;` is uninitialised, `BUMatrix3 mat{};` is zero.
struct BUMatrix3 {
    // Both views name the same nine floats: m[1][2] is Up().z.
    union {
        BUVector3 rows[3];
        float m[3][3];
    };

    BUMatrix3() = default;
    constexpr BUMatrix3(const BUVector3& vRight, const BUVector3& vUp, const BUVector3& vAt)
        : rows{vRight, vUp, vAt}
    {
    }

    static constexpr BUMatrix3 Identity() { return {kvAxisX, kvAxisY, kvAxisZ}; }
    static constexpr BUMatrix3 Diagonal(const BUVector3& v)
    {
        return {{v.x, 0.0f, 0.0f}, {0.0f, v.y, 0.0f}, {0.0f, 0.0f, v.z}};
    }

    // Expects a unit quaternion, since the length is not divided out. With s = 0.7071, (0, 0, s,
    // s) gives fZZ = fZW = 0.5, so right becomes (0, 1, 0) and up (-1, 0, 0): a quarter turn from
    // x towards y.
    static constexpr BUMatrix3 Rotation(const BUQuaternion& q)
    {
        const float fXX = q.x * q.x, fYY = q.y * q.y, fZZ = q.z * q.z;
        const float fXY = q.x * q.y, fXZ = q.x * q.z, fYZ = q.y * q.z;
        const float fXW = q.x * q.w, fYW = q.y * q.w, fZW = q.z * q.w;
        return {{1.0f - 2.0f * (fYY + fZZ), 2.0f * (fXY + fZW), 2.0f * (fXZ - fYW)},
                {2.0f * (fXY - fZW), 1.0f - 2.0f * (fXX + fZZ), 2.0f * (fYZ + fXW)},
                {2.0f * (fXZ + fYW), 2.0f * (fYZ - fXW), 1.0f - 2.0f * (fXX + fYY)}};
    }

    constexpr BUVector3& Right() { return rows[0]; }
    constexpr BUVector3& Up() { return rows[1]; }
    constexpr BUVector3& At() { return rows[2]; }
    constexpr BUVector3& operator[](u32 uiRow) { return rows[uiRow]; }
    constexpr const BUVector3& Right() const { return rows[0]; }
    constexpr const BUVector3& Up() const { return rows[1]; }
    constexpr const BUVector3& At() const { return rows[2]; }
    constexpr const BUVector3& operator[](u32 uiRow) const { return rows[uiRow]; }

    [[nodiscard]] constexpr BUVector3 TransformVector(const BUVector3& v) const
    {
        return Right() * v.x + Up() * v.y + At() * v.z;
    }

    /// Multiplies by the transpose, which undoes a pure rotation.
    [[nodiscard]] constexpr BUVector3 InverseTransformVector(const BUVector3& v) const
    {
        // Scale is not undone but applied again: with axes of length 2, (1, 0, 0) goes out as (2,
        // 0, 0) and comes back as (4, 0, 0).
        return {Dot(v, Right()), Dot(v, Up()), Dot(v, At())};
    }

    constexpr bool operator==(const BUMatrix3& b) const
    {
        return Right() == b.Right() && Up() == b.Up() && At() == b.At();
    }
    constexpr BUMatrix3 operator+(const BUMatrix3& b) const
    {
        return {Right() + b.Right(), Up() + b.Up(), At() + b.At()};
    }
    constexpr BUMatrix3 operator-(const BUMatrix3& b) const
    {
        return {Right() - b.Right(), Up() - b.Up(), At() - b.At()};
    }
    constexpr BUMatrix3 operator*(float f) const { return {Right() * f, Up() * f, At() * f}; }

    /// The ordinary product: this applies first, then b.
    constexpr BUMatrix3 operator*(const BUMatrix3& b) const
    {
        return {b.TransformVector(Right()), b.TransformVector(Up()), b.TransformVector(At())};
    }

    /// Beware: src applies first, the reverse of operator* and of BUMatrix::Multiply.
    constexpr void Multiply(BUMatrix3& dest, const BUMatrix3& src) const { dest = src * *this; }
    constexpr void Multiply(BUMatrix3& dest, float fScalar) const { dest = *this * fScalar; }

    [[nodiscard]] constexpr float Determinant() const { return Dot(Right(), Cross(Up(), At())); }

    [[nodiscard]] constexpr BUMatrix3 Transposed() const
    {
        return {
            {Right().x, Up().x, At().x}, {Right().y, Up().y, At().y}, {Right().z, Up().z, At().z}};
    }

    /// All zeros for a singular matrix.
    [[nodiscard]] constexpr BUMatrix3 Inverted() const
    {
        const float fDeterminant = Determinant();
        if (IsZero(fDeterminant))
            return {kvZero, kvZero, kvZero};
        const BUVector3 vDivisor(fDeterminant);
        // Each cofactor row is at right angles to the other two axes, and its dot product with its
        // own axis is the determinant, which the division makes 1. For the diagonal (2, 4, 5) the
        // first element is 20 / 40 = 0.5.
        const BUMatrix3 cofactors{Div(Cross(Up(), At()), vDivisor),
                                  Div(Cross(At(), Right()), vDivisor),
                                  Div(Cross(Right(), Up()), vDivisor)};
        return cofactors.Transposed();
    }

    constexpr void Transpose(BUMatrix3& dest) const { dest = Transposed(); }
    constexpr void Invert(BUMatrix3& dest) const { dest = Inverted(); }

    /// For a pure rotation. The signs of the diagonal pick a component that is far from zero.
    [[nodiscard, gnu::always_inline]] BUQuaternion ToQuat() const
    {
        // fT is 4c² for the chosen component c, and the other entries are 4c times theirs, so 0.5
        // / sqrt(fT) = 1 / 4c scales all four.
        const auto Finish = [](float fT, const BUQuaternion& q) {
            return q * (0.5f / BUFastSqrtf(fT));
        };

        // A negative m[2][2] means x² + y² > 1/2, so the larger square is at least 1/4 and fT at
        // least 1. A half turn about x, diagonal (1, -1, -1), gives fT = 4 here; the last case
        // would get 0 and divide by it.
        if (m[2][2] < 0.0f) {
            if (m[0][0] > m[1][1]) {
                const float fT = 1.0f + m[0][0] - m[1][1] - m[2][2];
                return Finish(fT, {fT, m[1][0] + m[0][1], m[2][0] + m[0][2], m[1][2] - m[2][1]});
            }
            const float fT = 1.0f - m[0][0] + m[1][1] - m[2][2];
            return Finish(fT, {m[0][1] + m[1][0], fT, m[2][1] + m[1][2], m[2][0] - m[0][2]});
        }
        // Now z² + w² is at least 1/2, and this test picks z where z² > w².
        if (m[0][0] < -m[1][1]) {
            const float fT = 1.0f - m[0][0] - m[1][1] + m[2][2];
            return Finish(fT, {m[0][2] + m[2][0], m[1][2] + m[2][1], fT, m[0][1] - m[1][0]});
        }
        const float fT = 1.0f + m[0][0] + m[1][1] + m[2][2];
        return Finish(fT, {m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0], fT});
    }
};
static_assert(sizeof(BUMatrix3) == 36);

// TransformBox needs this so that half extents add up instead of cancelling: a quarter turn about
// z takes (1, 2, 3) to (2, 1, 3), not (-2, 1, 3).
constexpr BUMatrix3 Abs(const BUMatrix3& mat)
{
    return {Abs(mat.Right()), Abs(mat.Up()), Abs(mat.At())};
}
