#pragma once

#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/Animation/TreeStruct/ANFade.h"

/// Plays a keyframed animation whose pose is a layer that the tree adds over the pose below it,
/// weighed by a factor that the logic can fade, and that can end the animation as it reaches 0.
/// From a pool; made by the cue; main thread.
class ANAnimationKFAdd final : public ANAnimationKF {
public:
    BU_POOLED(ANAnimationKFAdd, 16, 32, 32, kMemoryHeap_Main);

    ANAnimationKFAdd() : ANAnimationKF(kAnimation_AnimationKFAdd) {}

    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override;
    [[nodiscard]] float GetDuration() const override;
    float WillFinish(float fDeltaT, bool& bWillFinish) const override;
    void SetAddFade(const AnimFade& fade, ANAnimCue& cue) override;

    /// Moves the fade on by that many seconds. True if the animation must stop.
    bool UdateFade(ANAnimationHandler& handler, ANAnimBuffer& buffer, float fDeltaT);

    BlenderFadeFlags_e muiAnimAddFlags = kBlenderFade_None; ///< From the last fade request.
    ANFade mFadeInfo;

private:
    [[nodiscard]] bool IsFadingToStop() const;
};
