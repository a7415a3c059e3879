#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUVector2.h"

struct BaseArgs;

/// Curve resources: y as a function of x, through samples in order of x. A handle that names no
/// curve, and a curve without samples, leave the outputs alone and answer zero.
#define APICurve_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* The x of its first and last samples. */                                                     \
    ENTRY(GetRange, void(ResourceHandle, float& fMinX, float& fMaxX))                              \
    /* How many nodes (the points it was drawn through) it has. */                                 \
    ENTRY(GetNodesCount, u32(ResourceHandle))                                                      \
    /* One sample as (x, y); an index past the last gives the last. */                             \
    ENTRY(GetSample, void(ResourceHandle, u32 uiIndex, BUVector2 & vSample))                       \
    /* A node's parameter block; null for a bad index or a node without one. */                    \
    ENTRY(GetNodeData, BaseArgs*(ResourceHandle, u32 uiIndex))                                     \
    /* y at this x, between samples in a straight line; beyond the ends, the end's y. */           \
    ENTRY(GetYFromXAbs, float(ResourceHandle, float fX))                                           \
    /* y at this fraction, clamped to [0, 1], of the way from the first sample's x to the last's.  \
     */                                                                                            \
    ENTRY(GetYFromXPercent, float(ResourceHandle, float fFraction))                                \
    /* The curve's direction as (dx, dy) at this x. */                                             \
    ENTRY(GetTangentFromXAbs, void(ResourceHandle, float fX, BUVector2& vTangent))                 \
    /* How many samples it has. */                                                                 \
    ENTRY(GetSamplesCount, u32(ResourceHandle))
API_DECLARE_TABLE(APICurve, 8);
