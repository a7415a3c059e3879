#pragma once

#include "BaseUtils/Math/BUMath.h"

/// A point or direction in space. `BUVector3 v;` is uninitialised, `BUVector3 v{};` is zero.
///
/// Members named by a verb work in place; the free functions below return a value.
struct BUVector3 {
    float x, y, z;

    BUVector3() = default;
    constexpr explicit BUVector3(float f) : x(f), y(f), z(f) {}
    constexpr BUVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    /// The unit vector along axis 0, 1 or 2.
    static constexpr BUVector3 Axis(u32 uiAxis)
    {
        BUVector3 vAxis{};
        vAxis[uiAxis] = 1.0f;
        return vAxis;
    }

    constexpr void Set(float fX, float fY, float fZ) { *this = {fX, fY, fZ}; }
    constexpr void Set(float f) { *this = {f, f, f}; }
    constexpr void Set(const BUVector3& v) { *this = v; }
    constexpr void Reset() { Set(0.0f); }

    constexpr float& operator[](u32 uiAxis) { return uiAxis == 0 ? x : uiAxis == 1 ? y : z; }
    constexpr float operator[](u32 uiAxis) const { return uiAxis == 0 ? x : uiAxis == 1 ? y : z; }

    constexpr bool operator==(const BUVector3&) const = default;

    constexpr BUVector3 operator-() const { return {-x, -y, -z}; }
    constexpr BUVector3 operator+(const BUVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr BUVector3 operator-(const BUVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr BUVector3 operator+(float f) const { return {x + f, y + f, z + f}; }
    constexpr BUVector3 operator-(float f) const { return {x - f, y - f, z - f}; }
    constexpr BUVector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr BUVector3 operator/(float f) const { return *this * (1.0f / f); }

    constexpr BUVector3& operator+=(const BUVector3& v) { return *this = *this + v; }
    constexpr BUVector3& operator-=(const BUVector3& v) { return *this = *this - v; }
    constexpr BUVector3& operator+=(float f) { return *this = *this + f; }
    constexpr BUVector3& operator-=(float f) { return *this = *this - f; }
    constexpr BUVector3& operator*=(float f) { return *this = *this * f; }
    constexpr BUVector3& operator/=(float f) { return *this = *this / f; }

    /// The dot product.
    constexpr float operator*(const BUVector3& v) const { return x * v.x + y * v.y + z * v.z; }

    /// The cross product. It binds more loosely than a sum, so Cross() is usually clearer.
    constexpr BUVector3 operator^(const BUVector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    [[nodiscard]] constexpr float SqrLength() const { return *this * *this; }
    [[nodiscard]] float Length() const { return BUFastSqrtf(SqrLength()); }

    /// A zero vector stays zero.
    BUVector3& Normalize() { return SetLength(1.0f); }

    /// A zero vector stays zero.
    BUVector3& SetLength(float fLength)
    {
        const float fOldLength = Length();
        return fOldLength > 0.0f ? *this *= fLength / fOldLength : *this;
    }

    constexpr BUVector3& Min(const BUVector3& v)
    {
        return *this = {BUMin(v.x, x), BUMin(v.y, y), BUMin(v.z, z)};
    }
    constexpr BUVector3& Max(const BUVector3& v)
    {
        return *this = {BUMax(v.x, x), BUMax(v.y, y), BUMax(v.z, z)};
    }

    /// A unit vector at right angles to this one: the axis that it leans on least (the later one
    /// on a tie), made perpendicular.
    [[nodiscard]] BUVector3 GetPerpNormal() const
    {
        const u32 uiLesser = BUAbs(x) < BUAbs(y) ? 0 : 1;
        const u32 uiLeast = BUAbs((*this)[uiLesser]) < BUAbs(z) ? uiLesser : 2;
        const float fSqrLength = SqrLength();
        if (IsZero(fSqrLength))
            return Axis(uiLeast);
        return (*this * (-(*this)[uiLeast] / fSqrLength) + Axis(uiLeast)).Normalize();
    }

    void GetPerpNormal(BUVector3& vOut) const { vOut = GetPerpNormal(); }

    /// The t at which vStart + vBase * t comes nearest to this point.
    [[nodiscard]] constexpr float GetProjectionFactor(const BUVector3& vStart,
                                                      const BUVector3& vBase) const
    {
        return ((*this - vStart) * vBase) / (vBase * vBase);
    }

    /// Moves this point to the nearest vStart + vBase * t with t between the limits.
    constexpr BUVector3& ProjectClamped(const BUVector3& vStart, const BUVector3& vBase, float fMin,
                                        float fMax)
    {
        return *this = vBase * BUClampF(GetProjectionFactor(vStart, vBase), fMin, fMax) + vStart;
    }
};
static_assert(sizeof(BUVector3) == 12);

constexpr BUVector3 kvZero{0.0f, 0.0f, 0.0f};
constexpr BUVector3 kvAxisX{1.0f, 0.0f, 0.0f};
constexpr BUVector3 kvAxisY{0.0f, 1.0f, 0.0f};
constexpr BUVector3 kvAxisZ{0.0f, 0.0f, 1.0f};

constexpr BUVector3 operator*(float f, const BUVector3& v)
{
    return v * f;
}
constexpr float Dot(const BUVector3& a, const BUVector3& b)
{
    return a * b;
}
constexpr BUVector3 Cross(const BUVector3& a, const BUVector3& b)
{
    return a ^ b;
}

/// The component-wise product.
constexpr BUVector3 Mul(const BUVector3& a, const BUVector3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

/// The component-wise quotient.
constexpr BUVector3 Div(const BUVector3& a, const BUVector3& b)
{
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}

constexpr float SqrLength(const BUVector3& v)
{
    return v.SqrLength();
}
inline float Length(const BUVector3& v)
{
    return v.Length();
}
constexpr float SqrDistance(const BUVector3& a, const BUVector3& b)
{
    return SqrLength(b - a);
}
inline float Distance(const BUVector3& a, const BUVector3& b)
{
    return Length(b - a);
}

/// A zero vector gives zero.
inline BUVector3 Normalized(BUVector3 v)
{
    return v.Normalize();
}

/// The fallback, for a vector too short to have a direction.
inline BUVector3 NormalizedOr(const BUVector3& v, const BUVector3& vFallback,
                              float fMinSqrLength = 1e-20f)
{
    const float fSqrLength = v.SqrLength();
    return fSqrLength > fMinSqrLength ? v / BUFastSqrtf(fSqrLength) : vFallback;
}

/// What is left of a vector without its part along a unit normal.
constexpr BUVector3 ProjectOnPlane(const BUVector3& v, const BUVector3& vNormal)
{
    return v - vNormal * Dot(v, vNormal);
}

constexpr BUVector3 Min(BUVector3 a, const BUVector3& b)
{
    return a.Min(b);
}
constexpr BUVector3 Max(BUVector3 a, const BUVector3& b)
{
    return a.Max(b);
}
constexpr BUVector3 Abs(const BUVector3& v)
{
    return {BUAbs(v.x), BUAbs(v.y), BUAbs(v.z)};
}
constexpr BUVector3 Clamped(const BUVector3& v, const BUVector3& vMin, const BUVector3& vMax)
{
    return Min(Max(v, vMin), vMax);
}
constexpr float MinComponent(const BUVector3& v)
{
    return BUMin(BUMin(v.x, v.y), v.z);
}
constexpr float MaxComponent(const BUVector3& v)
{
    return BUMax(BUMax(v.x, v.y), v.z);
}

/// Whether no component of a is above that of b.
constexpr bool AllLessEqual(const BUVector3& a, const BUVector3& b)
{
    return a.x <= b.x && a.y <= b.y && a.z <= b.z;
}

constexpr bool IsFinite(const BUVector3& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
