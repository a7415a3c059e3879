/*
 * Does component-wise arithmetic on four floats and converts them to and from packed 32-bit
 * colours. Clamp, Blend and FromRGBA change the vector in place and return it. The free functions
 * Saturated, Mul and ColorFromRGBA run them on a copy or a fresh vector, so their arguments stay
 * as they were.
 */
#pragma once

#include "BaseUtils/Math/BUVector3.h"

/// Four floats; as a colour red, green, blue and alpha, each from 0 to 1.
/// `BUVector4 v;` is uninitialised, `BUVector4 v{};` is zero.
struct BUVector4 {
    float x, y, z, w;

    BUVector4() = default;
    constexpr explicit BUVector4(float f) : x(f), y(f), z(f), w(f) {}
    constexpr BUVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
    // Widens a BUVector3 with a w of the caller's; XYZ() drops w again without dividing by it.
    constexpr BUVector4(const BUVector3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}

    constexpr void Set(float fX, float fY, float fZ, float fW) { *this = {fX, fY, fZ, fW}; }
    [[nodiscard]] constexpr BUVector3 XYZ() const { return {x, y, z}; }

    // Any index above 2 reaches w.
    constexpr float& operator[](u32 i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr float operator[](u32 i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr bool operator==(const BUVector4&) const = default;

    constexpr BUVector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr BUVector4 operator+(const BUVector4& v) const
    {
        return {x + v.x, y + v.y, z + v.z, w + v.w};
    }
    constexpr BUVector4 operator-(const BUVector4& v) const
    {
        return {x - v.x, y - v.y, z - v.z, w - v.w};
    }
    constexpr BUVector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr BUVector4 operator/(float f) const { return *this * (1.0f / f); }

    constexpr BUVector4& operator+=(const BUVector4& v) { return *this = *this + v; }
    constexpr BUVector4& operator-=(const BUVector4& v) { return *this = *this - v; }
    constexpr BUVector4& operator*=(float f) { return *this = *this * f; }

    constexpr BUVector4& Clamp(const BUVector4& vMin, const BUVector4& vMax)
    {
        // Each component has its own limits. The four results are ready before the assignment, so
        // a limit may refer to this same vector.
        return *this = {BUClampF(x, vMin.x, vMax.x), BUClampF(y, vMin.y, vMax.y),
                        BUClampF(z, vMin.z, vMax.z), BUClampF(w, vMin.w, vMax.w)};
    }

    /// Modulates this colour by another.
    constexpr BUVector4& Blend(const BUVector4& v)
    {
        // White (1, 1, 1, 1) leaves the colour as it is. Alpha is multiplied too, so two halves
        // give 0.25.
        return *this = {x * v.x, y * v.y, z * v.z, w * v.w};
    }

    /// The colour as 0xRRGGBBAA.
    [[nodiscard]] constexpr u32 ToRGBA() const
    {
        // The braces refuse a narrowing conversion, and the shifts bind tighter than the ors. Red
        // lands in bits 24 to 31, alpha in bits 0 to 7.
        return u32{BUColorFtoI(x)} << 24 | u32{BUColorFtoI(y)} << 16 | u32{BUColorFtoI(z)} << 8 |
               u32{BUColorFtoI(w)};
    }

    constexpr BUVector4& FromRGBA(u32 uiRGBA)
    {
        const auto Channel = [uiRGBA](u32 uiShift) {
            // The shift comes before the mask: 0xFF800040 gives 0x80 = 128 for green, so 128 /
            // 255, about 0.502.
            return static_cast<float>(uiRGBA >> uiShift & 0xFF) / 255.0f;
        };
        return *this = {Channel(24), Channel(16), Channel(8), Channel(0)};
    }

    // This console blends in gamma space, so colours need no conversion.
    [[nodiscard]] constexpr BUVector4 ToLinearApprox() const { return *this; }
    [[nodiscard]] constexpr BUVector4 ToSRGBApprox() const { return *this; }
};
static_assert(sizeof(BUVector4) == 16);

constexpr BUVector4 operator*(float f, const BUVector4& v)
{
    return v * f;
}
constexpr float Dot(const BUVector4& a, const BUVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

/// The component-wise product.
constexpr BUVector4 Mul(BUVector4 a, const BUVector4& b)
{
    return a.Blend(b);
}

constexpr BUVector4 Saturated(BUVector4 v)
{
    return v.Clamp(BUVector4(0.0f), BUVector4(1.0f));
}
constexpr BUVector4 ColorFromRGBA(u32 uiRGBA)
{
    return BUVector4{}.FromRGBA(uiRGBA);
}
constexpr bool IsFinite(const BUVector4& v)
{
    return IsFinite(v.XYZ()) && IsFinite(v.w);
}
