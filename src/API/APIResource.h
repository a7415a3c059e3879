#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceRecords.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"

/// Finding resources, bringing their second-stage data in and out, and reading those that hold data
/// for the logic. What a resource hands out lasts while it is loaded.
#define APIResource_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(GetResourceHandleByCRC, ResourceHandle(CMResourceTypes_e, u32 uiCRC))                    \
    ENTRY(LoadDiscardableData, bool(ResourceHandle, RZResDiscardablePriority_e))                   \
    ENTRY(UnloadDiscardableData, void(ResourceHandle))                                             \
    ENTRY(IsLoaded, bool(ResourceHandle, bool bWithSubResources))                                  \
    ENTRY(SetLoadErrorHandler, void(GameObjHandle, GetObjParams*))                                 \
    ENTRY(GetBinaryData, const void*(ResourceHandle, u32 * puiDataSize))                           \
    ENTRY(SequenceGetData, const Sequence*(ResourceHandle))                                        \
    UNAVAILABLE(SequenceGetTrackName, const char*(ResourceHandle, u32 uiTrack))                    \
    ENTRY(GetParamTree, ParamTreeNode*(ResourceHandle))                                            \
    ENTRY(ParamTreeFindNodeIndexFromCRC, u32(ResourceHandle, u32 uiCRC))                           \
    ENTRY(ParamGraphFindNodeIndexFromCRC, u32(ResourceHandle, u32 uiCRC))                          \
    ENTRY(ParamGraphGetNode, ParamGraphNode*(ResourceHandle, u32 uiIndex))                         \
    ENTRY(ParamGraphGetNodes, ParamGraphNode*(ResourceHandle))                                     \
    ENTRY(ParamGraphGetNodeCount, u32(ResourceHandle))                                             \
    ENTRY(ParamGraphGetLinks, ParamGraphLink*(ResourceHandle))                                     \
    ENTRY(ParamGraphGetLinkCount, u32(ResourceHandle))

API_DECLARE_TABLE(APIResource, 16);
