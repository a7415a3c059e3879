#pragma once

/// A blend value moving toward a target: linear, or along p²(3 − 2p), with p = time / duration.
/// Blenders fade their blend value with it, additive animations their factor. Main thread.
struct ANFade {
    float fFadeDuration = 0.0f; ///< Seconds; 0 while none runs.
    float fFadeTime = 0.0f;     ///< Seconds gone.
    float fFadeTarget = 1.0f;

    [[nodiscard]] bool IsFading() const { return fFadeDuration > 0.0f; }
    [[nodiscard]] float GetLinearFadeFactor(float fBase) const;
    [[nodiscard]] float GetCubicFadeFactor(float fBase) const;
    [[nodiscard]] static float ClampFactor(float fValue);
};
