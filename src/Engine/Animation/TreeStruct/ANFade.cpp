#include "Engine/Animation/TreeStruct/ANFade.h"

#include "BaseUtils/Math/BUMath.h"

namespace {

/// The fade's progress p, in [0, 1].
float Progress(const ANFade& fade)
{
    return fade.fFadeDuration > 0.0f ? BUClampF(fade.fFadeTime / fade.fFadeDuration, 0.0f, 1.0f)
                                     : 0.0f;
}

} // namespace

// Fades:  linear  v = base + p·(target − base);  smooth  v = base + p²(3 − 2p)·(target − base).

float ANFade::GetLinearFadeFactor(float fBase) const
{
    return fBase + Progress(*this) * (fFadeTarget - fBase);
}

float ANFade::GetCubicFadeFactor(float fBase) const
{
    const float p = Progress(*this);
    return fBase + p * p * (3.0f - 2.0f * p) * (fFadeTarget - fBase);
}

float ANFade::ClampFactor(float fValue)
{
    return BUClampF(fValue, 0.0f, 1.0f);
}
