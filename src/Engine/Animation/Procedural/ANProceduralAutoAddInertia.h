#pragma once

#include "API/APIFlags.h"
#include "Engine/Animation/Procedural/ANProceduralAutoAdd.h"

/// The four directions of an inertia animation, relative to the object.
enum AANAutoAddAnimDir_e : u32 {
    kAANAutoAddAnimDir_At = 0,
    kAANAutoAddAnimDir_Back = 1,
    kAANAutoAddAnimDir_Right = 2,
    kAANAutoAddAnimDir_Left = 3,
    kAANAutoAddAnimDir_Count = 4, ///< None.
};

/// The bits of ANProceduralAutoAddInertia::muiAAStatus.
enum AANAutoAddStatus_e : u32 {
    kAANStatus_FadingIn = 0x20,
    kAANStatus_FadingOut = 0x40,
    kAANStatus_Impulse = 0x80,
};
API_FLAG_OPERATORS(AANAutoAddStatus_e)

/// Turns the object's starts, stops and turns into an impulse, and picks the two of its four
/// directional additive animations that match it, with a fade in and a fade out. Its updates are
/// the auto-additive ones over a record with no target, so that it shows no pose of its own.
/// Runs after physics. Owned by its cue; main thread only.
class ANProceduralAutoAddInertia final : public ANProceduralAutoAdd {
public:
    static constexpr float sfInitDuration = 0.1f; ///< Seconds of the fade in.
    static constexpr float sfEndDuration = 0.1f;  ///< Seconds of the fade out, at the end.
    static constexpr float sfSpeedIncrement = 0.1f;

    ANProceduralAutoAddInertia() : ANProceduralAutoAdd(kAnimation_AutoAddInertia) {}

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    /// Takes the four animations in order; at the first that is not additive play stops there,
    /// with no inertia state set up.
    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;

    /// One step of `fDeltaT` seconds; true while an impulse plays.
    bool ComputeInertia(ANAnimationHandler& handler, float fDeltaT);
    /// The length of the impulse that this step makes, written to `vImpulse`; 0 for none.
    float UpdateDisplacement(ANAnimationHandler& handler, float fDeltaT, BUVector3& vImpulse);
    [[nodiscard]] bool DirectionChanging(ANAnimationHandler& handler, const BUVector3& vDisp) const;
    /// True when the impulse starts to play.
    bool UpdateImpulse(ANAnimationHandler& handler, float fDeltaT, const BUVector3& vImpulse);
    bool ChooseAnimFromImpulse(ANAnimationHandler& handler, const BUVector3& vImpulse,
                               AANAutoAddAnimDir_e& eMain, AANAutoAddAnimDir_e& eSecondary,
                               float& fMainFactor, float& fSecondaryFactor) const;

    AnimAutoAddInertiaFlags_e muiAAFlags = kAnimAutoAddInertia_None;
    float mfFadeTime = 0.0f;
    float mfFadeDuration = 0.0f;
    float mfSpeed = 1.0f;
    BUVector3 mvPreviousDisp{0.0f};
    BUVector3 mvStopImpulse{0.0f};
    BUVector3 mvCurrentImpulse{0.0f};
    AANAutoAddStatus_e muiAAStatus{};
    u32 muiFramesInTheSameDirection = 0;
    AANAutoAddAnimDir_e muiMainAnim = kAANAutoAddAnimDir_Count;
    AANAutoAddAnimDir_e muiSecondaryAnim = kAANAutoAddAnimDir_Count;
};
