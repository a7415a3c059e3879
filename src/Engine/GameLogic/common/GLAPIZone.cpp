/*
 * Answers the game logic's questions about zones: whether a point or object lies inside, how far
 * away it is, and what shape the zone has. The containment tests search with a predicate, while
 * the other queries resolve the handle to a single zone and work on that. A zone that can't be
 * resolved gives false, zero or the point passed in, or leaves the outputs alone.
 */
#include "Engine/GameLogic/common/GLAPIZone.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOZone.h"

GL_DEFINE_API(APIZone);

bool GLAPIZone::IsObjInZone(GameObjHandle hZone, GetObjParams* pParams, GameObjHandle hObj,
                            GetObjParams* pObjParams)
{
    // The inner search serves as the test of the outer one, so a zone matches as soon as an object
    // found for hObj lies in it.
    return GLAPIFindFirstObj<GOZone>(hZone, pParams, [&](const GOZone& zone) {
        return GLAPIFindFirstObj(hObj, pObjParams, [&](const GOGameObj& obj) {
            // Only the object's world position counts, not its extent: a large object may overlap
            // the zone and still be outside.
            return zone.IsPointInZone(obj.GetWorldPos());
        });
    });
}

bool GLAPIZone::IsPointInZone(GameObjHandle hZone, GetObjParams* pParams, const BUVector3& vPoint)
{
    return GLAPIFindFirstObj<GOZone>(
        hZone, pParams, [&](const GOZone& zone) { return zone.IsPointInZone(vPoint); });
}

float GLAPIZone::GetDistanceToBoundingSphere(GameObjHandle hZone, GetObjParams* pParams,
                                             const BUVector3& vPoint)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    return pZone ? pZone->GetDistanceToBoundingSphere(vPoint) : 0.0f;
}

void GLAPIZone::GetBSphere(GameObjHandle hZone, GetObjParams* pParams, BUVector3* pCentre,
                           float* pfRadius)
{
    if (const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams)) {
        // The sphere is stored in local space, so its centre is moved into world space, while the
        // radius is handed over as stored, without any scale from the matrix.
        GLAPIStore(pCentre, pZone->GetWorldMat().TransformPoint(pZone->mLocalBSphere.mOrigin));
        GLAPIStore(pfRadius, pZone->mLocalBSphere.mfRadius);
    }
}

// The points stay in the zone's local space, and the caller gets a pointer to the zone's own array
// rather than a copy. It must not outlive the zone. With no zone the count is 0 and ppPoints isn't
// written, so check the count first.
void GLAPIZone::GetLocalSpacePoints(GameObjHandle hZone, GetObjParams* pParams, u32& uiCount,
                                    const BUVector3** ppPoints)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    uiCount = pZone ? pZone->mpvLocalBottomPts.GetCount() : 0;
    if (pZone)
        GLAPIStore(ppPoints, pZone->mpvLocalBottomPts.data());
}

float GLAPIZone::GetHeight(GameObjHandle hZone, GetObjParams* pParams)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    return pZone ? pZone->mfHeight : 0.0f;
}

bool GLAPIZone::GetNearestPoint(GameObjHandle hZone, GetObjParams* pParams, const BUVector3& vPoint,
                                BUVector3& vNearest)
{
    const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
    // Set before the query, so that vNearest holds a usable point even when there is no zone.
    vNearest = vPoint;
    return pZone && pZone->GetNearestPoint(vPoint, vNearest);
}

void GLAPIZone::GetNearestPointOnEdge(GameObjHandle hZone, GetObjParams* pParams,
                                      const BUVector3& vPoint, BUVector3& vNearest)
{
    vNearest = vPoint;
    if (const GOZone* pZone = GLAPIResolveObj<GOZone>(hZone, pParams))
        pZone->GetNearestPointOnEdge(vPoint, vNearest);
}

MoodboxHandle GLAPIZone::GetMoodboxHandle(GameObjHandle, GetObjParams*)
{
    return kMoodboxHandleInvalid;
}
