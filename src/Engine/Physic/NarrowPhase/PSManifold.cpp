/*
 * Collects the contacts that pair tests find and keeps a small, well spread set of them.
 * AddContactPoint builds a point, attaches it to the bodies, announces it if the manifold was
 * empty, and then either renews a near point or adds a new one. When there is no room,
 * SortContactPoints picks the point to overwrite. The manifold owns its points, which fill the
 * first muiNbPointContacts slots without gaps. For an environment manifold, AppendPoint and
 * RemoveContactPoint tell body 0 when the first point comes and the last one goes.
 */
#include "Engine/Physic/NarrowPhase/PSManifold.h"

#include "Engine/Physic/Collision/PSEnvMapColTri.h"
#include "Platform/Assert.h"

#include <utility>

namespace {

PSManifoldPoint MakePoint(const BUVector3& vNormal, const BUVector3& vPointInWorld1, float fDepth,
                          u32 uiMyPrimId, u32 uiObjPrimId)
{
    // The depth is a signed gap along the normal: with the normal up and a depth of -0.1, point 0
    // lies 0.1 below point 1.
    return {.mWorldPoint0 = vPointInWorld1 + vNormal * fDepth,
            .mWorldPoint1 = vPointInWorld1,
            .mNormal = vNormal,
            .mfDistance = fDepth,
            .mObj0PrimId = static_cast<u16>(uiMyPrimId),
            .mObj1PrimId = static_cast<u16>(uiObjPrimId)};
}

} // namespace

PSManifold::~PSManifold()
{
    for (PSManifoldPoint* pPoint : GetPoints())
        delete pPoint;
}

bool PSManifold::AddContactPoint(const BUVector3& vNormal, const BUVector3& vPointInWorld1,
                                 float fDepth, bool bSwapped, u32 uiMyPrimId, u32 uiObjPrimId,
                                 PSEnvMapColTri* pTriangle)
{
    if (fDepth > mfContactThreshold)
        return false;

    PSManifoldPoint point = MakePoint(vNormal, vPointInWorld1, fDepth, uiMyPrimId, uiObjPrimId);
    // Turning the normal and swapping the points together keeps point 0 equal to point 1 plus the
    // normal times the distance.
    if (bSwapped) {
        point.mNormal = -vNormal;
        std::swap(point.mWorldPoint0, point.mWorldPoint1);
    }
    point.mLocalPoint0 = point.mWorldPoint0;
    point.mLocalPoint1 = point.mWorldPoint1;
    point.mpEnvPrim = pTriangle;
    point.mpColMaterial = pTriangle ? pTriangle->pColMaterial : nullptr;
    // A query has to leave here, as it has no bodies to attach to.
    if (uiMyPrimId == kPrimIdNone) {
        AddNewContactPoint(point);
        return true;
    }

    if (!AttachToBodies(point))
        return false;
    // This must come before the point is added, because NeedNotifications asks whether the
    // manifold is still empty.
    if (NeedNotifications())
        SendNotifications(point);
    if (const int iNear = GetNewContactPointIndex(point); iNear >= 0)
        ReplaceContactPoint(point, iNear);
    else
        AddNewContactPoint(point);
    return true;
}

void PSManifold::SendNoContactResponseNotification(const BUVector3& vNormal,
                                                   const BUVector3& vPointInWorld1, float fDepth,
                                                   bool bSwapped, u32 uiMyPrimId, u32 uiObjPrimId)
{
    if (fDepth > mfContactThreshold || uiMyPrimId == kPrimIdNone)
        return;
    PSManifoldPoint point = MakePoint(vNormal, vPointInWorld1, fDepth, uiMyPrimId, uiObjPrimId);
    if (bSwapped)
        point.mNormal = -vNormal;
    SendNotifications(point);
}

int PSManifold::GetNewContactPointIndex(const PSManifoldPoint& point) const
{
    int iNearest = -1;
    // Starting from the squared threshold rules out points at or beyond it. Distances are taken
    // between the places on body 0.
    float fNearest = BUSqr(mfContactThreshold);
    for (u32 i = 0; i < muiNbPointContacts; ++i) {
        const float fSqrDistance =
            SqrDistance(mpContactPoints[i]->mLocalPoint0, point.mLocalPoint0);
        if (fSqrDistance < fNearest) {
            fNearest = fSqrDistance;
            iNearest = static_cast<int>(i);
        }
    }
    return iNearest;
}

void PSManifold::AddNewContactPoint(const PSManifoldPoint& point)
{
    // If a full manifold finds no point to give up, the new one is dropped.
    if (muiNbPointContacts < kMaxPoints)
        *AppendPoint() = point;
    else if (const int iIndex = SortContactPoints(point); iIndex >= 0)
        *mpContactPoints[iIndex] = point;
}

void PSManifold::ReplaceContactPoint(const PSManifoldPoint& point, int iIndex)
{
    PSManifoldPoint& kept = *mpContactPoints[iIndex];
    // Both are saved first, since the assignment overwrites the whole point.
    const u32 uiLifetime = kept.muiLifetime;
    const float fImpulse = kept.mfAppliedImpulseOnPt;
    kept = point;
    kept.muiLifetime = uiLifetime;
    kept.mfAppliedImpulseOnPt = fImpulse;
}

int PSManifold::SortContactPoints(const PSManifoldPoint& point) const
{
    // The three points that stay when each one goes.
    constexpr u8 kOthers[kMaxPoints][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    BUAssert(muiNbPointContacts == kMaxPoints); // Only a full manifold chooses what goes.

    // kMaxPoints means that the new point is the deepest, and then none of the old ones is
    // protected.
    u32 uiDeepest = kMaxPoints;
    float fDeepest = point.mfDistance;
    for (u32 i = 0; i < kMaxPoints; ++i) {
        if (mpContactPoints[i]->mfDistance < fDeepest) {
            fDeepest = mpContactPoints[i]->mfDistance;
            uiDeepest = i;
        }
    }

    int iBest = -1;
    float fBestArea = -kfFloatMax;
    for (u32 i = 0; i < kMaxPoints; ++i) {
        const auto [a, b, c] = kOthers[i];
        // The cross product of two diagonals is twice the area they span. For a new point (2, 2)
        // with (0, 0), (2, 0) and (0, 2) they are (2, 2) and (-2, 2), which gives 8 for an area of
        // 4, squared 64. Only the order matters, so the square root is spared.
        const float fArea =
            SqrLength(Cross(point.mLocalPoint0 - mpContactPoints[a]->mLocalPoint0,
                            mpContactPoints[c]->mLocalPoint0 - mpContactPoints[b]->mLocalPoint0));
        if (i != uiDeepest && fArea > fBestArea) {
            fBestArea = fArea;
            iBest = static_cast<int>(i);
        }
    }
    return iBest;
}

void PSManifold::RemoveContactPoint(int iIndex)
{
    BUAssert(iIndex >= 0 && static_cast<u32>(iIndex) < muiNbPointContacts);
    PSManifoldPoint* pRemoved = mpContactPoints[iIndex];
    // The last point's contents move into the removed one's memory, and the last one's memory is
    // freed. A pointer to the removed point now shows another contact, and one to the last point
    // dangles. Removing the last point itself works the same way.
    PSManifoldPoint* pLast = std::exchange(mpContactPoints[--muiNbPointContacts], nullptr);
    *pRemoved = *pLast;
    delete pLast;
    if (muiNbPointContacts == 0 && muiEnvSlot != kNoEnvSlot)
        NoteHoldsPoints(false);
}

void PSManifold::RefreshEnvCache(u32 uiPrimId)
{
    RemoveContactPointsIf([uiPrimId](const PSManifoldPoint& point) {
        return point.mObj0PrimId == uiPrimId || point.mObj1PrimId == uiPrimId;
    });
}

void PSManifold::RemoveOldContactPoints()
{
    RemoveContactPointsIf([](const PSManifoldPoint& point) {
        // Points without a material stay.
        return point.mpColMaterial && (point.mpColMaterial->uiFlags & kEnvColFlag_Changed);
    });
}

u32 PSManifold::GetBestContactPoint(const BUVector3& vUp) const
{
    u32 uiBest = 0;
    for (u32 i = 1; i < muiNbPointContacts; ++i) {
        // The lowest product wins: of 0.3 and -0.9 it is -0.9, and a tie keeps the earlier point.
        // As an empty manifold also gives 0, the caller has to check the count before using the
        // index.
        if (Dot(mpContactPoints[i]->mNormal, vUp) < Dot(mpContactPoints[uiBest]->mNormal, vUp))
            uiBest = i;
    }
    return uiBest;
}

PSManifoldPoint* PSManifold::AppendPoint()
{
    BUAssert(muiNbPointContacts < kMaxPoints); // The callers replace a point when it is full.
    // Checked before the count rises, so that body 0 hears only of the change from empty.
    if (muiNbPointContacts == 0 && muiEnvSlot != kNoEnvSlot)
        NoteHoldsPoints(true);
    return mpContactPoints[muiNbPointContacts++] = new PSManifoldPoint;
}
