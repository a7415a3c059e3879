/*
 * Passes ray, sphere and arc queries from the game logic to the raycast manager and turns its
 * answers into the API's output structures. The calls that go straight to the manager hold a
 * PSScopedWalk for their whole length; the per-object ray instead goes through GLAPIBodies and
 * tests body by body. The outputs differ on a miss, so a caller should go by the returned result
 * before it reads them.
 */
#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Physic/PSRaycastMgr.h"

u32 GLAPIPhysic::RayIntersectRequest(const PSRayIntersectionIn& in)
{
    const PSScopedWalk walk;
    return gpRaycastMgrPtr->QueueDelayedRaycast(in);
}

RayIntersectResults_e GLAPIPhysic::RayIntersect(const PSRayIntersectionIn& in,
                                                PSRayIntersectionOut& out)
{
    const PSScopedWalk walk;
    // The owner's body is looked up only when the cache flag is set; otherwise the manager gets
    // null. The walk above is already held when the pointer is fetched and lasts until it is no
    // longer used.
    PSRigidBody* pBody =
        in.uiFlags & kIntersectFlag_UseCache ? GLAPIResolveBody(in.hPhysicOwner, nullptr) : nullptr;
    PSRayIntersectOut hit;
    const RayIntersectResults_e result =
        gpRaycastMgrPtr->TestRayIntersection(PSRequestUtils::ToQuery(in), hit, pBody);
    if (result != kRayIntersectResult_NoCollision) {
        PSRequestUtils::FillHitResult(out, hit, result);
    } else {
        // A miss writes just the handle and the result, so the other fields keep what the caller
        // had in them.
        out.hGameObj = kGameObjHandleInvalid;
        out.iResult = result;
    }
    return result;
}

// On a miss nothing is written to the output, not even iResult.
RayIntersectResults_e GLAPIPhysic::RayIntersectVsGameObject(GameObjHandle hObj,
                                                            GetObjParams* pParams,
                                                            const PSRayIntersectionVsGOIn& in,
                                                            PSRayIntersectionVsGOOut& out)
{
    const PSRayIntersectIn query{.origin = in.start,
                                 .ray = in.ray,
                                 .fRadius = in.fRadius,
                                 .uiObjCollisionFlags = in.uiObjCollisionWithType,
                                 .uiObjExcludeCollisionFlags = in.uiObjExcludeCollisionWithType,
                                 .uiIntersectFlag = in.uiIntersectFlag};
    RayIntersectResults_e result = kRayIntersectResult_NoCollision;
    // Declared outside the loop, so a value that one test leaves here is what the next test starts
    // from: after a hit at 0.4, the next body is tested with 0.4. A later hit overwrites the
    // output of an earlier one.
    float fK = 1.0f;
    for (const PSRigidBodyGO& body : GLAPIBodies(hObj, pParams)) {
        PSRayIntersectOut hit;
        if (gpRaycastMgrPtr->TestRayIntersectionVsObj(query, hit, body.GetOwner(), fK) ==
            kRayIntersectResult_NoCollision)
            continue;
        out.colPos = hit.intersectionPoint;
        out.normal = hit.normal;
        out.hGameObj = hit.uiObjHandle;
        out.uiPrimID = hit.uiPrimID;
        out.fK = fK;
        out.iResult = result = kRayIntersectResult_CollisionWithObj;
        // With this flag the first body in walk order that is hit ends the search, even if a later
        // one lies nearer.
        if (in.uiIntersectFlag & kIntersectFlag_FirstContact)
            break;
    }
    return result;
}

u32 GLAPIPhysic::SphereCast(const PSSphereCastIn& in)
{
    const PSScopedWalk walk;
    // The manager works on a copy, since the caller's input is const; changes to the copy are
    // dropped.
    PSSphereCastIn query = in;
    return gpRaycastMgrPtr->TestSphereCast(query);
}

bool GLAPIPhysic::TestArcCircleCollision(const TestArcCircleCollisionInputData& in,
                                         TestArcCircleCollisionOutputData& out)
{
    const PSScopedWalk walk;
    return gpRaycastMgrPtr->TestArcCircleCollision(in, out);
}
