/*
 * Copies a particle type's adjustable values out to a description, and samples its size and alpha
 * curves into a table. The table is a snapshot: it has to be computed again after the keys or
 * their times change.
 */
#include "Engine/Resources/RZParticleTypeBC.h"

#include <algorithm>

namespace {

RZParticleSampleEntry SampleCurves(const GOParticleType& type, float fTime)
{
    const auto key = [&type](u32 i) {
        return RZParticleSampleEntry{type.mSize[i].Length(), type.mColors[i].w};
    };

    // The first key lies at time 0 and has no stored time. If the second lies at 0.25, a time of
    // 0.125 gives the halfway value. From the last stored time on, the last key holds.
    float fFrom = 0.0f;
    for (u32 i = 0; i < kParticleKeyCount - 1; ++i) {
        const float fTo = type.mfTimes[i];
        if (fTime < fTo) {
            // The divisor is above zero even where two keys share a time, because fFrom <= fTime <
            // fTo here.
            const float fAlong = (fTime - fFrom) / (fTo - fFrom);
            return {Lerp(key(i).fSize, key(i + 1).fSize, fAlong),
                    Lerp(key(i).fAlpha, key(i + 1).fAlpha, fAlong)};
        }
        fFrom = fTo;
    }
    return key(kParticleKeyCount - 1);
}

} // namespace

void RZParticleTypeBC::GetDesc(ParticleTypeDesc* pDesc) const
{
    const GOParticleType& type = mParticleTypeData;
    pDesc->uiFlags = ParticleTypeFlags_e(type.muiFlags);
    pDesc->fMinLifeTime = type.mfMinLifetime;
    pDesc->fMaxLifeTime = type.mfMaxLifetime;
    pDesc->fMinScale = type.mfMinScale;
    pDesc->fMaxScale = type.mfMaxScale;
    pDesc->fAnimFPS = type.mfAnimFramePerSecond;
    pDesc->fAnimCycleCount = type.mfAnimCycleCount;
    std::ranges::copy(type.mfTimes, pDesc->pTimes);
    std::ranges::copy(type.mSize, pDesc->size);
    std::ranges::copy(type.mColors, pDesc->color);
    std::ranges::copy(type.mfAngle, pDesc->fAngle);
}

void RZParticleTypeBC::ComputeParticleCurveSample()
{
    if (mpParticleCurveSample.IsEmpty())
        mpParticleCurveSample.Allocate(kCurveSampleCount);
    for (u32 i = 0; i < kCurveSampleCount; ++i) {
        // The samples run from 0 to 31/32, so the very end of the life has no entry.
        const float fTime = static_cast<float>(i) / kCurveSampleCount;
        mpParticleCurveSample[i] = SampleCurves(mParticleTypeData, fTime);
    }
}
