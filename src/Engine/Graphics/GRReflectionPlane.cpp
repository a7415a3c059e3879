/*
 * Derives a mirror's plane from its first three corners and looks up its texture by CRC.
 */
#include "Engine/Graphics/GRReflectionPlane.h"

#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>

void GRReflectionPlane::Init(const GROctree* pOctree, const BUVector3* pPoints, u32 uiTextureCRC)
{
    std::copy_n(pPoints, std::size(mPoints), mPoints);
    // The order of the corners picks the side: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,-1).
    const BUVector3 vNormal = Cross(mPoints[0] - mPoints[2], mPoints[0] - mPoints[1]);
    mPlane = BUPlane::Through(mPoints[0], NormalizedOr(vNormal, kvZero));
    mpReflectionT = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiTextureCRC);
    mpOctree = pOctree;
}

void GRReflectionPlane::Free()
{
    RZSafeRelease(mpReflectionT);
    mpOctree = nullptr;
}
