#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjRecords.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BXMatrix.h"

enum BSplineStructIds_e : u32 { kSId_BSplineDefinition = 0xE5F60000 };

/// The flags of a spline's definition.
enum BSplineFlags_e : u32 {
    kBSplineFlag_None = 0,
    kBSplineFlag_Circular = 0x1, ///< The last node joins the first.
};
API_FLAG_OPERATORS(BSplineFlags_e)

/// The axis that a search for the nearest point leaves out. Only the lowest bit set counts.
enum BSplineNearestFlags_e : u32 {
    kBSplineNearest_None = 0,
    kBSplineNearest_IgnoreZ = 0x1,
    kBSplineNearest_IgnoreY = 0x2,
    kBSplineNearest_IgnoreX = 0x4,
};
API_FLAG_OPERATORS(BSplineNearestFlags_e)

/// A node and its two Bezier handles, which are points and not offsets.
struct BSplinePoint {
    BUVector3 vPosition;
    BUVector3 vPosIn;
    BUVector3 vPosOut;
};

/// Where the last sampling ended, so that going a little further is cheap.
struct BSplineCursor {
    float fDistance = 0.0f;
    u32 uiPreviousSample = 0;
    u32 uiValidation = 0; ///< Names the samples that it was made for.
};

struct BSplineDefinition {
    const BSplinePoint* pPoints = nullptr; ///< In the spline's own space.
    u32 uiPointsCount = 0;
    BXMatrix3 matOrientation = ToBXMatrix(BUMatrix3::Identity());
    BUVector3 vPosition{0.0f};
    u32 uiLOD = 0; ///< Samples between two nodes.
    BSplineFlags_e uiDefFlags = kBSplineFlag_None;
    BSplineStructIds_e uiStructId = kSId_BSplineDefinition;
    u32 uiSizeof = sizeof(BSplineDefinition);
};

/// Spline objects. Results are in world space, and a place along a spline is a fraction of its
/// length unless it is called a distance, in metres. Every query may be null.
#define APIBSpline_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Inserts a node before that index, or appends it for an index past the end; in world or the  \
     * spline's space. */                                                                          \
    ENTRY(AddNode,                                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiIndex, const BSplinePoint&, bool bWorldSpace))  \
    /* Removes a node; false for a bad index, or if it would leave fewer than two. */              \
    ENTRY(RemoveNode, bool(GameObjHandle, GetObjParams*, u32 uiIndex))                             \
    /* How many nodes it has; 0 for none. */                                                       \
    ENTRY(GetNodeCount, u32(GameObjHandle, GetObjParams*))                                         \
    /* Its length in metres; 0 for none. */                                                        \
    ENTRY(GetLength, float(GameObjHandle, GetObjParams*))                                          \
    /* A node's parameter block; null for a bad index, a node without one, or none. */             \
    ENTRY(GetNodeData, BaseArgs*(GameObjHandle, GetObjParams*, u32 uiIndex))                       \
    /* Gives a node a copy of this parameter block; null takes it away. */                         \
    ENTRY(SetNodeData, void(GameObjHandle, GetObjParams*, u32 uiIndex, const BaseArgs*))           \
    /* The place nearest a world point (kBSplineNearest_Ignore* leaves an axis out), with its      \
     * point and tangent; 0 for none. */                                                           \
    ENTRY(GetNearestPoint,                                                                         \
          float(GameObjHandle, GetObjParams*, BSplineNearestFlags_e uiFlags,                       \
                const BUVector3& vPoint, BUVector3* pPosition, BUVector3* pTangent))               \
    /* How many samples it takes between two nodes; 0 for none. */                                 \
    ENTRY(GetLOD, u32(GameObjHandle, GetObjParams*))                                               \
    /* How many samples it takes between two nodes, up to 255. */                                  \
    ENTRY(SetLOD, void(GameObjHandle, GetObjParams*, u32 uiLevel))                                 \
    /* The place nearest a sphere's centre if the spline, thickened by its radius, reaches it; -1  \
     * if not. */                                                                                  \
    ENTRY(ContactWithSphere, float(GameObjHandle, GetObjParams*, const BUVector3& vCentre,         \
                                   float fSphereRadius, float fSplineRadius))                      \
    /* Whether its last node joins its first. */                                                   \
    ENTRY(SetCircular, void(GameObjHandle, GetObjParams*, bool))                                   \
    /* Whether its last node joins its first. */                                                   \
    ENTRY(GetCircular, bool(GameObjHandle, GetObjParams*))                                         \
    /* A node's world place and its two handles, either of which may be null; false for a bad      \
     * index. */                                                                                   \
    ENTRY(GetNodePosition, bool(GameObjHandle, GetObjParams*, u32 uiIndex, BUVector3 & vPosition,  \
                                BUVector3 * pIn, BUVector3 * pOut))                                \
    /* Moves a node and its handles; bUpdate rebuilds the samples now, otherwise at the next       \
     * change. */                                                                                  \
    ENTRY(SetNodePosition,                                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiIndex, const BUVector3& vPosition,              \
               const BUVector3& vIn, const BUVector3& vOut, bool bWorldSpace, bool bUpdate))       \
    /* A node's place, as a fraction of the length; 0 for none. */                                 \
    ENTRY(GetNodePosInSpline, float(GameObjHandle, GetObjParams*, u32 uiIndex))                    \
    /* The world point and tangent at a fraction of its length, clamped to [0, 1]; either may be   \
     * null, so may the cursor. */                                                                 \
    ENTRY(GetPos, void(GameObjHandle, GetObjParams*, float fFraction, BUVector3* pPosition,        \
                       BUVector3* pTangent, BSplineCursor*))                                       \
    /* The world point and tangent that many metres along it; a circular one starts again, an open \
     * one stops. */                                                                               \
    ENTRY(GetPosAtDistance, void(GameObjHandle, GetObjParams*, float fDistance,                    \
                                 BUVector3* pPosition, BUVector3* pTangent, BSplineCursor*))       \
    /* Its bounding sphere, centre and radius in metres; either may be null. */                    \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCentre, float* pfRadius))    \
    /* A spline of the calling logic's package from the definition; invalid outside logic. */      \
    ENTRY(Create, GameObjHandle(const BSplineDefinition&))                                         \
    /* GetNearestPoint going on from the cursor for as long as it comes nearer. */                 \
    ENTRY(GetNextNearestPoint, float(GameObjHandle, GetObjParams*, BSplineNearestFlags_e uiFlags,  \
                                     const BUVector3& vPoint, BUVector3* pPosition,                \
                                     BUVector3* pTangent, BSplineCursor*))
API_DECLARE_TABLE(APIBSpline, 20);
