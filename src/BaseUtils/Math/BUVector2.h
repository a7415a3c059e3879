/*
 * Does plane vector arithmetic on two floats: the operators return new vectors, and the compound
 * forms assign what the plain ones return. Length builds on SqrLength, which is the cheaper one
 * for comparing distances. Length and Rotate are not constexpr, as they go through BUFastSqrtf and
 * BUSinCos.
 */
#pragma once

#include "BaseUtils/Math/BUMath.h"

/// A point or direction in a plane. `BUVector2 v;` is uninitialised, `BUVector2 v{};` is zero.
struct BUVector2 {
    float x, y;

    BUVector2() = default;
    constexpr BUVector2(float fX, float fY) : x(fX), y(fY) {}

    constexpr void Set(float fX, float fY) { *this = {fX, fY}; }

    // Any index but 0 reaches y, so an index of 2 or more is not caught.
    constexpr float& operator[](u32 uiAxis) { return uiAxis == 0 ? x : y; }
    constexpr float operator[](u32 uiAxis) const { return uiAxis == 0 ? x : y; }

    // Exact comparison with no tolerance: -0 equals 0, and a NaN component makes a vector unequal
    // even to itself.
    constexpr bool operator==(const BUVector2&) const = default;

    constexpr BUVector2 operator-() const { return {-x, -y}; }
    constexpr BUVector2 operator+(const BUVector2& v) const { return {x + v.x, y + v.y}; }
    constexpr BUVector2 operator-(const BUVector2& v) const { return {x - v.x, y - v.y}; }
    constexpr BUVector2 operator*(float f) const { return {x * f, y * f}; }
    // One division and two products. A zero divisor gives infinities, or NaN where the component
    // is 0.
    constexpr BUVector2 operator/(float f) const { return *this * (1.0f / f); }

    constexpr BUVector2& operator+=(const BUVector2& v) { return *this = *this + v; }
    constexpr BUVector2& operator-=(const BUVector2& v) { return *this = *this - v; }
    constexpr BUVector2& operator*=(float f) { return *this = *this * f; }

    [[nodiscard]] constexpr float SqrLength() const { return x * x + y * y; }
    [[nodiscard]] float Length() const { return BUFastSqrtf(SqrLength()); }

    /// A copy turned counter-clockwise.
    [[nodiscard]] BUVector2 Rotate(float fRadAngle) const
    {
        // A quarter turn takes (1, 0) to about (0, 1).
        const auto [fSin, fCos] = BUSinCos(fRadAngle);
        return {x * fCos - y * fSin, x * fSin + y * fCos};
    }
};

constexpr BUVector2 operator*(float f, const BUVector2& v)
{
    return v * f;
}
constexpr float Dot(const BUVector2& a, const BUVector2& b)
{
    return a.x * b.x + a.y * b.y;
}

/// Positive when b lies counter-clockwise from a.
constexpr float Cross(const BUVector2& a, const BUVector2& b)
{
    return a.x * b.y - a.y * b.x;
}

/// The component-wise product.
constexpr BUVector2 Mul(const BUVector2& a, const BUVector2& b)
{
    return {a.x * b.x, a.y * b.y};
}

constexpr BUVector2 Min(const BUVector2& a, const BUVector2& b)
{
    return {BUMin(b.x, a.x), BUMin(b.y, a.y)};
}
constexpr BUVector2 Max(const BUVector2& a, const BUVector2& b)
{
    return {BUMax(b.x, a.x), BUMax(b.y, a.y)};
}
constexpr bool IsFinite(const BUVector2& v)
{
    return IsFinite(v.x) && IsFinite(v.y);
}
