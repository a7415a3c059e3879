#include "Platform/Sound/SKReverb.h"

#include "Platform/Sound/AKTypes.h"

#include <cmath>

namespace {

// Delays in samples at 48 kHz; the right channel's are longer by a few samples, which makes
// the two tails differ.
constexpr u32 kCombDelays[] = {1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116};
constexpr u32 kAllPassDelays[] = {556, 441, 341, 225};
constexpr u32 kStereoSpread = 23;

} // namespace

SKReverb::SKReverb(bool bRoom, float fDecaySeconds, float fDamping)
    : mfDamping(fDamping), mfGain(bRoom ? 0.015f : 0.03f)
{
    const u32 uiCombs = bRoom ? 8 : 4;
    const u32 uiAllPasses = bRoom ? 4 : 2;
    const float fDecay = std::fmax(fDecaySeconds, 0.05f);
    for (u32 c = 0; c < 2; ++c) {
        const u32 uiSpread = c * kStereoSpread;
        for (u32 i = 0; i < uiCombs; ++i) {
            Line line;
            const u32 uiDelay = kCombDelays[i] + uiSpread;
            line.buffer.assign(uiDelay, 0.0f);
            line.fFeedback =
                std::pow(10.0f, -3.0f * static_cast<float>(uiDelay) / (fDecay * AK_SAMPLE_RATE));
            mCombs[c].push_back(std::move(line));
        }
        for (u32 i = 0; i < uiAllPasses; ++i) {
            Line line;
            line.buffer.assign(kAllPassDelays[i] + uiSpread, 0.0f);
            mAllPasses[c].push_back(std::move(line));
        }
    }
}

float SKReverb::Comb(Line& line, float fIn)
{
    const float fOut = line.buffer[line.uiAt];
    line.fLow = fOut * (1.0f - mfDamping) + line.fLow * mfDamping;
    line.buffer[line.uiAt] = fIn + line.fLow * line.fFeedback;
    if (++line.uiAt == line.buffer.size())
        line.uiAt = 0;
    return fOut;
}

float SKReverb::AllPass(Line& line, float fIn)
{
    const float fDelayed = line.buffer[line.uiAt];
    line.buffer[line.uiAt] = fIn + fDelayed * 0.5f;
    if (++line.uiAt == line.buffer.size())
        line.uiAt = 0;
    return fDelayed - fIn;
}

void SKReverb::Process(float* pStereo, u32 uiFrames)
{
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fIn = (pStereo[2 * f] + pStereo[2 * f + 1]) * mfGain;
        for (u32 c = 0; c < 2; ++c) {
            float fSum = 0.0f;
            for (Line& comb : mCombs[c])
                fSum += Comb(comb, fIn);
            for (Line& allPass : mAllPasses[c])
                fSum = AllPass(allPass, fSum);
            pStereo[2 * f + c] = fSum;
        }
    }
}
