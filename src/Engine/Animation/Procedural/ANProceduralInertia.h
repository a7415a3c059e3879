#pragma once

#include "API/APISoftBodyTypes.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANConstraint.h"

#include <vector>

/// What one bone of an inertia chain keeps from its start.
struct ANInertiaConstraint {
    ANConstraint mAnimConstraints;
    BUMatrix mSpherePositionInLocalSpace;  ///< The bone in the object at the start.
    float mfSphereConstraintRadius = 0.0f; ///< 0 or less: the particle goes where it will.
};

/// One chain: its bones from the chain's root outward, and the spring particles that mirror them.
struct ANInertiaObjects {
    std::vector<BoneID> mpBonesID;
    std::vector<ANInertiaConstraint> mpInertiaConstraints;
    SoftBodyHandle mhSoftBody = kSoftBodyHandleInvalid;
};

/// Makes chains of bones lag and swing. Each chain is mirrored by a rope of spring particles, one
/// a bone, that springs pull toward the animated bones and spheres keep near them; the physics
/// steps the particles and each bone then turns toward the particle of its child. Always after
/// the physics step. Owns its spring systems; main thread only.
class ANProceduralInertia final : public ANProcedural {
public:
    /// A chain's rest lengths fit a table of 128 links, two a bone.
    static constexpr u32 kMaxLinks = 128;
    static constexpr u32 kMaxChainBones = (kMaxLinks + 3) / 2;
    /// The spring that pulls a particle toward its bone: F = (½·K·|e|² − B·|v|)·m.
    static constexpr float sfConstantK = 80.0f;
    static constexpr float sfConstantB = 0.5f;

    ANProceduralInertia() : ANProcedural(kAnimation_Inertia) {}
    ~ANProceduralInertia() override;

    /// Refuses chains that are empty, longer than kMaxChainBones, or name a bone the figure
    /// lacks, and records without their arrays.
    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    std::vector<ANInertiaObjects> mpInertiaObjects;
    std::vector<BUVector3> mpOriginalPositionObjSpace; ///< One a bone of all chains.
    AnimInertiaFlags_e muiFlags = static_cast<AnimInertiaFlags_e>(0);
    bool mbAnimatedThisFrame = false;

private:
    void MakeSpringSystem(ANAnimationHandler& handler, const AnimCueProcInertia& record,
                          u32 uiChain, ANAnimBuffer* pPose);
    void SetRestLengths(ANAnimationHandler& handler, const ANAnimBuffer& in);
    void PullParticle(ANAnimationHandler& handler, ANInertiaObjects& chain, u32 uiBone,
                      const BUVector3& vAnimated, float fWeight);
    void TurnBone(ANAnimationHandler& handler, ANInertiaObjects& chain, u32 uiBone,
                  ANAnimBuffer& out);
};
