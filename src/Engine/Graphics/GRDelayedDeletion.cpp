#include "Engine/Graphics/GRDelayedDeletion.h"

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Graphics/FX/GRProjectedDecal.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

/// The seconds of a frame that deletions may take.
constexpr float kDeletionBudget = 1.0f / 60.0f;

} // namespace

void GRDelayedDeletion::RequestDelayedDeletion()
{
    // Resources and packages end after the graphics manager, when nothing is drawn any more.
    if (!gpGraphicsMgrPtr)
        return DeleteNow();
    muiFrameWhenDeleted = gpGraphicsMgrPtr->muiDrawFrame;
    gpGraphicsMgrPtr->DelayedDelete(this);
}

void GRDelayedDeletion::DeleteNow()
{
    if (muiDelayedDeleteFlags >> kTypeShift == kGRDelayedDeletionObjType_NotArray)
        delete this;
    else
        DeleteArray(this);
}

void GRDelayedDeletion::DeleteArray(GRDelayedDeletion* pFirst)
{
    const u32 uiType = pFirst->muiDelayedDeleteFlags >> kTypeShift;
    // The kinds of array that are queued; any other would be left undeleted.
    BUAssert(uiType == kGRDelayedDeletionObjType_GRProjectedDecal ||
             uiType == kGRDelayedDeletionObjType_GRProbeSet);
    switch (uiType) {
    case kGRDelayedDeletionObjType_GRProjectedDecal:
        delete[] static_cast<GRProjectedDecal*>(pFirst);
        break;
    case kGRDelayedDeletionObjType_GRProbeSet: delete[] static_cast<GRProbeSet*>(pFirst); break;
    }
}

void GRGraphicsMgrBase::DelayedDelete(GRDelayedDeletion* pObj)
{
    const BUScopedLock lock(mDelayedDeletionCS);
    pObj->mpNext = std::exchange(mpDelayedDeleteObj, pObj);
}

void GRGraphicsMgrBase::UpdateDelayedDeletion(u32 uiDelayedFrameCount)
{
    if (!mpDelayedDeleteObj)
        return;

    // Destructors make requests of their own, so the queue is never locked while they run.
    BUScopedLock takeLock(mDelayedDeletionCS);
    GRDelayedDeletion* pTaken = std::exchange(mpDelayedDeleteObj, nullptr);
    takeLock.Release();

    DeleteAgedObjects(pTaken, uiDelayedFrameCount);

    const BUScopedLock returnLock(mDelayedDeletionCS);
    GRDelayedDeletion** ppTail = &mpDelayedDeleteObj;
    while (*ppTail)
        ppTail = &(*ppTail)->mpNext;
    *ppTail = pTaken;
}

void GRGraphicsMgrBase::DeleteAgedObjects(GRDelayedDeletion*& pList, u32 uiDelayedFrameCount) const
{
    const BUTimer spent(true);
    const BUScopedLock noRequests(gpResourceMgrPtr->GetRequestListLock());
    for (GRDelayedDeletion** ppLink = &pList; *ppLink && spent.GetTime() <= kDeletionBudget;) {
        GRDelayedDeletion* pObj = *ppLink;
        if (muiRenderedFrame - pObj->muiFrameWhenDeleted > uiDelayedFrameCount) {
            *ppLink = pObj->mpNext;
            pObj->DeleteNow();
        } else {
            ppLink = &pObj->mpNext;
        }
    }
}
