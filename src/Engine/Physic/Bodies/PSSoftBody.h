#pragma once

#include "Engine/Physic/Bodies/PSBody.h"
#include "Engine/Physic/PSCollidable.h"

class PSRigidBodyGO;

/// A body of particles and springs, as the collision world steps it. There is no kind of it yet.
class PSSoftBody : public PSBody, public PSCollidable {
public:
    /// In `muiCreationFlags`: updated once a frame instead of in every step.
    static constexpr u32 kCreationFlag_QuickUpdate = 0x1;

    PSSoftBody() : PSBody(kBodyType_SoftBody), PSCollidable(kCollidableType_SoftBody) {}

    virtual void ResetCollisions() = 0;
    virtual void PredictMotion(float fDeltaT, float fTimeScale) = 0;
    virtual void CheckRigidCollision(PSRigidBodyGO* pBody) = 0;
    virtual void CheckEnvCollision() = 0;
    virtual void SolveConstraints() = 0;
    virtual void DrawSystem() = 0;

    /// Only a soft mesh has particles that follow its object.
    virtual void SynchParticlePositionFromGO(bool) {}

    [[nodiscard]] virtual u32 GetNbAnchors() const = 0;

    /// Null for an anchor in the world.
    [[nodiscard]] virtual GOGameObj* GetAnchorObj(u32 uiAnchor) const = 0;

    u32 muiCreationFlags = 0;
};
