#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APITable.h"

using MoodboxHandle = u32;
inline constexpr MoodboxHandle kMoodboxHandleInvalid = 0xFFFFFFFF;

/// Zone objects: upright prisms over a polygon. Points are in world space and metres. Every query
/// may be null.
#define APIZone_ENTRIES(ENTRY, UNAVAILABLE)                                                        \
    /* Whether the place of any object selected lies inside any zone selected. */                  \
    ENTRY(IsObjInZone, bool(GameObjHandle, GetObjParams*, GameObjHandle hObj, GetObjParams*))      \
    /* Whether a world point lies inside any zone selected. */                                     \
    ENTRY(IsPointInZone, bool(GameObjHandle, GetObjParams*, const BUVector3& vPoint))              \
    /* Metres from a world point to the zone's bounding sphere, 0 inside it; 0 for none. */        \
    ENTRY(GetDistanceToBoundingSphere,                                                             \
          float(GameObjHandle, GetObjParams*, const BUVector3& vPoint))                            \
    /* Its bounding sphere in the world, centre and radius in metres; either may be null. */       \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCentre, float* pfRadius))    \
    /* Its polygon's corners in its own space, owned by the zone; count 0 for none (the points     \
     * pointer may be null). */                                                                    \
    ENTRY(GetLocalSpacePoints,                                                                     \
          void(GameObjHandle, GetObjParams*, u32 & uiCount, const BUVector3** ppPoints))           \
    /* How tall its prism is, in metres; 0 for none. */                                            \
    ENTRY(GetHeight, float(GameObjHandle, GetObjParams*))                                          \
    /* Whether the point is inside, and so its own nearest; otherwise the zone's nearest point.    \
     * The point itself for none. */                                                               \
    ENTRY(GetNearestPoint,                                                                         \
          bool(GameObjHandle, GetObjParams*, const BUVector3& vPoint, BUVector3& vNearest))        \
    /* The nearest world point on its walls; the point itself for none. */                         \
    ENTRY(GetNearestPointOnEdge,                                                                   \
          void(GameObjHandle, GetObjParams*, const BUVector3& vPoint, BUVector3& vNearest))        \
    /* Always kMoodboxHandleInvalid: this console has no mood boxes. */                            \
    ENTRY(GetMoodboxHandle, MoodboxHandle(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APIZone, 9);
