#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Animation/AnimType/ANProcedural.h"

class ANAnimCue;
class RZAnimationCue;
class RZHAnim;
struct AnimPlayInfo;

/// The start pose of a transition in which the logic says where the object and some of its
/// bones stand in the world; every other bone keeps its world place. At its first update it
/// moves the object there, then it shows that one pose. Owned by the transition's outgoing cue;
/// main thread only.
class ANProceduralTransitionBone final : public ANProcedural {
public:
    ANProceduralTransitionBone() : ANProcedural(kAnimation_ProcTransitionBone) {}

    /// Builds the pose from the cue's present one and fills `info` with how the cue's animation
    /// is to play. False when the record is refused; the caller then deletes this.
    bool InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue, AnimCueParams& params,
                        AnimPlayInfo& info);
    /// Always true.
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    BUMatrix mWorldMatObj = BUMatrix::Identity(); ///< Where the object goes.
    bool mbSetPosFirstUpdateFrame = false;
    bool mbSafeSetPos = true; ///< Moved so that its key primitive goes through no wall.
};

/// The start pose of a transition into whichever animation of a cue begins nearest the present
/// pose: the object is set on the ground below a reference bone, and the pose kept in the world.
/// Owned by the transition's outgoing cue; main thread only.
class ANProceduralTransitionAuto final : public ANProcedural {
public:
    ANProceduralTransitionAuto() : ANProcedural(kAnimation_ProcTransitionAuto) {}

    bool InitTransition(ANAnimationHandler& handler, ANAnimCue* pCue, AnimCueParams& params,
                        AnimPlayInfo& info);
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    BUMatrix mWorldMatObj = BUMatrix::Identity();
    bool mbSetPosFirstUpdateFrame = false;
};

/// One candidate's matrices for one bone at its first frame.
struct ANAnimMat {
    BUMatrix matLS; ///< Relative to the parent.
    BUMatrix matOS; ///< In the object's space.
    BUMatrix matWS; ///< In the world, with the object where the transition puts it.
};

/// One bone's matrices in the present pose and in every candidate's first frame.
struct ANOutAnimBoneInfo {
    static constexpr u32 kMaxAnims = 16;

    BUMatrix boneMatLS;
    BUMatrix boneMatWS;
    ANAnimMat pAnimMat[kMaxAnims];
};

/// A candidate animation of the cue, with its first frame.
struct ANPossibleAnimInfo {
    RZHAnim* pAnimRes = nullptr; ///< Holds a usage.
    ANAnimBuffer* pAnimKFBuf = nullptr;
};

/// Compares the present pose with the first frame of each keyframe animation of a cue. Lives
/// within one call; its buffers come from the calling thread's work buffer, or from the heap
/// when that has no room.
struct ANAnimPossibilitiesInfo {
    static constexpr u32 kMaxBones = 256;

    /// False when the cue offers no animation. Every keyframe animation among the first 16 is
    /// kept, with a pose buffer.
    bool Init(ANAnimationHandler& handler, const RZAnimationCue* pCue);
    /// Each candidate's first frame into its buffer.
    void FillWorkBuffers(ANAnimationHandler& handler);
    /// The matrices of every bone: those of `pose` with the object as it stands, and those of
    /// the candidates with the object at `objMat`.
    void ComputeMatrix(ANAnimationHandler& handler, ANAnimBuffer* pPose, const BUMatrix& objMat);
    /// The candidate nearest the pose, the first of equals; null without candidates.
    [[nodiscard]] RZHAnim* FindClosestAnim(ANAnimationHandler& handler) const;
    /// Gives back the candidates and their buffers, the last first.
    void Terminate();

    ANOutAnimBoneInfo* mpOutAnimBoneInfo = nullptr; ///< kMaxBones entries, the caller's.
    u32 muiBonesCount = 0;
    ANPossibleAnimInfo mpAnimsInfo[ANOutAnimBoneInfo::kMaxAnims] = {};
    u32 muiAnimsKFCount = 0;
};
