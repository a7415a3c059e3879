#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"

/// Makes and frees the manifolds that last from step to step. Owned by the physics manager.
class PSManifoldMgr {
public:
    PSManifoldMgr();

    /// The caller holds mReleasingManifoldCS.
    [[nodiscard]] PSManifold* GetNewManifold(PSRigidBody* pBody0, PSRigidBody* pBody1);

    /// A manifold released in mid-step stays valid until the step ends.
    void ReleaseManifold(PSManifold* pManifold);
    void ReleaseManifoldNoCS(PSManifold* pManifold);

    /// Frees those that were released in mid-step.
    void FreeReleasedManifolds();

    /// Removes every contact with an environment whose collision map is going.
    void RemoveContactPointsEnvRef(EnvironmentHandle hEnv);

    /// A primitive's number for the logic: a ragdoll's count on from those of its object's body.
    [[nodiscard]] static u32 GetPrimitiveId(const PSRigidBody* pBody, u32 uiIndex);

    [[nodiscard]] u32 GetNbManifolds() const { return mManifoldList.GetCount(); }

    BUCriticalSection mReleasingManifoldCS{"Manifolds"};

private:
    BUDoubleList<PSManifold> mManifoldList;
    BUDoubleList<PSManifold> mReleasedList;
};
