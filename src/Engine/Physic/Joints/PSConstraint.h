#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Math/BUMatrix.h"

class PSRigidBody;
struct PSConstraintInfo;

enum PSConstraintType_e : u32 {
    kPSConstraintType_Hinge,
    kPSConstraintType_PointToPoint,
    kPSConstraintType_Cone,
    kPSConstraintType_Count,
};

enum PSConstraintFlags_e : u32 {
    kConstraintFlag_BodiesRegistered = 0x1, ///< Found anew in every step.
    kConstraintFlag_Active = 0x2,
    kConstraintFlag_Draw = 0x10,
};
API_FLAG_OPERATORS(PSConstraintFlags_e)

/// A joint between two rigid bodies, or between one and the world. It moves nothing itself: in each
/// step it describes rows, which the solver resolves together with the contacts.
///
/// Owned by the collision world from AddConstraint on; main thread only. Pivots and frames are in
/// their body's own space, whose origin is the centre of mass. Angles are in radians.
class PSConstraint {
public:
    PSConstraint(const PSConstraint&) = delete;
    PSConstraint& operator=(const PSConstraint&) = delete;
    virtual ~PSConstraint() = default;

    /// Also decides which limits act in this step, so it comes before GetConstraintInfo.
    virtual u32 GetNbConstraintRows() = 0;
    virtual void GetConstraintInfo(const PSConstraintInfo& info) const = 0;

    [[nodiscard]] PSRigidBody* GetBody0() const { return mpBody0; }
    [[nodiscard]] PSRigidBody* GetBody1() const { return mpBody1; }

    [[nodiscard]] bool IsInForce() const
    {
        return (muiFlags & kConstraintFlag_BodiesRegistered) && (muiFlags & kConstraintFlag_Active);
    }

    /// The island with which it is solved, if any.
    [[nodiscard]] u32 GetIslandTag() const;

    PSConstraintType_e miConstraintType;
    PSConstraintFlags_e muiFlags = kConstraintFlag_Active;
    PSRigidBody* mpBody0;
    PSRigidBody* mpBody1; ///< The environment body, for a joint with the world.
    float mfAppliedImpulse = 0.0f;
    float mfDrawSize = 1.0f;

protected:
    static constexpr u32 kNbLinearRows = 3;
    static constexpr float kfNoLimit = 1e30f;
    static constexpr float kfDefaultBiasFactor = 0.3f;

    PSConstraint(PSConstraintType_e type, PSRigidBody* pBody);
    PSConstraint(PSConstraintType_e type, PSRigidBody* pBody0, PSRigidBody* pBody1);

    /// A frame of a body as it now lies in the world, without the body's scale in its axes.
    [[nodiscard]] static BUMatrix ToWorld(const BUMatrix& frame, const PSRigidBody& body);

    /// The first rows of every joint, which hold a point of each body together.
    void FillLinearRows(const PSConstraintInfo& info, const BUVector3& vPivot0,
                        const BUVector3& vPivot1) const;
};

struct PSConstraintCompareFunc {
    bool operator()(const PSConstraint* a, const PSConstraint* b) const
    {
        return a->GetIslandTag() < b->GetIslandTag();
    }
};
