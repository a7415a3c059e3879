#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceRecords.h"
#include "API/APIResourceTypes.h"
#include "API/APITable.h"

/// Finding resources, bringing their second-stage data in and out, and reading those that hold data
/// for the logic. What a resource hands out lasts while it is loaded. Every query may be null.
#define APIResource_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* The loaded resource of this type and name; kResourceHandleInvalid if none. */               \
    ENTRY(GetResourceHandleByCRC, ResourceHandle(CMResourceTypes_e, u32 uiCRC))                    \
    /* Asks for the second-stage data of a resource and all it reaches, counted; true for the      \
     * first to ask. */                                                                            \
    ENTRY(LoadDiscardableData, bool(ResourceHandle, RZResDiscardablePriority_e))                   \
    /* Gives that reference back; the data may go when the last one has. */                        \
    ENTRY(UnloadDiscardableData, void(ResourceHandle))                                             \
    /* Whether a resource is loaded, with all it uses if asked; false for a bad handle. */         \
    ENTRY(IsLoaded, bool(ResourceHandle, bool bWithSubResources))                                  \
    /* Makes the first object selected the one told of kMessage_ResourceLoadFailed; none makes it  \
     * nobody. */                                                                                  \
    ENTRY(SetLoadErrorHandler, void(GameObjHandle, GetObjParams*))                                 \
    /* A loaded binary resource's bytes, and their count if the pointer is not null; null (and 0)  \
     * otherwise. */                                                                               \
    ENTRY(GetBinaryData, const void*(ResourceHandle, u32 * puiDataSize))                           \
    /* A loaded sequence's data; null otherwise. */                                                \
    ENTRY(SequenceGetData, const Sequence*(ResourceHandle))                                        \
    /* Not available on this console. */                                                           \
    UNAVAILABLE(SequenceGetTrackName, const char*(ResourceHandle, u32 uiTrack))                    \
    /* A parameter tree's nodes, the root first; null for a bad handle. */                         \
    ENTRY(GetParamTree, ParamTreeNode*(ResourceHandle))                                            \
    /* The tree's node of that name; kParamNodeIndexInvalid if none. */                            \
    ENTRY(ParamTreeFindNodeIndexFromCRC, u32(ResourceHandle, u32 uiCRC))                           \
    /* The graph's node of that name; kParamNodeIndexInvalid if none. */                           \
    ENTRY(ParamGraphFindNodeIndexFromCRC, u32(ResourceHandle, u32 uiCRC))                          \
    /* One node of a parameter graph; null for a bad index or handle. */                           \
    ENTRY(ParamGraphGetNode, ParamGraphNode*(ResourceHandle, u32 uiIndex))                         \
    /* A parameter graph's nodes; null for a bad handle or none. */                                \
    ENTRY(ParamGraphGetNodes, ParamGraphNode*(ResourceHandle))                                     \
    /* How many nodes a parameter graph has; 0 for a bad handle. */                                \
    ENTRY(ParamGraphGetNodeCount, u32(ResourceHandle))                                             \
    /* A parameter graph's links; null for a bad handle. */                                        \
    ENTRY(ParamGraphGetLinks, ParamGraphLink*(ResourceHandle))                                     \
    /* How many links a parameter graph has; 0 for a bad handle. */                                \
    ENTRY(ParamGraphGetLinkCount, u32(ResourceHandle))

API_DECLARE_TABLE(APIResource, 16);
