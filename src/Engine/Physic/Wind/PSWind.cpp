/*
 * Turns wind settings into a force vector that wanders smoothly with time. SetParams derives the
 * mean force, its swing and two base angles; Update advances the clock, adds noise to each and
 * rebuilds the vector.
 */
#include "Engine/Physic/Wind/PSWind.h"

#include <cmath>

namespace {

/// Three sines whose frequencies share no period. The weights add up to 1, which bounds the sum.
struct Noise {
    float fRatios[3];

    [[nodiscard]] float At(float fPhase) const
    {
        return 0.3f * std::sin(fRatios[0] * fPhase) + 0.5f * std::sin(fRatios[1] * fPhase) +
               0.2f * std::sin(fRatios[2] * fPhase);
    }
};

constexpr Noise kForceNoise{{0.3145f, 0.133f, 0.6798f}};
constexpr Noise kElevationNoise{{0.851f, 0.264f, 0.125f}};
constexpr Noise kHeadingNoise{{0.132f, 0.876f, 0.465f}};

float WrapAngle(float fAngle)
{
    // fmod keeps the sign of its input: -0.5 stays -0.5, then becomes about 5.78.
    const float fWrapped = std::fmod(fAngle, kfTwoPi);
    return fWrapped < 0.0f ? fWrapped + kfTwoPi : fWrapped;
}

} // namespace

void PSWind::SetParams(const PSWindParams& params)
{
    mWindParams = params;
    if (IsZero(mWindParams.ForceMax))
        mWindParams.ForceMax = 1.0f;
    // The force stays zero until an unpaused Update; the clock is not reset, so the noise carries
    // on.
    mCurWindForceNDirection = kvZero;
    mfAverageForce = 0.5f * (mWindParams.ForceMax + mWindParams.ForceMin);
    // With bounds 2 and 6 the mean is 4 and the swing 2, so noise within ±1 stays between them.
    mfForceAmplitude = mfAverageForce - mWindParams.ForceMin;

    BUVector3& vBase = mWindParams.Orientation3D;
    vBase = IsZero(SqrLength(vBase)) ? kvAxisX : Normalized(vBase);
    if (IsZero(vBase.x) && IsZero(vBase.z)) {
        vBase = kvAxisX;
        mfPhi = mfTheta = 0.0f;
    } else {
        // Rounding can leave y just past 1, where acos gives NaN.
        mfPhi = std::acos(BUClamp(vBase.y, -1.0f, 1.0f));
        mfTheta = WrapAngle(std::atan2(vBase.z, vBase.x));
    }
}

void PSWind::Update(float fDeltaT)
{
    // Pausing keeps the last force and stops the clock, so the wind resumes without a jump in
    // phase.
    if (mbPaused)
        return;
    mfAccumulatedTime += fDeltaT;

    const float fForcePhase = mWindParams.ForceNoiseFreq * mfAccumulatedTime;
    const float fTurnPhase = mWindParams.OrientationNoiseFreq * mfAccumulatedTime;
    const float fPhi =
        mWindParams.OrientationElevationAmplitude * kElevationNoise.At(fTurnPhase) + mfPhi;
    const float fTheta =
        mWindParams.OrientationXZAmplitude * kHeadingNoise.At(fTurnPhase) + mfTheta;
    const BUSinCos phi(fPhi), theta(fTheta);

    mfCurWindForceXY = mfForceAmplitude * kForceNoise.At(fForcePhase) + mfAverageForce;
    mfCurWindDirectionXY = WrapAngle(fTheta);
    // Phi is measured from the Y axis, theta around it from X towards Z.
    mCurWindForceNDirection =
        BUVector3(phi.fSin * theta.fCos, phi.fCos, phi.fSin * theta.fSin) * mfCurWindForceXY;
}
