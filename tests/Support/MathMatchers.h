#pragma once

// EXPECT_THAT(vPosition, IsNear({0, 1, 0})); or, with a tolerance, IsNear(expectedMat, 0.01f).

#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUTransform.h"
#include "BaseUtils/Math/BUVector2.h"

#include <gmock/gmock.h>

#include <array>
#include <type_traits>

template <class T, class... Types>
concept AnyTypeOf = (std::is_same_v<T, Types> || ...);

/// A maths type that is nothing but floats.
template <class T>
concept MathValue =
    AnyTypeOf<T, BUVector2, BUVector3, BUVector4, BUQuaternion, BUMatrix3, BUMatrix,
              BUMatrixAligned, BUSphere, BUBox, BUAABB, BUPlane, BURect, CMTransforms>;

template <MathValue T>
auto ToFloats(const T& value)
{
    return std::bit_cast<std::array<float, sizeof(T) / sizeof(float)>>(value);
}

template <MathValue T>
std::ostream& operator<<(std::ostream& out, const T& value)
{
    return out << testing::PrintToString(ToFloats(value));
}

constexpr float kfDefaultTolerance = 1e-4f;

/// Whether every component is within the tolerance. A NaN never is.
template <MathValue T>
bool AreNear(const T& a, const std::type_identity_t<T>& b, float fTolerance = kfDefaultTolerance)
{
    const auto floatsA = ToFloats(a), floatsB = ToFloats(b);
    for (size_t i = 0; i < floatsA.size(); ++i) {
        if (!(BUAbs(floatsA[i] - floatsB[i]) <= fTolerance))
            return false;
    }
    return true;
}

MATCHER_P2(IsWithin, expected, fTolerance, "")
{
    return AreNear(expected, arg, fTolerance);
}

/// A braced list is taken for a BUVector3.
template <MathValue T = BUVector3>
auto IsNear(const T& expected, float fTolerance = kfDefaultTolerance)
{
    return IsWithin(expected, fTolerance);
}

/// A quaternion and its negative are the same rotation.
inline auto IsSameRotation(const BUQuaternion& qExpected, float fTolerance = kfDefaultTolerance)
{
    return testing::AnyOf(IsNear(qExpected, fTolerance), IsNear(-qExpected, fTolerance));
}

MATCHER(IsUnitVector, "")
{
    return BUAbs(arg.Length() - 1.0f) <= kfDefaultTolerance;
}
