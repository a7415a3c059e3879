#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector4.h"

class GRProbeSet;
struct CMProbeSetTreeNode;

/// The four probes of one set that surround a place.
struct GRProbeSetResult {
    u16 uiFlags;
    u16 uiProbeSetIdx;
    u16 uiEnvIdx;
    u16 uiPakID;
    const CMProbeSetTreeNode* pTetraLeaf;
    const GRProbeSet* pProbeSet;
    BUVector4 vWeights;
    BUVector3 vClampedPos;
    float fFadeDistance;
};

/// What a 3D object may keep of the probes around it. Nothing on this console fills one in.
class GRProbeSetRequest {
public:
    BU_POOLED(GRProbeSetRequest, 16, 1, 1, kMemoryHeap_Main);

    u32 muiNumResults = 0;
    GRProbeSetResult mpResults[4] = {};
    BUVector3 mvRequestedPos{};
};
