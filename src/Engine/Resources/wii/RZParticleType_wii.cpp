/*
 * Works out the slope of each curve between neighbouring keys, so that evaluating a curve later
 * needs no division.
 */
#include "Engine/Resources/wii/RZParticleType_wii.h"

void RZParticleTypeImp::UpdatePrecalc()
{
    const GOParticleType& type = mParticleTypeData;
    // Clears the flag of an earlier call and gives skipped segments a slope of 0.
    mPrecalc = {};
    for (u32 i = 0; i < kParticleKeyCount; ++i) {
        const BUVector4& vColor = mPrecalc.vColor[i] = type.mColors[i];
        mPrecalc.vScale[i] = type.mSize[i];
        mPrecalc.fRotation[i] = type.mfAngle[i];
        if (vColor.x > 1.0f || vColor.y > 1.0f || vColor.z > 1.0f)
            mPrecalc.uiFlags = GRParticlePrecalc::kFlag_Overbright;
    }

    float fPrevious = 0.0f;
    for (u32 i = 0; i < kParticleKeyCount - 1; ++i) {
        const float fTime = mPrecalc.fTimes[i] = type.mfTimes[i];
        // Key times 0.25 and 0.75 give durations 0.25 and 0.5.
        const float fDuration = fTime - std::exchange(fPrevious, fTime);
        // An empty segment would divide by zero.
        if (fTime == 0.0f || fDuration == 0.0f)
            continue;
        mPrecalc.vColorSlope[i] = (type.mColors[i + 1] - type.mColors[i]) * (1.0f / fDuration);
        mPrecalc.vScaleSlope[i] = (type.mSize[i + 1] - type.mSize[i]) * (1.0f / fDuration);
        mPrecalc.fRotationSlope[i] = (type.mfAngle[i + 1] - type.mfAngle[i]) / fDuration;
    }
}
