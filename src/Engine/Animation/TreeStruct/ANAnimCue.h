#pragma once

#include "API/APIAnimationTypes.h"
#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Animation/TreeStruct/ANNode.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"

class ANAnimSlot;
class ANAnimStatic;
class RZAnimationCue;
class RZResource;
struct AnimPlayInfo;
struct BUSphere;

/// The bits of ANAnimCue::muiAnimCueFlags.
enum ANAnimCueFlags_e : u32 {
    kANCue_EndAllowed = 0x1, ///< End notifications may be sent.
    kANCue_SyncSource = 0x2, ///< Other cues follow it.
    kANCue_SyncFollower = 0x4,
};
API_FLAG_OPERATORS(ANAnimCueFlags_e)

/// What a cue hands over when a transition into it ends.
struct ANTransitionInfo {
    RZAnimationCue* pAnimCueRes = nullptr;
    ANAnimSlot* pAnim = nullptr;
    ANAnimCue* pSyncSource = nullptr;
};

/// A leaf of a tree: plays one slot at a time, runs its time through the frame (loops, holds,
/// ends, chains the cue the logic names, ends transitions) and tells the object's logic.
/// Owned by its tree; main thread only.
class ANAnimCue final : public ANNode {
public:
    BU_POOLED(ANAnimCue, 16, 512, 256, kMemoryHeap_Main);

    /// The version of the end message that the logic expects; all ones until it says.
    static inline u32 msuiAnimCueMsgEndVersion = 0xFFFFFFFF;

    ANAnimCue() : ANNode(kANNodeType_AnimCue) {}
    ~ANAnimCue();

    // Playing. Each is true when something plays.

    bool Play(ANAnimationHandler& handler, ANTree& tree, AnimCueParams* pParams, u32 uiParamsCount,
              bool bCanMixAdditive);
    /// Plays a checked request: through its transition when it names one that can play, else
    /// at once. A request that plays nothing gives its resources back.
    bool PlayChecked(ANAnimationHandler& handler, AnimPlayInfo& info);
    bool PlayValidated(ANAnimationHandler& handler, AnimPlayInfo& info);
    bool PlayNewAnim(ANAnimationHandler& handler, AnimPlayInfo& info);
    bool PlayTransition(ANAnimationHandler& handler, AnimPlayInfo& info);
    bool PlayCutScene(ANAnimationHandler& handler, AnimCuePlayParams& params);
    void PlayStaticAnim(ANAnimationHandler& handler, ANAnimStatic* pSlot);
    void PlayProceduralTransition(ANAnimationHandler& handler, ANAnimSlot* pSlot);
    bool PlayAnimProc_HACK(ANAnimationHandler& handler, ANTree& tree, AnimCueParams* pParams,
                           u32 uiParamsCount);
    bool AnimProcUpdateTarget(ANAnimationHandler& handler, ANTree& tree, AnimCueParams* pParams,
                              u32 uiParamsCount);
    void Pause(bool bPause);
    void SetTime(float fTime);

    /// Stops the slot, which the manager deletes now or after the update. With `bStopSync` the
    /// cues that follow this one are let go.
    void Stop(ANAnimationHandler& handler, bool bStopSync);

    // Per frame.

    bool IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, bool bParentActive,
                  bool bFlag);
    void Update(ANAnimationHandler& handler, ANTreeUpdate& update, ANUpdateNode& node,
                ANUpdateStates_e eParentState, bool bReset);
    bool UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere);
    [[nodiscard]] bool IsLeftBranchNeeded() const;
    /// The cue's present pose, outside the frame.
    void SimulateUpdate(ANAnimationHandler& handler, ANAnimBuffer* pOut);

    // Queries.

    bool GetParams(AnimCueParams& out) const;
    [[nodiscard]] RZResource* GetPlayingAnimRes() const;
    [[nodiscard]] ResourceHandle GetPlayingAnim() const;
    [[nodiscard]] RZAnimationCue* GetResource() const;
    [[nodiscard]] ResourceHandle GetPlayingCue() const;
    [[nodiscard]] float InTransitionGetTime() const;
    [[nodiscard]] AnimTreeHandle TreeGetHandle() const;
    [[nodiscard]] float GetDuration() const;
    [[nodiscard]] bool IsCueFlagSet(u32 uiBits) const;
    [[nodiscard]] ANAnimSlot* GetCurrentAnim() const { return mpCurrentAnim; }
    ANAnimBuffer* GetUpdateBuffer(ANAnimationHandler& handler);
    void CopyCurrentBuffer(ANAnimationHandler& handler, ANAnimBuffer* pDst);
    void CopyCurrentBuffer_HACK(ANAnimationHandler& handler, ANAnimBuffer* pDst);

    // Transitions and synchronisation.

    void DetachTransitionInfo(ANAnimationHandler& handler, ANTransitionInfo& out,
                              bool bFromInitTrans);
    void AttachTransitionInfo(ANAnimationHandler& handler, const ANTransitionInfo& info);
    void AddSyncSource(ANAnimationHandler& handler, ANAnimCue* pSource);
    void RemoveSyncSource(ANAnimationHandler& handler);
    void RegisterSyncAnimCue(ANAnimationHandler& handler, ANAnimCue* pFollower);
    void UnregisterSyncAnimCue(ANAnimationHandler& handler, ANAnimCue* pFollower);
    ANAnimCue* UnregisterSyncAnimCueFromSource();
    bool UpdateSync(ANAnimationHandler& handler, ANAnimBuffer& dst);

    ANAnimSlot* mpCurrentAnim = nullptr;
    RZAnimationCue* mpAnimCueRes = nullptr; ///< Holds a usage.
    ANBufferAnimCue mBuffer;
    ANAnimCueFlags_e muiAnimCueFlags = kANCue_EndAllowed;
    ANAnimCue* mpSyncNext = nullptr;
    ANAnimCue* mpSyncSource = nullptr;

private:
    [[nodiscard]] bool IsPlaying() const;
    // The tree is the one that holds this cue; none for a pose taken outside the frame, whose
    // messages then name no tree and whose end cannot chain a next cue.
    bool UpdateNotifyEnd(ANAnimationHandler& handler, ANTree* pTree);
    void UpdateLoop(ANAnimationHandler& handler);
    bool UpdateStopTransition(ANAnimationHandler& handler, const ANTree* pTree);
    void AddCopyNode(ANAnimationHandler& handler, ANBlender* pRoot, ANUpdateNode& node,
                     ANAnimBuffer* pTarget);
    void SendSkippedEvents(ANAnimationHandler& handler);
};
