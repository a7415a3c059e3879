/*
 * Puts probe sets at the front of one list and takes them out again; deleting a request does not
 * touch that list.
 */
#include "Engine/Graphics/ProbeSet/GRProbeSetMgr.h"

#include "Engine/Graphics/ProbeSet/GRProbeSet.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetRequest.h"

void GRProbeSetMgr::RegisterProbeSet(GRProbeSet* pSet)
{
    mRegistered.PushFront(pSet);
}

void GRProbeSetMgr::UnregisterProbeSet(GRProbeSet* pSet)
{
    mRegistered.Remove(pSet);
}

void GRProbeSetMgr::ReleaseRequest(GRProbeSetRequest* pRequest)
{
    delete pRequest;
}
