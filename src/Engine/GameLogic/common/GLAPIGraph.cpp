/*
 * Answers questions about a graph object by resolving its handle on each call and reading its node
 * or link array; nothing is kept between calls. Without a graph the answer is kNotFound, null,
 * zero or untouched outputs, depending on the entry. The pointers handed out lead into the graph's
 * own arrays, so they are good only as long as those are.
 */
#include "Engine/GameLogic/common/GLAPIGraph.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOGraph.h"

GL_DEFINE_API(APIGraph);

u32 GLAPIGraph::FindNodeIndexFromCRC(GameObjHandle hGraph, GetObjParams* pParams, u32 uiCRC)
{
    const GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    return pGraph ? pGraph->FindNodeIndexFromCRC(uiCRC) : GOGraph::kNotFound;
}

GOGraphNode* GLAPIGraph::GetNode(GameObjHandle hGraph, GetObjParams* pParams, u32 uiIndex)
{
    GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    // The index is unsigned, so one comparison covers the range; an index equal to the count gives
    // null.
    return pGraph && uiIndex < pGraph->mpNodes.GetCount() ? &pGraph->mpNodes[uiIndex] : nullptr;
}

GOGraphNode* GLAPIGraph::GetNodes(GameObjHandle hGraph, GetObjParams* pParams)
{
    GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    return pGraph ? pGraph->mpNodes.data() : nullptr;
}

u32 GLAPIGraph::GetNodeCount(GameObjHandle hGraph, GetObjParams* pParams)
{
    const GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    return pGraph ? pGraph->mpNodes.GetCount() : 0;
}

GOGraphLink* GLAPIGraph::GetLinks(GameObjHandle hGraph, GetObjParams* pParams)
{
    GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    return pGraph ? pGraph->mpLinks.data() : nullptr;
}

u32 GLAPIGraph::GetLinkCount(GameObjHandle hGraph, GetObjParams* pParams)
{
    const GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    return pGraph ? pGraph->mpLinks.GetCount() : 0;
}

void GLAPIGraph::GetNodePos(GameObjHandle hGraph, GetObjParams* pParams, u32 uiIndex,
                            BUVector3* pRight, BUVector3* pUp, BUVector3* pAt, BUVector3* pTrans)
{
    const GOGraph* pGraph = GLAPIResolveObj<GOGraph>(hGraph, pParams);
    // With a missing graph or a bad index the outputs keep their old values.
    if (pGraph && uiIndex < pGraph->mpNodes.GetCount())
        GLAPIStoreRows(pGraph->GetNodeMat(uiIndex), pRight, pUp, pAt, pTrans);
}
