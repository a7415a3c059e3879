#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"

class GRProbeSet;
class GRProbeSetRequest;

/// Lists the probe sets of the active environments. Owned by the graphics manager; main thread
/// only.
class GRProbeSetMgr {
public:
    void RegisterProbeSet(GRProbeSet* pSet);

    /// It must be registered.
    void UnregisterProbeSet(GRProbeSet* pSet);

    /// Null is ignored.
    static void ReleaseRequest(GRProbeSetRequest* pRequest);

    BUDoubleList<GRProbeSet> mRegistered; ///< Newest first.
};
