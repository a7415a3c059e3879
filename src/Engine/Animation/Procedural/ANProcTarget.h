#pragma once

#include "API/APIAnimationTypes.h"
#include "API/APIFlags.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUTransform.h"

class ANAnimationHandler;
class GOGameObj;
struct ANAnimBuffer;
struct ANConstraint;

/// What a controller keeps of one tracked bone from frame to frame: where its aim starts and
/// which unit direction it had.
struct ANProcTargetSaved {
    BUVector3 vPreviousAt{0.0f, 0.0f, 1.0f};
    BUVector3 vStartPos{0.0f};
};

/// Resolves a target for one bone in one update and turns the bone toward it, with or without a
/// cone. Lives on the stack; each of the bone's world matrices is computed at most once. Main
/// thread only. Points and matrices are in world space.
class ANProcTargetInfo {
public:
    /// `uiChild`: a child whose direction is to point at the target; kBoneIDNone to aim with
    /// one of the bone's own axes. The pose is the one the bone's matrices come from.
    ANProcTargetInfo(ANAnimationHandler& handler, BoneID uiBone, ANAnimBuffer* pBuffer,
                     BoneID uiChild);

    /// Whether the target names something that can be aimed at now.
    [[nodiscard]] static bool ValidateTarget(const ProceduralTarget& target);
    /// The object a target names, or null.
    [[nodiscard]] static GOGameObj* ResolveObject(GameObjHandle hObj);

    /// Into both target points; false, leaving them, when it cannot be resolved.
    bool ComputeTargetWorld(ANAnimationHandler& handler, const ProceduralTarget& target, float);
    /// The resolution itself. `pReference` is the space of a local-space offset; without it such
    /// a target of no object does not resolve.
    static bool ComputeTargetWorld(ANAnimationHandler& handler, const ProceduralTarget& target,
                                   float, BUVector3& vOut, const BUMatrix* pReference);
    /// Limits how fast the aim direction turns, to the target's reaction speed (radians a
    /// second) over `fDeltaT` seconds.
    void AdjustTargetToReactionSpeed(const ProceduralTarget& target, float fDeltaT,
                                     ANProcTargetSaved& saved);
    void SetTarget(const BUVector3& v) { mvTargetWS = mvConstrainedTargetWS = v; }

    const BUMatrix& GetBoneMatWS(ANAnimationHandler& handler);
    /// The bone with its model (rest) local matrix under its posed parent.
    const BUMatrix& GetBoneModelMatWS(ANAnimationHandler& handler);
    /// The parent's, or the object's for a root bone.
    const BUMatrix& GetBoneParentMatWS(ANAnimationHandler& handler);
    const BUMatrix& GetBoneChildMatWS(ANAnimationHandler& handler);

    /// Turns the bone's rotation so that its axis row `uiAxis` (or its child) points at the
    /// target; false, untouched, when the target is at the bone.
    bool RotateToTarget(ANAnimationHandler& handler, CMTransforms& trs, u32 uiAxis);
    /// Through the constraint when it is a cone; `bRotateAt`: the bone's Z axis aims, else its
    /// cone axis.
    bool Rotate(ANAnimationHandler& handler, ANConstraint& constraint, CMTransforms& trs,
                bool bRotateAt);
    bool RotateAt(ANAnimationHandler& h, ANConstraint& c, CMTransforms& trs)
    {
        return Rotate(h, c, trs, true);
    }
    bool RotateChild(ANAnimationHandler& h, ANConstraint& c, CMTransforms& trs)
    {
        return Rotate(h, c, trs, false);
    }

    enum CacheFlags_e : u32 {
        kCache_Bone = 0x1,
        kCache_BoneModel = 0x2,
        kCache_Parent = 0x4,
        kCache_Child = 0x8,
    };

    API_FRIEND_FLAG_OPERATORS(CacheFlags_e)

    CacheFlags_e muiTargetFlags{};
    BoneID muiBoneID;
    BoneID muiTargetBoneChildID;
    ANAnimBuffer* mpAnimBuffer;
    BUVector3 mvTargetWS{0.0f};
    BUVector3 mvConstrainedTargetWS{0.0f};
    BUMatrix matBoneWS;
    BUMatrix matBoneModelWS;
    BUMatrix matBoneParentWS;
    BUMatrix matBoneChildWS;
};

/// The object's world matrix as the pose computations see it: its frame under its parent.
BUMatrix ANProcObjectWorld(ANAnimationHandler& handler);
