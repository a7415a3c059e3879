#pragma once

#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"

class RZHAnim;

/// One directional animation of an auto-additive controller.
struct ANProcAAInfo {
    RZHAnim* pAnimRes = nullptr; ///< Holds a usage and its second-stage data; null for none.
    float fAddFactor = 0.0f;     ///< The factor it was last applied with.
    float fCurrentTime = 0.0f;   ///< Seconds: its duration, or the inertia's running time.
};

/// Makes an object look toward a target with additive animations: one for each side (slots 0 and
/// 1), one up and one down (2 and 3), each taken at its last frame and weighed by the angle to the
/// target over the angle it stands for. Plays in the tree or before physics. Owned by its cue;
/// main thread only.
class ANProceduralAutoAdd : public ANProcedural {
public:
    static constexpr u32 kSlots = 4;
    static constexpr u32 kNoSlot = 0xFFFFFFFF;

    explicit ANProceduralAutoAdd(AnimationType_e eType = kAnimation_AutoAdd) : ANProcedural(eType)
    {
    }
    ~ANProceduralAutoAdd() override;

    /// For the factory: refuses a reference bone that the object lacks.
    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    /// Takes the record, in its 140-byte layout or the earlier 136-byte one, which has no flags.
    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    /// A new target from an auto-additive record; false, keeping the old, for any other record
    /// or a target that does not check.
    bool UpdateTarget(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;
    void Free() override;

    /// False, holding nothing in the slot, unless the handle names a loaded additive keyframe
    /// animation.
    bool AddAnim(ANAnimationHandler& handler, u32 uiSlot, ResourceHandle hAnim);
    /// The bone that looks, with the record's offset, in world space.
    void ComputeTargettingMatrix(ANAnimationHandler& handler, BUMatrix& out) const;
    /// Each is true when it applied an animation to the buffer.
    bool UpdateAnimWithAngle(ANAnimationHandler& handler, ANAnimBuffer* pBuffer, u32 uiSlot,
                             float fAngle);
    bool UpdateAnimWithFactor(ANAnimationHandler& handler, ANAnimBuffer* pBuffer, u32 uiSlot,
                              float fFactor);
    bool UpdatePaused(ANAnimationHandler& handler, ANAnimBuffer* pBuffer);

    AnimCueProcAutoAdd mAAParams;
    ANProcAAInfo mpAAInfo[kSlots];
    ANProcTargetSaved mTarget;
    u32 muiRightLeft = kNoSlot; ///< Applied in the last update.
    u32 muiUpDown = kNoSlot;
};
