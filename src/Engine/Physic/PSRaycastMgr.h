#pragma once

#include "API/APICollisionQueries.h"

#include <span>

class GOGameObj;
class PSRigidBody;
class PSRigidBodyGO;

/// Answers rays, sphere casts and arcs against the whole world, and keeps the rays that the logic
/// has put off until the frame is drawn. Owned by the engine root. Main thread only, between
/// physics steps; logic that a query runs may make queries of its own.
class PSRaycastMgrBC {
public:
    static constexpr u32 kMaxDelayedRaycasts = 256;

    /// The nearest hit among the maps and the bodies. `pBody` serves kIntersectFlag_UseCache.
    /// A ray shorter than 0.0001 is not cast, and nothing is written.
    RayIntersectResults_e TestRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                              PSRigidBody* pBody = nullptr);

    /// Against bodies that count as environment, no farther than `out.fK`. Passes through those in
    /// which the ray starts.
    RayIntersectResults_e TestRayIntersectionVsEnvPhysics(const PSRayIntersectIn& in,
                                                          PSRayIntersectOut& out,
                                                          std::span<PSRigidBodyGO* const> bodies);

    /// Against one object's body, no farther than `fK`, which a hit lowers.
    RayIntersectResults_e TestRayIntersectionVsObj(const PSRayIntersectIn& in,
                                                   PSRayIntersectOut& out, GOGameObj* pObj,
                                                   float& fK);

    /// The number of collidables that a sphere touches. The environment is not tested.
    u32 TestSphereCast(PSSphereCastIn& in);

    /// The point of the sector nearest to its centre. A sector without a plane meets nothing.
    bool TestArcCircleCollision(const TestArcCircleCollisionInputData& in,
                                TestArcCircleCollisionOutputData& out);

    /// Works out a sector's planes. False if its three points lie in a line.
    static bool MakeArc(const TestArcCircleCollisionInputData& in, TestArcCircleCollisionIn& arc);

    /// Returns the handle that the answer will carry; 0 without an owner, or if the queue is full.
    u32 QueueDelayedRaycast(const PSRayIntersectionIn& request);

    /// Answers the queued rays, in order. Those that the answers queue wait for the next frame.
    void LaunchRaycastJobs();

    /// The rays ran on the main thread, so there is nothing to wait for.
    void EndRaycastJobs() {}

private:
    PSRayIntersectIn TakeFirstRequest();

    PSRayIntersectIn mDelayedRaycasts[kMaxDelayedRaycasts]; ///< A ring.
    u32 muiFirstRequest = 0;
    u32 muiNbRequests = 0;
    u32 muiCurrentRayIntersectHandle = 0; ///< The last one given out.
};

using PSRaycastMgrImp = PSRaycastMgrBC;
class PSRaycastMgr final : public PSRaycastMgrImp {};

inline PSRaycastMgr* gpRaycastMgrPtr = nullptr;
