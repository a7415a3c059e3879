/*
 * Turns a chunk's flat node records into a tree of pointers within one array. Load reads the node
 * payload, then the parameter blocks, and links the nodes in stored order. A parallel array of
 * name CRCs shares the nodes' indices, so a search there yields a node index. The pointers lead
 * into the node and block storage, and Unload drops all of it together.
 */
#include "Engine/Resources/RZParamTree.h"

#include "Engine/Loading/LDChunk.h"

namespace {

struct CMChunkParamTreeNodeDesc {
    static constexpr u32 kStoredSize = 28;

    u32 uiParentIndex;
    u32 uiChildIndex;
    u32 uiNextIndex;
    u32 uiPrevIndex;
    u32 uiDataIndex;
    u32 uiNameStartOffset;
    u32 uiNodeCRC;
};

CMChunkParamTreeNodeDesc ReadNodeDesc(BUByteReader& in)
{
    return {in.U32(), in.U32(), in.U32(), in.U32(), in.U32(), in.U32(), in.U32()};
}

} // namespace

bool RZParamTree::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    if (!in.Ok() || !mppParamBlocks.LoadCounted(chunk, stream))
        return false;

    const u32 uiCount = static_cast<u32>(in.Size() / CMChunkParamTreeNodeDesc::kStoredSize);
    mpNodes.Allocate(uiCount);
    mpuiNodeCRCs.Allocate(uiCount);
    // An index at or past the count stands for no node and becomes null, so a stored link cannot
    // lead outside the array.
    const auto nodeAt = [&](u32 uiIndex) {
        return uiIndex < uiCount ? &mpNodes[uiIndex] : nullptr;
    };

    // A parent counts its first child, and each child that has a next sibling counts that one.
    for (u32 i = 0; i < uiCount; ++i) {
        const CMChunkParamTreeNodeDesc desc = ReadNodeDesc(in);
        ParamTreeNode& node = mpNodes[i];
        node.pParent = nodeAt(desc.uiParentIndex);
        node.pChildren = nodeAt(desc.uiChildIndex);
        node.uiChildCount = node.pChildren ? 1 : 0;
        node.pData = mppParamBlocks.GetData(desc.uiDataIndex);
        // Parents have to be stored before their children, because the assignment above starts a
        // node's count afresh. With children A, B and C, the parent starts at 1, A and B add one
        // each, and C, having no next sibling, leaves it at 3.
        if (node.pParent && nodeAt(desc.uiNextIndex))
            ++node.pParent->uiChildCount;
        mpuiNodeCRCs[i] = desc.uiNodeCRC;
    }

    for (const ParamTreeNode& node : mpNodes) {
        if (!HasChildrenInRange(node))
            return BUFail("the children of a tree node are out of range");
    }
    return true;
}

bool RZParamTree::HasChildrenInRange(const ParamTreeNode& node) const
{
    // Treats the children as a run that starts at the first child. Of 10 nodes with the first
    // child at index 7, at most 3 can be children; without a first child the count must be 0.
    return node.uiChildCount <= (node.pChildren ? mpNodes.end() - node.pChildren : 0);
}

void RZParamTree::Unload()
{
    mpNodes.Destroy();
    mpuiNodeCRCs.Destroy();
    mppParamBlocks.Unload();
}

u32 RZParamTree::FindNodeIndexFromCRC(u32 uiCRC) const
{
    const u32 uiIndex = mpuiNodeCRCs.LinearFind(uiCRC);
    return uiIndex < mpuiNodeCRCs.GetCount() ? uiIndex : kParamNodeIndexInvalid;
}
