#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APITable.h"

using MoodboxHandle = u32;
inline constexpr MoodboxHandle kMoodboxHandleInvalid = 0xFFFFFFFF;

/// Zone objects: upright prisms over a polygon. GetNearestPoint says whether the point is inside.
#define APIZone_ENTRIES(ENTRY, UNAVAILABLE)                                                        \
    ENTRY(IsObjInZone, bool(GameObjHandle, GetObjParams*, GameObjHandle hObj, GetObjParams*))      \
    ENTRY(IsPointInZone, bool(GameObjHandle, GetObjParams*, const BUVector3& vPoint))              \
    ENTRY(GetDistanceToBoundingSphere,                                                             \
          float(GameObjHandle, GetObjParams*, const BUVector3& vPoint))                            \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCentre, float* pfRadius))    \
    ENTRY(GetLocalSpacePoints,                                                                     \
          void(GameObjHandle, GetObjParams*, u32 & uiCount, const BUVector3** ppPoints))           \
    ENTRY(GetHeight, float(GameObjHandle, GetObjParams*))                                          \
    ENTRY(GetNearestPoint,                                                                         \
          bool(GameObjHandle, GetObjParams*, const BUVector3& vPoint, BUVector3& vNearest))        \
    ENTRY(GetNearestPointOnEdge,                                                                   \
          void(GameObjHandle, GetObjParams*, const BUVector3& vPoint, BUVector3& vNearest))        \
    ENTRY(GetMoodboxHandle, MoodboxHandle(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APIZone, 9);
