#pragma once

#include "API/APIAnimationTypes.h"

class ANAnimationHandler;
class GO3dObjBC;
class RZAnimTree;
class RZAnimationCue;
class RZCutScene;
class RZHAnim;
class RZResource;
struct AnimPlayInfo;

/// The checks that every play request and every tuning call pass. Non-finite values fall back
/// to neutral ones rather than fail. Main thread only.
struct ANValidation {
    /// With a usage taken, or null if the handle names nothing loaded.
    static RZResource* ValidateResourceLoaded(ResourceHandle hResource);
    static RZCutScene* ValidateCutsceneResource(ResourceHandle hResource);
    /// A loaded keyframe animation, tree or procedural resource, with a usage, and its duration
    /// and additivity; null for anything else.
    static RZResource* ValidateResourceType(ANAnimationHandler& handler, ResourceHandle hResource,
                                            bool bFromCutscene, float& fDuration, bool& bAdditive);
    static bool ValidateAnimKFResource(ANAnimationHandler& handler, RZHAnim* pAnim,
                                       bool bFromCutscene, float& fDuration, bool& bAdditive);
    static bool ValidateAnimTreeResource(ANAnimationHandler& handler, RZAnimTree* pTree,
                                         float& fDuration, bool& bAdditive);
    static bool ValidateAnimCueResource(ANAnimationHandler& handler, RZAnimationCue* pCue,
                                        AnimPlayInfo& request);
    static bool ValidateBone(const ANAnimationHandler& handler, BoneID uiBone);
    static bool ValidateBone(const GO3dObjBC& obj, BoneID uiBone);

    /// The fallback for a value that is not finite, else the value within [0, 1].
    static float ValidateAdditiveFactor(float fValue, float fFallback);
    /// The fallback for a value that is not finite, else the value if above 0, else 0.
    static float ValidateSpeed(float fValue, float fFallback);
    /// The fallback for a value that is not finite, else the value within [0, fDuration].
    static float ValidateTime(float fDuration, float fValue, float fFallback);
    /// Looping wins over holding the last frame.
    static AnimCueFlags_e ValidateAnimFlags(u32 uiFlags);
};

/// The keyframe code's check that an animation has data for the handler's object; it binds it
/// from the handler's StaticsInit. Until then no keyframe animation validates.
using ANKeyframeDataCheckFn = bool (*)(ANAnimationHandler& handler, RZHAnim& anim,
                                       bool bFromCutscene);
inline ANKeyframeDataCheckFn gpfnKeyframeDataCheck = nullptr;
