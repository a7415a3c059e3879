/*
 * Gives the game logic handles to resources, control over their discardable data and direct access
 * to their contents. Most readers turn the handle into a typed pointer and answer null, 0 or an
 * invalid index when that fails. Binary data and sequences are handed out only once loaded,
 * whereas the tree and graph readers make no such test. Pointers returned here lead into the
 * resource itself, so they hold only as long as it keeps its data.
 */
#include "Engine/GameLogic/common/GLAPIResource.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Resources/RZParamGraph.h"
#include "Engine/Resources/RZParamTree.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZSequence.h"

GL_DEFINE_API(APIResource);

ResourceHandle GLAPIResource::GetResourceHandleByCRC(CMResourceTypes_e eType, u32 uiCRC)
{
    return gpResourceMgrPtr->GetResourceHandleByCRC(eType, uiCRC);
}

// Acquires the data that UnloadDiscardableData releases, so the two calls belong in pairs.
bool GLAPIResource::LoadDiscardableData(ResourceHandle hResource,
                                        RZResDiscardablePriority_e ePriority)
{
    return gpResourceMgrPtr->AcquireDiscardableData(hResource, true, ePriority, false);
}

void GLAPIResource::UnloadDiscardableData(ResourceHandle hResource)
{
    gpResourceMgrPtr->ReleaseDiscardableData(hResource, true);
}

bool GLAPIResource::IsLoaded(ResourceHandle hResource, bool bWithSubResources)
{
    const RZResource* pResource = RZFromHandle(hResource);
    return pResource && pResource->IsResLoaded(bWithSubResources);
}

void GLAPIResource::SetLoadErrorHandler(GameObjHandle hObj, GetObjParams* pParams)
{
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // A handle is stored rather than a pointer. If nothing matches, the previous handler is
    // cleared, not kept.
    gpResourceMgrPtr->mhLogicHandle = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

const void* GLAPIResource::GetBinaryData(ResourceHandle hData, u32* puiDataSize)
{
    const auto* pData = RZFromHandle<RZBinaryData>(hData);
    // Passing false asks about the resource alone and leaves its sub-resources out.
    const char* pBytes = pData && pData->IsResLoaded(false) ? pData->mData.pData : nullptr;
    // The size follows the returned pointer: whenever the result is null, the size is 0, even if
    // the resource exists but is not loaded yet.
    if (puiDataSize)
        *puiDataSize = pBytes ? pData->GetRezDataSize() : 0;
    return pBytes;
}

const Sequence* GLAPIResource::SequenceGetData(ResourceHandle hSequence)
{
    const auto* pSequence = RZFromHandle<RZSequence>(hSequence);
    return pSequence && pSequence->IsResLoaded(false) ? &pSequence->mSequence : nullptr;
}

ParamTreeNode* GLAPIResource::GetParamTree(ResourceHandle hTree)
{
    auto* pTree = RZFromHandle<RZParamTree>(hTree);
    // Points to the first node of the tree's array; the number of nodes is not reported.
    return pTree ? pTree->mpNodes.data() : nullptr;
}

u32 GLAPIResource::ParamTreeFindNodeIndexFromCRC(ResourceHandle hTree, u32 uiCRC)
{
    const auto* pTree = RZFromHandle<RZParamTree>(hTree);
    // The same invalid index is returned for a handle that gives no tree.
    return pTree ? pTree->FindNodeIndexFromCRC(uiCRC) : kParamNodeIndexInvalid;
}

u32 GLAPIResource::ParamGraphFindNodeIndexFromCRC(ResourceHandle hGraph, u32 uiCRC)
{
    const auto* pGraph = RZFromHandle<RZParamGraph>(hGraph);
    return pGraph ? pGraph->FindNodeIndexFromCRC(uiCRC) : kParamNodeIndexInvalid;
}

ParamGraphNode* GLAPIResource::ParamGraphGetNode(ResourceHandle hGraph, u32 uiIndex)
{
    auto* pGraph = RZFromHandle<RZParamGraph>(hGraph);
    // With 5 nodes, indices 0 to 4 give a node and 5 gives null. The handle is tested first, so
    // the count is never read through null.
    return pGraph && uiIndex < pGraph->mpNodes.GetCount() ? &pGraph->mpNodes[uiIndex] : nullptr;
}

ParamGraphNode* GLAPIResource::ParamGraphGetNodes(ResourceHandle hGraph)
{
    // The address of node 0 is also the start of the array. An empty graph gives null, because
    // index 0 is not below a count of 0.
    return ParamGraphGetNode(hGraph, 0);
}

u32 GLAPIResource::ParamGraphGetNodeCount(ResourceHandle hGraph)
{
    const auto* pGraph = RZFromHandle<RZParamGraph>(hGraph);
    return pGraph ? pGraph->mpNodes.GetCount() : 0;
}

ParamGraphLink* GLAPIResource::ParamGraphGetLinks(ResourceHandle hGraph)
{
    auto* pGraph = RZFromHandle<RZParamGraph>(hGraph);
    // There is no index check as there is for the nodes, so ParamGraphGetLinkCount must tell
    // whether there is a link to read.
    return pGraph ? pGraph->mpLinks.data() : nullptr;
}

u32 GLAPIResource::ParamGraphGetLinkCount(ResourceHandle hGraph)
{
    const auto* pGraph = RZFromHandle<RZParamGraph>(hGraph);
    return pGraph ? pGraph->mpLinks.GetCount() : 0;
}
