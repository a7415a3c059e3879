/*
 * Ties a decal's box to the clip tree: it registers the box, fits an axis-aligned volume around
 * the transformed cube, and on destruction unregisters before letting go of the resource.
 */
#include "Engine/Graphics/FX/GRProjectedDecal.h"

#include "Engine/Resources/RZProjectedDecal.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <limits>

GRProjectedDecalBC::~GRProjectedDecalBC()
{
    GRClippableBox::Unregister();
    if (mpRZProjDecal) {
        gpResourceMgrPtr->ReleaseDiscardableData(mpRZProjDecal, false);
        RZSafeRelease(mpRZProjDecal);
    }
}

void GRProjectedDecalBC::UpdateClippingBoundingVolume()
{
    const BUVector3 vRight = mWorldMat.Right(), vUp = mWorldMat.Up(), vAt = mWorldMat.At();
    BUVector3 vMax(std::numeric_limits<float>::min()), vMin(kfFloatMax);
    for (const float fRight : {-1.0f, 1.0f}) {
        for (const float fUp : {-1.0f, 1.0f}) {
            for (const float fAt : {-1.0f, 1.0f}) {
                // With an identity matrix the corners run from -1 to 1, a span of 2 on each axis,
                // and the factor 0.25 turns that into the half extent 0.5.
                const BUVector3 vCorner = vRight * fRight + vUp * fUp + vAt * fAt;
                vMin = Min(vMin, vCorner);
                vMax = Max(vMax, vCorner);
            }
        }
    }
    // The corners are whole edges from the centre, twice those of the unit cube's.
    SetBoundingVolume({mWorldMat.Trans(), (vMax - vMin) * 0.25f});
}

void GRProjectedDecalBC::EnterClipTree()
{
    Register(GRClipObjType_Decals);
    UpdateClippingBoundingVolume();
    mui16Flags |= kProjDecalFlag_InClipTree;
}
