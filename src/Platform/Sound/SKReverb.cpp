#include "Platform/Sound/SKReverb.h"

#include "Platform/Assert.h"
#include "Platform/Sound/AKTypes.h"

#include <algorithm>
#include <bit>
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
    // The combs run four to a pass (AddCombs), so a bank holds a whole number of fours.
    BUAssert(uiCombs % 4 == 0 && uiCombs <= std::size(kCombDelays));
    BUAssert(uiAllPasses <= std::size(kAllPassDelays));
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

// Each filter depends only on its own state and on the samples that reach it, so a block runs
// through one filter after another. Four combs share a pass, so that their chains of sums overlap,
// and each frame's outputs are added in the same order as one frame at a time would add them.
void SKReverb::AddCombs(Line* pCombs, const float* pIn, float* pSum, u32 uiFrames)
{
    const float fDamping = mfDamping;
    const float fKeep = 1.0f - fDamping;
    float* pBuffer[4];
    u32 uiAt[4], uiSize[4];
    float fLow[4], fFeedback[4];
    for (u32 i = 0; i < 4; ++i) {
        pBuffer[i] = pCombs[i].buffer.data();
        uiAt[i] = pCombs[i].uiAt;
        uiSize[i] = static_cast<u32>(pCombs[i].buffer.size());
        fLow[i] = pCombs[i].fLow;
        fFeedback[i] = pCombs[i].fFeedback;
    }
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fIn = pIn[f];
        float fSum = pSum[f];
#pragma GCC unroll 4
        for (u32 i = 0; i < 4; ++i) {
            const float fOut = pBuffer[i][uiAt[i]];
            fLow[i] = fOut * fKeep + fLow[i] * fDamping;
            pBuffer[i][uiAt[i]] = fIn + fLow[i] * fFeedback[i];
            if (++uiAt[i] == uiSize[i])
                uiAt[i] = 0;
            fSum += fOut;
        }
        pSum[f] = fSum;
    }
    for (u32 i = 0; i < 4; ++i) {
        pCombs[i].uiAt = uiAt[i];
        pCombs[i].fLow = fLow[i];
    }
}

void SKReverb::AllPass(Line& line, float* pSignal, u32 uiFrames)
{
    float* const pBuffer = line.buffer.data();
    const u32 uiSize = static_cast<u32>(line.buffer.size());
    u32 uiAt = line.uiAt;
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fIn = pSignal[f];
        const float fDelayed = pBuffer[uiAt];
        pBuffer[uiAt] = fIn + fDelayed * 0.5f;
        if (++uiAt == uiSize)
            uiAt = 0;
        pSignal[f] = fDelayed - fIn;
    }
    line.uiAt = uiAt;
}

void SKReverb::Process(float* pStereo, u32 uiFrames, bool bPlain)
{
    if (mbQuiet && !bPlain) {
        // Input of +0 alone (no other bits, not even a sign) reaches every line as +0, and every
        // sum of the lines is then +0: the block stays as it is, the lines as they are.
        u32 uiBits = 0;
        for (u32 i = 0; i < 2 * uiFrames; ++i)
            uiBits |= std::bit_cast<u32>(pStereo[i]);
        if (uiBits == 0) {
            for (auto* pLines : {&mCombs[0], &mCombs[1], &mAllPasses[0], &mAllPasses[1]}) {
                for (Line& line : *pLines)
                    line.uiAt = static_cast<u32>((line.uiAt + uiFrames) % line.buffer.size());
            }
            return;
        }
    }
    mbQuiet = false;
    mIn.resize(uiFrames);
    mSum.resize(uiFrames);
    for (u32 f = 0; f < uiFrames; ++f)
        mIn[f] = (pStereo[2 * f] + pStereo[2 * f + 1]) * mfGain;
    for (u32 c = 0; c < 2; ++c) {
        std::fill(mSum.begin(), mSum.end(), 0.0f);
        BUAssert(mCombs[c].size() % 4 == 0);
        for (size_t i = 0; i < mCombs[c].size(); i += 4)
            AddCombs(&mCombs[c][i], mIn.data(), mSum.data(), uiFrames);
        for (Line& allPass : mAllPasses[c])
            AllPass(allPass, mSum.data(), uiFrames);
        for (u32 f = 0; f < uiFrames; ++f)
            pStereo[2 * f + c] = mSum[f];
    }
}
