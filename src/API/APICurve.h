#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUVector2.h"

struct BaseArgs;

/// Curve resources: y as a function of x, through samples in order of x. A handle that names no
/// curve, and a curve without samples, leave the outputs alone and answer zero.
#define APICurve_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(GetRange, void(ResourceHandle, float& fMinX, float& fMaxX))                              \
    ENTRY(GetNodesCount, u32(ResourceHandle))                                                      \
    ENTRY(GetSample, void(ResourceHandle, u32 uiIndex, BUVector2 & vSample))                       \
    ENTRY(GetNodeData, BaseArgs*(ResourceHandle, u32 uiIndex))                                     \
    ENTRY(GetYFromXAbs, float(ResourceHandle, float fX))                                           \
    ENTRY(GetYFromXPercent, float(ResourceHandle, float fFraction))                                \
    ENTRY(GetTangentFromXAbs, void(ResourceHandle, float fX, BUVector2& vTangent))                 \
    ENTRY(GetSamplesCount, u32(ResourceHandle))
API_DECLARE_TABLE(APICurve, 8);
