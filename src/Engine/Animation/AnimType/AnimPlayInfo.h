#pragma once

#include "API/APIAnimationTypes.h"

class ANAnimCue;
class ANAnimationHandler;
class RZAnimationCue;
class RZResource;

/// A play request: the chosen animation, its times, speed, factor and flags, and the transition
/// that leads into it. Built by the cue and filled by validation; while mbReleaseRes is set it
/// owns a usage of each resource and gives them back as it ends.
struct AnimPlayInfo {
    explicit AnimPlayInfo(bool bFromLoop = false) : mbFromLoop(bFromLoop) {}
    AnimPlayInfo(const AnimPlayInfo&) = delete;
    AnimPlayInfo& operator=(const AnimPlayInfo&) = delete;
    ~AnimPlayInfo() { Free(); }

    /// Gives back what it owns, and forgets both resources.
    void Free();

    /// The procedural controllers' records.
    [[nodiscard]] static bool CheckAnimProc(const AnimCueParams* pParams);
    /// A record that some kind of play takes: the plain, procedural and synchronised ones.
    [[nodiscard]] static bool IsPlayRecord(const AnimCueParams* pParams);

    bool ValidateAnimCue(ANAnimationHandler& handler, ANAnimCue* pCue, AnimCueParams* pParams);
    bool ValidateAnimCueLoop(ANAnimationHandler& handler, ANAnimCue* pCue, AnimCueParams* pParams);
    bool ValidateCutscene(ANAnimationHandler& handler, ANAnimCue* pCue, AnimCueParams* pParams);

    /// Splits a transition request: `incoming` gets the animation, this keeps the transition.
    void SetupTransition(AnimPlayInfo& incoming);

    RZAnimationCue* mpResAnimCue = nullptr;
    RZResource* mpResAnim = nullptr;
    bool mbReleaseRes = true;
    float mfAdditiveFactor = 1.0f;
    float mfStartSpeed = 1.0f;
    float mfStartTime = 0.0f;    ///< Seconds.
    float mfAnimDuration = 0.0f; ///< Of the chosen animation.
    bool mbAnimAdditive = false;
    bool mbFromLoop;
    bool mbCanMixAdditive = true;
    AnimCueFlags_e muiAnimCueFlags{};
    u32 muiTransitionBlenderFlags = 0;
    Transitions_e muiTransition = kTransition_None;
    float mfTransitionDuration = 0.0f;
    bool mbTransitionUseCurrentState = false;
    u32 muiEndAnimCueCRC = 0xFFFFFFFF;
    u32 muiForcedIndex = 0xFFFFFFFF;
    u32 muiOldCRC = 0xFFFFFFFF;
    ANAnimCue* mpAnimCueSync = nullptr;
    BoneID muiRefBoneForInterpolation = kBoneIDNone;
};
