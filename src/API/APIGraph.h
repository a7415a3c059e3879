#pragma once

#include "API/APIGameObjRecords.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BXMatrix.h"

struct GOGraphLink;

struct GOGraphNode {
    u32 uiCRC;
    BaseArgs* pData;
    u32 uiLinkCount;
    GOGraphLink* pLinks; ///< Those that leave it.
    u32 uiCustomValue;
    const char* szName;  ///< Empty: names are not kept.
    BUVector3 vPosition; ///< In the graph's own space.
    BXMatrix3 matOrientation;
};

struct GOGraphLink {
    BaseArgs* pData;
    GOGraphNode* pToNode;
    GOGraphNode* pFromNode;
    const char* szName;
};

/// Graph objects. Their nodes and links stay where they are as long as the graph exists. Every
/// query may be null.
#define APIGraph_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* Its node of that name; 0xFFFFFFFF if none. */                                               \
    ENTRY(FindNodeIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                      \
    /* One of its nodes; null for a bad index or none. */                                          \
    ENTRY(GetNode, GOGraphNode*(GameObjHandle, GetObjParams*, u32 uiIndex))                        \
    /* Its nodes; null for none. */                                                                \
    ENTRY(GetNodes, GOGraphNode*(GameObjHandle, GetObjParams*))                                    \
    /* How many nodes it has; 0 for none. */                                                       \
    ENTRY(GetNodeCount, u32(GameObjHandle, GetObjParams*))                                         \
    /* Its links; null for none. */                                                                \
    ENTRY(GetLinks, GOGraphLink*(GameObjHandle, GetObjParams*))                                    \
    /* How many links it has; 0 for none. */                                                       \
    ENTRY(GetLinkCount, u32(GameObjHandle, GetObjParams*))                                         \
    /* A node's world rows, each pointer may be null; nothing for a bad index or none. */          \
    ENTRY(GetNodePos, void(GameObjHandle, GetObjParams*, u32 uiIndex, BUVector3 * pRight,          \
                           BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))
API_DECLARE_TABLE(APIGraph, 7);
