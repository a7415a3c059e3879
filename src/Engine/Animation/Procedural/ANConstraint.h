#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "BaseUtils/Math/BUMatrix.h"

class ANAnimationHandler;
class ANProcTargetInfo;
struct RZConstraint;

/// The working record of one constrained turn. Directions are in world space.
struct ANConstraintUpdate {
    BUMatrix matWorld = BUMatrix::Identity(); ///< The bone's wanted world orientation and place.
    BUVector3 vWantedAt{0.0f};                ///< Of the bone's Z axis.
    BUVector3 vWantedConeAxis{0.0f};
    float fConeAngle = 0.0f; ///< Radians between the model's cone axis and the wanted one.
    float fTargetTwistAngle = 0.0f;
    u32 uiConeAxis = 1;     ///< The row that takes the cone axis.
    u32 uiRotationAxis = 0; ///< The other of rows 0 and 1.
};

/// An elliptical cone around one of a bone's axes in its rest pose, and a twist limit about it.
/// Angles are in radians, half-angles of the cone.
struct ANConstraintCone {
    u32 muiAxis = 1;           ///< The bone matrix's row that is the cone's axis: 0 or 1.
    float mfTwistSpan = 0.0f;  ///< The largest twist.
    float mfSwingSpan1 = 0.0f; ///< At a quarter turn around the axis.
    float mfSwingSpan2 = 0.0f; ///< At no turn around the axis.
    float mfSwingSpanMin = 0.0f;

    void Reset() { *this = {}; }
    /// From a joint of the hierarchy, whose swing spans are whole angles. With `bAutoAxis` the
    /// axis is the one that points most toward the bone's first child (never Z).
    void Init(ANAnimationHandler& handler, const RZConstraint& constraint, BoneID uiBone,
              bool bAutoAxis);
    /// Sums the cones of a chain; false, changing nothing, for cones about other axes.
    bool Add(const ANConstraintCone& other);

    void ComputeRotation(ANAnimationHandler& handler, ANProcTargetInfo& target,
                         ANConstraintUpdate& update, bool bRotateAt) const;
    /// The point at distance `fLength` on the cone's edge at `fAngle` around its axis, in the
    /// bone's rest frame.
    void GetPointForAngle(float fAngle, BUVector3& vPoint, float fLength) const;

private:
    void ComputeCone(const BUMatrix& model, ANConstraintUpdate& update) const;
    void ComputeConeNoAt(const BUMatrix& model, const BUVector3& vTarget,
                         ANConstraintUpdate& update) const;
    void ComputeTwist(const BUMatrix& model, ANConstraintUpdate& update) const;
    void FindTwist(const BUMatrix& model, ANConstraintUpdate& update) const;
    /// The twist of the wanted at direction about the axis; its parts across and along.
    float TestTwist(const BUMatrix& model, const ANConstraintUpdate& update, BUVector3& vAcross,
                    BUVector3& vAlong) const;
    [[nodiscard]] float ConeAngle(const BUMatrix& model, const BUVector3& vAxis) const;
};

/// A bone's joint limit as a controller uses it. Only the cone limits anything; the others are
/// recognised and leave the bone free.
struct ANConstraint {
    enum Flags_e : u32 {
        kFlag_None = 0,
        kFlag_Cone = 0x1,
        kFlag_Hinge = 0x2,
        kFlag_Other = 0x4,
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    ANConstraintCone mCone;
    Flags_e muiConstraintFlag = kFlag_None;

    /// The bone's joint in a group of the hierarchy; false, leaving it unlimited, when the group
    /// or the joint is missing.
    bool Init(ANAnimationHandler& handler, BoneID uiBone, u32 uiGroup, bool bAutoAxis);
    bool Init(ANAnimationHandler&, const ANConstraintCone& cone);
    /// Fills the update's matWorld for a cone; leaves it for anything else.
    void ComputeRotation(ANAnimationHandler& handler, ANProcTargetInfo& target,
                         ANConstraintUpdate& update, bool bRotateAt) const;
};
