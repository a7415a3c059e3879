#pragma once

#include "BaseUtils/Math/BUVector3.h"

/// A rotation: the vector part, then the scalar part. Whoever chains many products keeps the
/// result at unit length. `BUQuaternion q;` is uninitialised.
struct BUQuaternion {
    float x, y, z, w;

    BUQuaternion() = default;
    constexpr BUQuaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
    constexpr BUQuaternion(const BUVector3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}

    static constexpr BUQuaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    /// A turn about a unit axis, counter-clockwise seen from its tip.
    static BUQuaternion FromAxisAngle(const BUVector3& vAxis, float fAngle)
    {
        const auto [fSin, fCos] = BUSinCos(0.5f * fAngle);
        return {vAxis * fSin, fCos};
    }

    /// The smallest turn that takes one unit vector to another.
    static BUQuaternion ShortestArcQuat(const BUVector3& vFrom, const BUVector3& vTo)
    {
        constexpr float kfOpposite = -0.99999988f;
        constexpr float kfMinSqrAxis = 1e-4f;

        const float fProj = Dot(vFrom, vTo);
        if (fProj < kfOpposite) {
            // Any perpendicular axis would do. The most upright one keeps characters on their feet.
            return {
                NormalizedOr(ProjectOnPlane(kvAxisY, vFrom), vFrom.GetPerpNormal(), kfMinSqrAxis),
                0.0f};
        }
        const float fS = BUFastSqrtf(2.0f * (1.0f + fProj));
        return {Cross(vFrom, vTo) / fS, 0.5f * fS};
    }

    constexpr void Set(float fX, float fY, float fZ, float fW) { *this = {fX, fY, fZ, fW}; }
    [[nodiscard]] constexpr BUVector3 XYZ() const { return {x, y, z}; }

    constexpr bool operator==(const BUQuaternion&) const = default;

    constexpr BUQuaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr BUQuaternion operator+(const BUQuaternion& q) const
    {
        return {XYZ() + q.XYZ(), w + q.w};
    }
    constexpr BUQuaternion operator-(const BUQuaternion& q) const
    {
        return {XYZ() - q.XYZ(), w - q.w};
    }
    constexpr BUQuaternion operator*(float f) const { return {XYZ() * f, w * f}; }

    /// The Hamilton product: q turns first, then this. Matrices multiply the other way round.
    constexpr BUQuaternion operator*(const BUQuaternion& q) const
    {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    /// The product with the quaternion (v, 0). To turn a vector, use TransformVector().
    constexpr BUQuaternion operator*(const BUVector3& v) const
    {
        return {v * w + Cross(XYZ(), v), -Dot(XYZ(), v)};
    }

    /// The opposite turn.
    [[nodiscard]] constexpr BUQuaternion Conjugate() const { return {-x, -y, -z, w}; }

    [[nodiscard]] constexpr BUVector3 TransformVector(const BUVector3& v) const
    {
        const BUVector3 vTwiceCross = Cross(XYZ(), v) * 2.0f;
        return v + vTwiceCross * w + Cross(XYZ(), vTwiceCross);
    }

    [[nodiscard]] constexpr BUVector3 InverseTransformVector(const BUVector3& v) const
    {
        return Conjugate().TransformVector(v);
    }
};
static_assert(sizeof(BUQuaternion) == 16);

constexpr float Dot(const BUQuaternion& a, const BUQuaternion& b)
{
    return Dot(a.XYZ(), b.XYZ()) + a.w * b.w;
}

/// A zero quaternion gives the identity.
inline BUQuaternion Normalized(const BUQuaternion& q)
{
    const float fLength = BUFastSqrtf(Dot(q, q));
    return fLength > 0.0f ? q * (1.0f / fLength) : BUQuaternion::Identity();
}

/// Blends two rotations the short way round. The speed is not quite even.
inline BUQuaternion Nlerp(const BUQuaternion& a, const BUQuaternion& b, float fT)
{
    return Normalized(Lerp(a, Dot(a, b) < 0.0f ? -b : b, fT));
}

constexpr bool IsFinite(const BUQuaternion& q)
{
    return IsFinite(q.XYZ()) && IsFinite(q.w);
}
