#pragma once

#include "Platform/Types.h"

#include <vector>

/// A stereo reverb of parallel damped comb filters followed by series all-pass filters, fed
/// the mono sum of its input; it gives only the wet sound. The room reverb has eight combs and
/// four all-passes, the standard one four and two. Mixing thread only.
///
/// Comb:     y[n] = x[n] + g · lp[n],  lp[n] = (1 − d) · y[n − D] + d · lp[n − 1],
///           with g = 10^(−3 D / (T60 · rate)), so that the tail falls 60 dB in T60 seconds.
/// All-pass: y[n] = b[n − D] − x[n],  b[n] = x[n] + 0.5 · b[n − D].
class SKReverb {
public:
    SKReverb(bool bRoom, float fDecaySeconds, float fDamping);

    /// Replaces the block (frames × 2 interleaved) by its reverberation. A reverb that has heard
    /// nothing but silence since it was made passes a silent block by, unless `bPlain`: its lines
    /// hold zeros alone, so each frame would give zero and leave zeros, and only their places move.
    void Process(float* pStereo, u32 uiFrames, bool bPlain = false);

private:
    struct Line {
        std::vector<float> buffer;
        u32 uiAt = 0;
        float fFeedback = 0.0f;
        float fLow = 0.0f;
    };

    /// Adds four combs' outputs to `pSum`, in their order, frame by frame.
    void AddCombs(Line* pCombs, const float* pIn, float* pSum, u32 uiFrames);
    static void AllPass(Line& line, float* pSignal, u32 uiFrames);

    std::vector<Line> mCombs[2];
    std::vector<Line> mAllPasses[2];
    std::vector<float> mIn;  ///< The block's mono input.
    std::vector<float> mSum; ///< One channel's output.
    float mfDamping;
    float mfGain;
    bool mbQuiet = true; ///< Every line and filter still holds zeros alone (+0).
};
