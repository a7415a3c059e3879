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

/// Graph objects. Their nodes and links stay where they are as long as the graph exists.
#define APIGraph_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(FindNodeIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                      \
    ENTRY(GetNode, GOGraphNode*(GameObjHandle, GetObjParams*, u32 uiIndex))                        \
    ENTRY(GetNodes, GOGraphNode*(GameObjHandle, GetObjParams*))                                    \
    ENTRY(GetNodeCount, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(GetLinks, GOGraphLink*(GameObjHandle, GetObjParams*))                                    \
    ENTRY(GetLinkCount, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(GetNodePos, void(GameObjHandle, GetObjParams*, u32 uiIndex, BUVector3 * pRight,          \
                           BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))
API_DECLARE_TABLE(APIGraph, 7);
