/*
 * Runs raycasts on behalf of game objects and sends them the results as messages. A delayed
 * raycast is answered by Answer, and the owner may edit the request inside that message to ask for
 * a further ray, which then runs in the same call.
 */
#include "Engine/Physic/PSRequestUtils.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSRaycastMgr.h"

namespace {

/// Ends a chain that its owner never would, and with it the frame.
constexpr u32 kMaxChainedRaycasts = 256;

PSRaycastResult_MsgData Answer(const PSRayIntersectIn& query, PSRigidBody* pBody)
{
    PSRaycastResult_MsgData answer{PSRequestUtils::MakeResult(query),
                                   PSRequestUtils::ToRequest(query)};
    PSRayIntersectOut hit;
    const RayIntersectResults_e kind = gpRaycastMgrPtr->TestRayIntersection(query, hit, pBody);
    if (kind != kRayIntersectResult_NoCollision)
        PSRequestUtils::FillHitResult(answer.result, hit, kind);
    else
        answer.result.colPos = query.origin + query.ray;
    return answer;
}

} // namespace

GameObjHandle PSRequestUtils::ResolveRayOwner(GameObjHandle hOwner)
{
    const GOGameObj* pOwner = gpGameObjMgrPtr->FindObj(hOwner);
    return pOwner ? pOwner->GetHandle() : kGameObjHandleInvalid;
}

// Takes fMaxK by value, so a hit reported here does not shorten the ray for the caller's next
// triangle.
bool PSRequestUtils::ReportTriangleHit(GameObjHandle hOwner, PSEnvMapColTri& tri,
                                       const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                       float fMaxK, PSEnvRayContact& contact, bool bWithRadius)
{
    if (!GetTriangleTest(bWithRadius)(tri, in, out, fMaxK, contact))
        return false;

    PSRayIntersectionOut result = MakeResult(in);
    FillHitResult(result, out, kRayIntersectResult_CollisionWithEnv);
    // The triangle test returns its distance through fMaxK, so that replaces the value copied from
    // out.fK.
    result.fK = fMaxK;
    gpGameObjMgrPtr->SendMessage(hOwner, kMessage_RayHitTriangle, &result);
    return true;
}

void PSRequestUtils::ExecuteDelayedRaycast(const PSRayIntersectIn& firstQuery)
{
    PSRayIntersectIn query = firstQuery;
    for (u32 uiLink = 0; uiLink < kMaxChainedRaycasts; ++uiLink) {
        GOGameObj* pOwner = gpGameObjMgrPtr->FindObj(query.hRaycastOwner);
        if (!pOwner)
            return;
        // Taken before the message goes out, since pOwner is not used once the handler has run.
        const GameObjHandle hOwner = pOwner->GetHandle();

        PSRaycastResult_MsgData answer = Answer(query, pOwner->GetPhysic());
        gpGameObjMgrPtr->SendMessage(hOwner, kMessage_RaycastResult, &answer);
        if (!(answer.input.uiFlags & kIntersectFlag_Chained))
            return;

        query = ToQuery(answer.input);
        // Without this the next answer would carry the flag back, and the chain would go on
        // without the owner asking again.
        query.uiIntersectFlag &= ~kIntersectFlag_Chained;
        // A request has no raycast handle, so ToQuery cannot supply it; each link answers under
        // the first one's.
        query.hRaycastHandle = firstQuery.hRaycastHandle;
        if (query.hRaycastOwner == kGameObjHandleCurrent)
            query.hRaycastOwner = hOwner;
    }
}
