#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Math/BUMatrix3.h"

// The pieces of a soft body. They name particles by index, so that the particles may move house.

class GOGameObj;
class PSRigidBody;

/// A point mass, in world space.
struct SBSpringParticle {
    /// One that is not positive, or has no inverse, is infinite; so is the largest float.
    void SetMass(float fNewMass)
    {
        const bool bMovable = fNewMass > 0.0f && fNewMass < kfFloatMax && IsFinite(1.0f / fNewMass);
        fMass = bMovable ? fNewMass : 0.0f;
        fInvMass = bMovable ? 1.0f / fNewMass : 0.0f;
    }

    /// Puts it somewhere as if it had been there all step.
    void Place(const BUVector3& vPlace) { vPosition = vPreviousPosition = vPlace; }

    BUVector3 vPosition{0.0f};
    BUVector3 vPreviousPosition{0.0f}; ///< At the start of the step.
    BUVector3 vNormal = kvAxisY;       ///< Only a soft mesh keeps it up, as it is drawn.
    BUVector3 vVelocity{0.0f};
    BUVector3 vForceAccumulated{0.0f}; ///< For the next step.
    float fMass = 0.0f;
    float fInvMass = 0.0f; ///< At 0, no force, link or collision moves it.
    u16 uiAttached = 0;    ///< The number of anchors that hold it.
};

/// Keeps two particles at a distance.
struct SBLink {
    u32 mParticles[2];
    float mfRestLengthSq;
    float mfInverseMassesRatio; ///< The sum of the inverse masses, over the stiffness.
};

/// A particle that was found touching a primitive in this step.
struct SBRigidCollision {
    u32 muiParticle;
    PSRigidBody* mpColObj;
    u32 muiColPrimId;
    float mfMargin;
};

/// Ties a particle to a point of an object, to one of its bones, or to a limb of its ragdoll.
struct SBAnchor {
    static constexpr u32 kNoLimb = 0xFFFFFFFF;

    u32 uiParticle = 0;
    BUVector3 vAnchorPositionObjSpace{0.0f}; ///< For a limb, in the limb's space.
    GOGameObj* pGOBody = nullptr;
    u32 uiAttachedBoneId = kBoneIDNone;
    u32 uiAttachedRagdollPrim = kNoLimb;
    u32 uiFlags = 0;

    // For the current step.
    BUMatrix3 impulseMatrix{};       ///< From an error of position to the impulse that undoes it.
    BUVector3 vRelativeAnchor{0.0f}; ///< From the body's centre of mass, along the world's axes.
    float fInvMassDt = 0.0f;
};
