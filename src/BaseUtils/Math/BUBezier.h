#pragma once

// Cubic Bezier segments, from p0 at fS = 0 to p3 at fS = 1. Beyond that the cubic goes on.

#include "BaseUtils/Math/BUVector3.h"

constexpr void BUBezierInterpolate(BUVector3& vResult, const BUVector3& p0, const BUVector3& p1,
                                   const BUVector3& p2, const BUVector3& p3, float fS)
{
    const float fT = 1.0f - fS;
    vResult = p0 * (fT * fT * fT) + p1 * (3.0f * fT * fT * fS) + p2 * (3.0f * fS * fS * fT) +
              p3 * (fS * fS * fS);
}

/// The tangent, not normalised.
constexpr void BUBezierInterpolateDerivate(BUVector3& vResult, const BUVector3& p0,
                                           const BUVector3& p1, const BUVector3& p2,
                                           const BUVector3& p3, float fS)
{
    const float fT = 1.0f - fS;
    vResult = p0 * (-3.0f * fT * fT) + p1 * (3.0f + (9.0f * fS * fS - 12.0f * fS)) +
              p2 * (6.0f * fS - 9.0f * fS * fS) + p3 * (3.0f * fS * fS);
}
