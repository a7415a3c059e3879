#pragma once

#include "Platform/Sound/AKTypes.h"

#include <cmath>
#include <numbers>
#include <span>

/// The ten fade shapes, each a map of [0, 1] onto [0, 1] with f(0) = 0 and f(1) = 1:
///   Log3 1 − (1 − t)³, Sine sin(πt/2), Log1 1 − (1 − t)^1.41, InvSCurve acos(1 − 2t)/π,
///   Linear t, SCurve (1 − cos πt)/2, Exp1 t^1.41, SineRecip 1 − cos(πt/2), Exp3 t³,
///   Constant 0 until t reaches 1.
[[nodiscard]] inline float SKShape(AkCurveInterpolation eShape, float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (eShape) {
    case AkCurveInterpolation_Log3: return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    case AkCurveInterpolation_Sine: return std::sin(kPi * t * 0.5f);
    case AkCurveInterpolation_Log1: return 1.0f - std::pow(1.0f - t, 1.41f);
    case AkCurveInterpolation_InvSCurve: return std::acos(1.0f - 2.0f * t) / kPi;
    case AkCurveInterpolation_Linear: return t;
    case AkCurveInterpolation_SCurve: return (1.0f - std::cos(kPi * t)) * 0.5f;
    case AkCurveInterpolation_Exp1: return std::pow(t, 1.41f);
    case AkCurveInterpolation_SineRecip: return 1.0f - std::cos(kPi * t * 0.5f);
    case AkCurveInterpolation_Exp3: return t * t * t;
    case AkCurveInterpolation_Constant: return 0.0f;
    }
    return t;
}

/// One point of a curve; `eShape` is the shape of the segment to the next point.
struct SKCurvePoint {
    float fX = 0.0f;
    float fY = 0.0f;
    AkCurveInterpolation eShape = AkCurveInterpolation_Linear;
};

/// A curve's value at x: flat beyond its ends, shaped between its points (x ascending).
[[nodiscard]] inline float SKEvaluate(std::span<const SKCurvePoint> points, float fX)
{
    if (points.empty())
        return 0.0f;
    if (fX <= points.front().fX)
        return points.front().fY;
    for (size_t i = 1; i < points.size(); ++i) {
        const SKCurvePoint& a = points[i - 1];
        const SKCurvePoint& b = points[i];
        if (fX < b.fX) {
            const float t = (fX - a.fX) / (b.fX - a.fX);
            return a.fY + (b.fY - a.fY) * SKShape(a.eShape, t);
        }
    }
    return points.back().fY;
}

[[nodiscard]] inline float SKDecibelsToGain(float fDecibels)
{
    return std::pow(10.0f, fDecibels / 20.0f);
}

[[nodiscard]] inline float SKCentsToRatio(float fCents)
{
    return std::exp2(fCents / 1200.0f);
}
