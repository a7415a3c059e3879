#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"

class ANTree;

/// Plays a whole tree resource as one animation: starts every leaf, reports one duration. The
/// cue evaluates the tree's root itself, so Update makes nothing. Main thread only.
class ANAnimationTree : public ANAnimSlot {
public:
    BU_POOLED(ANAnimationTree, 16, 64, 16, kMemoryHeap_Main);

    /// A slot of its own, with an empty tree in the manager's table.
    explicit ANAnimationTree(ANAnimationHandler& handler);

    void Play(ANAnimationHandler& handler, AnimPlayInfo& info) override;
    /// Stops every leaf, then Terminate.
    void Stop(ANAnimationHandler& handler) override;
    bool Update(ANAnimationHandler&, ANUpdateNode&) override { return false; }
    bool UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere) override;
    [[nodiscard]] float GetDuration() const override;

    /// Gives back the resource and ends the tree.
    void Terminate(ANAnimationHandler& handler);
    /// Every leaf's slot to that time.
    void SetTreeTime(float fTime);
    [[nodiscard]] ANTree* GetTree() const { return mpAnimTree; }

    ANTree* mpAnimTree = nullptr; ///< Owned.
    float mfTreeDuration = 0.0f;  ///< Seconds.

protected:
    /// For the derived kinds, which make their own tree.
    explicit ANAnimationTree(AnimationType_e eType) : ANAnimSlot(eType) {}

    void InitTree(ANAnimationHandler& handler);
    float StartAnim(ANAnimationHandler& handler, u32 uiLeaf, bool& bMainAnim);
};

/// Cross-fades from what a cue played to what it plays now, through the manager's built-in
/// transition tree: cue 0 the incoming side, cue 1 the outgoing. Main thread only.
class ANAnimationTrans : public ANAnimationTree {
public:
    BU_POOLED(ANAnimationTrans, 16, 64, 16, kMemoryHeap_Main);

    explicit ANAnimationTrans(ANAnimationHandler& handler,
                              AnimationType_e eType = kAnimation_AnimationTransition);

    /// Starts or restarts a transition from `fromCue`'s animation to the request's. Always true.
    bool PlayTransition(ANAnimationHandler& handler, AnimPlayInfo& request, ANAnimCue& fromCue,
                        ANAnimBuffer* pFromBuffer);
    /// The incoming side only: the procedural transitions bring their own outgoing side.
    bool PlayProceduralTransition(ANAnimationHandler& handler, AnimPlayInfo& request);
    void PrepareTree(ANAnimationHandler& handler, AnimPlayInfo& request);

    [[nodiscard]] ANAnimCue* GetIncomingCue() const;
    [[nodiscard]] ANAnimCue* GetOutgoingCue() const;

    Transitions_e muiTransition = kTransition_None;

private:
    void FreezeCurrentMix(ANAnimationHandler& handler, ANAnimCue& outgoing,
                          ANAnimBuffer* pTransBuffer);
    void ReRoot(ANAnimationHandler& handler, BoneID uiRefBone, ANAnimBuffer* pStatic);
};
