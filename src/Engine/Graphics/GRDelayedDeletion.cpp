#include "Engine/Graphics/GRDelayedDeletion.h"

#include "Engine/Graphics/FX/GRProjectedDecal.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"

void GRDelayedDeletion::RequestDelayedDeletion()
{
    switch (muiDelayedDeleteFlags >> kTypeShift) {
    case kGRDelayedDeletionObjType_GRProjectedDecal:
        delete[] static_cast<GRProjectedDecal*>(this);
        break;
    case kGRDelayedDeletionObjType_GRProbeSet: delete[] static_cast<GRProbeSet*>(this); break;
    default: delete this;
    }
}
