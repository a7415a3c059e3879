/*
 * Builds a graph whose stored indices become pointers into the resource's own arrays. The
 * parameter blocks are loaded and both arrays allocated before any record is decoded, because
 * links point to nodes and nodes to links. The arrays must then stay in place until Unload.
 */
#include "Engine/Resources/RZParamGraph.h"

#include "Engine/Loading/LDChunk.h"

namespace {

constexpr u32 kNodeSize = 24;
constexpr u32 kLinkSize = 16;
constexpr u32 kNameOffsetSize = 4;

template <class T>
T* ItemAt(BUHeapArray<T>& items, u32 uiIndex)
{
    // An index out of range becomes null. DecodeLink accepts that for either end, DecodeNode only
    // for a node without links.
    return uiIndex < items.GetCount() ? &items[uiIndex] : nullptr;
}

} // namespace

bool RZParamGraph::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload nodes = chunk.ReadSubPayload(stream);
    LDPayload links = chunk.ReadSubPayload(stream);
    if (!nodes.Ok() || !links.Ok() || !mppParamBlocks.LoadCounted(chunk, stream))
        return false;

    mpNodes.Allocate(static_cast<u32>(nodes.Size() / kNodeSize));
    mpLinks.Allocate(static_cast<u32>(links.Size() / kLinkSize));
    for (ParamGraphLink& link : mpLinks)
        DecodeLink(links, link);
    for (ParamGraphNode& node : mpNodes) {
        if (!DecodeNode(nodes, node))
            return BUFail("the links of a graph node are out of range");
    }
    return true;
}

bool RZParamGraph::DecodeNode(BUByteReader& in, ParamGraphNode& node)
{
    node.uiCRC = in.U32();
    node.pData = mppParamBlocks.GetData(in.U32());
    node.pTemplateData = mppParamBlocks.GetData(in.U32());
    node.uiLinkCount = in.U32();
    node.pLinks = ItemAt(mpLinks, in.U32());
    in.Skip(kNameOffsetSize);
    // With 10 links in all, a node whose links start at index 7 may have up to 3.
    return node.uiLinkCount <= (node.pLinks ? mpLinks.end() - node.pLinks : 0);
}

void RZParamGraph::DecodeLink(BUByteReader& in, ParamGraphLink& link)
{
    link.pData = mppParamBlocks.GetData(in.U32());
    link.pToNode = ItemAt(mpNodes, in.U32());
    link.pFromNode = ItemAt(mpNodes, in.U32());
    in.Skip(kNameOffsetSize);
}

void RZParamGraph::Unload()
{
    mpNodes.Destroy();
    mpLinks.Destroy();
    mppParamBlocks.Unload();
}

u32 RZParamGraph::FindNodeIndexFromCRC(u32 uiCRC) const
{
    // A linear search, so the first of several nodes with the same CRC is found.
    for (u32 i = 0; i < mpNodes.GetCount(); ++i) {
        if (mpNodes[i].uiCRC == uiCRC)
            return i;
    }
    return kParamNodeIndexInvalid;
}
