#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"

class ANAnimCue;
class ANTree;
class RZCurve;
struct AnimPlayInfo;

/// Starts a cue from a pose made for the occasion rather than from what it played: the pose goes
/// into the outgoing side of a transition slot, the requested animation into its incoming side,
/// and the slot cross-fades from one to the other. Main thread only, from the cue's play path.
struct ANProceduralTransition {
    /// The new transition slot, owned by the caller's cue once it takes it; null, with nothing
    /// kept, when the record is refused.
    [[nodiscard]] static ANAnimSlot* CreateTransition(ANAnimationHandler& handler, ANTree& tree,
                                                      ANAnimCue& cue, AnimCueParams* pParams);

    /// The present pose, frozen, minus the bones that the record leaves out, which follow the
    /// new animation at once. Fills `info` with how that animation plays. Null when refused.
    [[nodiscard]] static ANAnimSlot* InitTransition(ANAnimationHandler& handler,
                                                    AnimCueParams& params, AnimPlayInfo& info);
};

/// A transition whose outgoing side is an additive offset: present pose minus the target
/// animation's first frame. Added on the incoming animation it gives back the present pose at
/// the start, and its weight follows the transition's fade. Main thread only.
class ANProceduralTransitionAdd final : public ANAnimationTrans {
public:
    BU_POOLED(ANProceduralTransitionAdd, 16, 32, 16, kMemoryHeap_Main);

    /// Holds the record's blend curve, if it names one.
    ANProceduralTransitionAdd(ANAnimationHandler& handler, const AnimCueParams& params);
    ~ANProceduralTransitionAdd() override;

    /// The offset pose, or null when refused. The cue is the one being played into.
    [[nodiscard]] static ANAnimSlot* InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue,
                                                    AnimCueParams& params, AnimPlayInfo& info);

    /// Sets the offset's weight from the root blender's fade; the cue evaluates the tree.
    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override;

    RZCurve* mpBlendCurve = nullptr; ///< Holds a usage.
};
