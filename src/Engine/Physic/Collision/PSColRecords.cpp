/*
 * Carries a test's contact to the manifold of its pair, and lets the same test run as a plain
 * query without one: the threshold is then 0 and Report returns true with nothing stored.
 */
#include "Engine/Physic/Collision/PSColRecords.h"

#include "Engine/Physic/NarrowPhase/PSManifold.h"

float PSCheckColPrimVsPrim::GetThreshold() const
{
    return pManifold ? pManifold->mfContactThreshold : 0.0f;
}

bool PSCheckColPrimVsPrim::Report(const BUVector3& vNormal, const BUVector3& vPoint,
                                  float fDepth) const
{
    if (!pManifold)
        return true;
    if (bHasContactResponse)
        return pManifold->AddContactPoint(vNormal, vPoint, fDepth, bInverted, uiMyPrimId,
                                          uiOtherPrimId);
    pManifold->SendNoContactResponseNotification(vNormal, vPoint, fDepth, bInverted, uiMyPrimId,
                                                 uiOtherPrimId);
    return true;
}
