#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BXMatrix.h"

enum BSplineStructIds_e : u32 { kSId_BSplineDefinition = 0xE5F60000 };

inline constexpr u32 kBSplineFlag_Circular = 0x1; ///< The last node joins the first.

/// The axis that a search for the nearest point leaves out. Only the lowest bit set counts.
enum BSplineNearestFlags_e : u32 {
    kBSplineNearest_IgnoreZ = 0x1,
    kBSplineNearest_IgnoreY = 0x2,
    kBSplineNearest_IgnoreX = 0x4,
};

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
    u32 uiDefFlags = 0;
    BSplineStructIds_e uiStructId = kSId_BSplineDefinition;
    u32 uiSizeof = sizeof(BSplineDefinition);
};

/// Spline objects. Results are in world space, and a place along a spline is a fraction of its
/// length unless it is called a distance.
#define APIBSpline_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    ENTRY(AddNode,                                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiIndex, const BSplinePoint&, bool bWorldSpace))  \
    ENTRY(RemoveNode, bool(GameObjHandle, GetObjParams*, u32 uiIndex))                             \
    ENTRY(GetNodeCount, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(GetLength, float(GameObjHandle, GetObjParams*))                                          \
    ENTRY(GetNodeData, BaseArgs*(GameObjHandle, GetObjParams*, u32 uiIndex))                       \
    ENTRY(SetNodeData, void(GameObjHandle, GetObjParams*, u32 uiIndex, const BaseArgs*))           \
    ENTRY(GetNearestPoint,                                                                         \
          float(GameObjHandle, GetObjParams*, u32 uiFlags, const BUVector3& vPoint,                \
                BUVector3* pPosition, BUVector3* pTangent))                                        \
    ENTRY(GetLOD, u32(GameObjHandle, GetObjParams*))                                               \
    ENTRY(SetLOD, void(GameObjHandle, GetObjParams*, u32 uiLevel))                                 \
    ENTRY(ContactWithSphere, float(GameObjHandle, GetObjParams*, const BUVector3& vCentre,         \
                                   float fSphereRadius, float fSplineRadius))                      \
    ENTRY(SetCircular, void(GameObjHandle, GetObjParams*, bool))                                   \
    ENTRY(GetCircular, bool(GameObjHandle, GetObjParams*))                                         \
    ENTRY(GetNodePosition, bool(GameObjHandle, GetObjParams*, u32 uiIndex, BUVector3 & vPosition,  \
                                BUVector3 * pIn, BUVector3 * pOut))                                \
    ENTRY(SetNodePosition,                                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiIndex, const BUVector3& vPosition,              \
               const BUVector3& vIn, const BUVector3& vOut, bool bWorldSpace, bool bUpdate))       \
    ENTRY(GetNodePosInSpline, float(GameObjHandle, GetObjParams*, u32 uiIndex))                    \
    ENTRY(GetPos, void(GameObjHandle, GetObjParams*, float fFraction, BUVector3* pPosition,        \
                       BUVector3* pTangent, BSplineCursor*))                                       \
    ENTRY(GetPosAtDistance, void(GameObjHandle, GetObjParams*, float fDistance,                    \
                                 BUVector3* pPosition, BUVector3* pTangent, BSplineCursor*))       \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCentre, float* pfRadius))    \
    ENTRY(Create, GameObjHandle(const BSplineDefinition&))                                         \
    ENTRY(GetNextNearestPoint,                                                                     \
          float(GameObjHandle, GetObjParams*, u32 uiFlags, const BUVector3& vPoint,                \
                BUVector3* pPosition, BUVector3* pTangent, BSplineCursor*))
API_DECLARE_TABLE(APIBSpline, 20);
