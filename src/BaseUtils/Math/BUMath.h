#pragma once

// Scalar helpers. Angles are in radians throughout the maths. Nearly every file includes this one,
// so it calls the compiler's built-ins and leaves <cmath> out.

#include "Platform/Types.h"

#include <bit>
#include <limits>

constexpr float kfPi = 3.14159265358979323846f;
constexpr float kfTwoPi = 2.0f * kfPi;
constexpr float kfHalfPi = 0.5f * kfPi;
constexpr float kfFloatMax = std::numeric_limits<float>::max();
constexpr float kfFloatEpsilon = std::numeric_limits<float>::epsilon();

/// The second argument wins a tie and replaces a NaN in the first. Callers rely on both.
template <class T>
constexpr T BUMin(T a, T b)
{
    return a < b ? a : b;
}

/// The second argument wins a tie and replaces a NaN in the first. Callers rely on both.
template <class T>
constexpr T BUMax(T a, T b)
{
    return a > b ? a : b;
}

template <class T>
constexpr T BUAbs(T value)
{
    return value < T{} ? -value : value;
}

/// Clearing the sign bit needs no branch.
template <>
constexpr float BUAbs(float fValue)
{
    return __builtin_fabsf(fValue);
}

/// The upper limit wins if the limits cross; a NaN becomes the lower one.
template <class T>
constexpr T BUClamp(T value, T low, T high)
{
    return BUMin(BUMax(value, low), high);
}

constexpr float BUClampF(float fValue, float fLow, float fHigh)
{
    return BUClamp(fValue, fLow, fHigh);
}

constexpr float BUSaturate(float fValue)
{
    return BUClamp(fValue, 0.0f, 1.0f);
}
constexpr float BUSqr(float fValue)
{
    return fValue * fValue;
}

/// -1 for a negative number, else 1.
constexpr float BUSign(float fValue)
{
    return fValue < 0.0f ? -1.0f : 1.0f;
}

constexpr float BUDegToRad(float fDegrees)
{
    return fDegrees * (kfPi / 180.0f);
}
constexpr float BURadToDeg(float fRadians)
{
    return fRadians * (180.0f / kfPi);
}

/// Truncates towards zero. A value beyond the type's range gives the nearest limit, a NaN gives 0.
template <class Int = s32>
constexpr Int BUFloatToInt(double fValue)
{
    using Limits = std::numeric_limits<Int>;
    if (fValue >= static_cast<double>(Limits::max()))
        return Limits::max();
    if (fValue > static_cast<double>(Limits::min()))
        return static_cast<Int>(fValue);
    return fValue < 0.0 ? Limits::min() : Int{0};
}

/// From a at 0 to b at 1, for numbers, vectors and colours.
template <class T>
constexpr T Lerp(const T& a, const T& b, float fT)
{
    return a + (b - a) * fT;
}

/// Interpolates whole numbers and truncates the result. The factor comes first.
constexpr u32 BULerp(float fT, u32 uiA, u32 uiB)
{
    return BUFloatToInt<u32>((1.0f - fT) * static_cast<float>(uiA) + fT * static_cast<float>(uiB));
}

/// Where a value lies between two others, which must differ.
constexpr float BUInvLerp(float fValue, float fA, float fB)
{
    return (fValue - fA) / (fB - fA);
}

constexpr u32 GetBits(float fValue)
{
    return std::bit_cast<u32>(fValue);
}

/// True for +0 and -0 only.
constexpr bool IsZero(float fValue)
{
    return fValue == 0.0f;
}

constexpr bool IsFinite(float fValue)
{
    return __builtin_isfinite(fValue);
}

/// Exactly +0 for either zero.
inline float BUFastSqrtf(float fValue)
{
    // The root of -0 is -0; adding +0 makes it +0 and leaves every other result as it is.
    return __builtin_sqrtf(fValue) + 0.0f;
}

struct BUSinCos {
    float fSin;
    float fCos;

    /// Works in double precision, so that both are correctly rounded.
    explicit BUSinCos(double fAngle)
        : fSin(static_cast<float>(__builtin_sin(fAngle))),
          fCos(static_cast<float>(__builtin_cos(fAngle)))
    {
    }
};

/// Drops the fraction. Every magnitude below 1 gives +0.
inline float BUTruncateFtoF(float fValue)
{
    return BUAbs(fValue) < 1.0f ? 0.0f : __builtin_truncf(fValue);
}

/// A colour component as a byte: 256 equal steps from 0 to 1, clamped at both ends.
constexpr u8 BUColorFtoI(float fComponent)
{
    constexpr float kfFullIntensity = 0.99999f;
    constexpr u32 kuiTopMantissaByteShift = 15;

    if (fComponent >= kfFullIntensity)
        return 255;
    // Between 1 and 2 the mantissa is the fraction in fixed point.
    return static_cast<u8>(GetBits(1.0f + BUMax(fComponent, 0.0f)) >> kuiTopMantissaByteShift);
}

/// 255 times a value clamped to [0, 1], truncated, so that only 1 itself gives 255. A NaN gives 0.
constexpr u8 BUUnitToByte(float fValue)
{
    return BUFloatToInt<u8>(255.0f * BUSaturate(fValue));
}

/// True for 0 too.
template <class T>
constexpr bool BUIsPow2(T value)
{
    return (value & (value - 1)) == 0;
}

constexpr u32 BUPopCount(u32 uiValue)
{
    return std::popcount(uiValue);
}
constexpr u32 BUCountLeadingZeros(u32 uiValue)
{
    return std::countl_zero(uiValue);
}

/// The index of the highest set bit; 0 for 0.
constexpr u32 BUBitScanReverse(u32 uiValue)
{
    return 31 - BUCountLeadingZeros(uiValue | 1);
}

/// A hint that the cache line will be needed soon. Any address is allowed.
inline void BUPrefetch(const void* pAddress)
{
    __builtin_prefetch(pAddress);
}

/// Builds that run from a hard disk wait here. This one runs from the disc itself.
inline void BUSimulateDVDSeekTime() {}

constexpr bool BUPlatformUseGammaCorrection()
{
    return false;
}
