/*
 * Builds the resources for code classes, parameter blocks, raw bytes, lists, curves, sequences,
 * trees and graphs. The last three flatten nested input into records that use indices, with kNone
 * where there is nothing to name. Their optional parameter blocks go to a BlockList, which returns
 * the index to store in the record. The list is therefore written out only after all records are
 * made.
 */
#include "DiscWriter/DWDataResources.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFF;
constexpr size_t kClassNameSize = 60;

/// Collects the blocks that a resource's records name by index.
class BlockList {
public:
    // The index is the count before adding, so blocks are numbered from 0 without gaps. An absent
    // block stores nothing and uses up no number.
    u32 Add(const std::optional<DWParamBlock>& block)
    {
        if (!block)
            return kNone;
        block->Chunk().AppendTo(mChunks);
        return muiCount++;
    }

    [[nodiscard]] u32 Count() const { return muiCount; }
    [[nodiscard]] DWChunk Chunk(u32 uiType) const { return {uiType, mChunks}; }

    // For resources that store the number of blocks nowhere else. DWSequence has it in its header
    // and so uses Chunk.
    [[nodiscard]] DWChunk CountedChunk(u32 uiType) const
    {
        return {uiType, DWChunk::Count(muiCount).Bytes().Bytes(mChunks)};
    }

private:
    DWBytes mChunks;
    u32 muiCount = 0;
};

} // namespace

DWResource DWLogicCode(const std::string& className)
{
    const DWChunk data(kCMChunkType_Logic_Resource, DWBytes().Text(className, kClassNameSize));
    return {kCMChunkType_Gen_LogicLibrary, kCMResourceType_LogicCode, className, {data}};
}

DWResource DWParamBlockResource(const std::string& name, const std::vector<DWParamBlock>& blocks)
{
    const DWChunk data(kCMChunkType_ParamBlock_Header, {DWParamBlockArray(blocks)});
    return {kCMChunkType_Gen_ParamBlockLibrary, kCMResourceType_ParamBlock, name, {data}};
}

DWResource DWBinaryData(const std::string& name, std::span<const u8> bytes)
{
    constexpr u32 kType = kCMChunkType_BinaryData_Header;
    // The first stage holds only the byte count; the bytes themselves are in the second.
    return {.eLibrary = kCMChunkType_Gen_BinaryDataLibrary,
            .uiType = kCMResourceType_BinaryData,
            .name = name,
            .data = {DWChunk(kType, {DWChunk::Count(bytes.size())})},
            .secondStage = {DWChunk(kType, bytes)}};
}

DWResource DWResourcesList(const std::string& name, std::vector<DWReference> members)
{
    return {.eLibrary = kCMChunkType_Gen_ResourcesListLibrary,
            .uiType = kCMResourceType_ResourcesList,
            .name = name,
            .data = {DWChunk(kCMChunkType_ResourcesList)},
            .references = std::move(members)};
}

DWResource DWCurve(const std::string& name, const std::vector<BUVector2>& samples,
                   const std::vector<DWCurveNode>& nodes)
{
    constexpr u32 kType = kCMChunkType_Curve;
    DWBytes sampleBytes;
    for (const BUVector2& vSample : samples)
        sampleBytes << vSample;

    DWChunk data(kType, {DWChunk::Count(nodes.size()), DWChunk(kType, sampleBytes)});
    for (const DWCurveNode& node : nodes) {
        // A node's block lies inside the node's own chunk, so no BlockList is needed. A node
        // without data has just the index.
        DWChunk nodeChunk(kType, {DWChunk(kType, DWBytes().U32(node.uiSampleIndex))});
        if (node.data)
            nodeChunk.Add(node.data->Chunk());
        data.Add(nodeChunk);
    }
    return {kCMChunkType_Gen_CurveLibrary, kCMResourceType_Curve, name, {data}};
}

DWResource DWSequence(const std::string& name, const std::vector<DWSequenceTrack>& tracks)
{
    constexpr u32 kType = kCMChunkType_Sequence;
    BlockList blocks;
    DWChunk trackList(kType);
    u32 uiNodeCount = 0;
    for (const DWSequenceTrack& track : tracks) {
        // The track's block is added before those of its nodes: a first track with two nodes, all
        // with data, gets 0, then 1 and 2.
        const DWChunk header(kType, DWBytes().U32(blocks.Add(track.data)).U32(0));
        DWBytes nodes;
        for (const DWSequenceNode& node : track.nodes)
            nodes.F32(node.fStartTime).F32(node.fEndTime).U32(blocks.Add(node.data));
        trackList.Add(DWChunk(kType, {header, DWChunk(kType, nodes)}));
        uiNodeCount += track.nodes.size();
    }

    DWBytes header;
    header.U32(tracks.size()).U32(uiNodeCount).U32(blocks.Count()).U32(0);
    const DWChunk data(kType, {DWChunk(kType, header), blocks.Chunk(kType), trackList});
    return {kCMChunkType_Gen_SequenceLibrary, kCMResourceType_Sequence, name, {data}};
}

DWResource DWParamTree(const std::string& name, const DWTreeNode& root)
{
    struct Placed {
        const DWTreeNode* pNode;
        u32 uiParent;
    };

    constexpr u32 kType = kCMChunkType_ParamTree;
    BlockList blocks;
    DWBytes records;
    // Breadth first: the list grows while the loop runs over it, which puts siblings side by side.
    // A root with children A and B, where A has a child C, is stored as root, A, B, C.
    std::vector<Placed> placed = {{&root, kNone}};
    for (u32 i = 0; i < placed.size(); ++i) {
        // Copied, as push_back below may move the list.
        const auto [pNode, uiParent] = placed[i];
        const auto siblingAt = [&](u32 j) {
            return j < placed.size() && placed[j].uiParent == placed[i].uiParent ? j : kNone;
        };
        // The children are appended at the end of this round, so the first of them gets the
        // current size as its index: 1 for the root above, 3 for A.
        records.U32(uiParent).U32(pNode->children.empty() ? kNone : placed.size());
        // For the root, i - 1 wraps to the largest u32 and fails the size check, so it gets kNone.
        records.U32(siblingAt(i + 1)).U32(siblingAt(i - 1));
        records.U32(blocks.Add(pNode->data)).U32(kNone).U32(DWNameCRC(pNode->name));
        for (const DWTreeNode& child : pNode->children)
            placed.push_back({&child, i});
    }

    const DWChunk data(kType, {DWChunk(kType, records), blocks.CountedChunk(kType)});
    return {kCMChunkType_Gen_ParamTreeLibrary, kCMResourceType_ParamTree, name, {data}};
}

DWResource DWParamGraph(const std::string& name, const std::vector<DWGraphNode>& nodes)
{
    constexpr u32 kType = kCMChunkType_ParamGraph;
    BlockList blocks;
    DWBytes nodeRecords;
    DWBytes linkRecords;
    u32 uiLinkCount = 0;
    for (u32 i = 0; i < nodes.size(); ++i) {
        const DWGraphNode& node = nodes[i];
        nodeRecords.U32(DWNameCRC(node.name)).U32(blocks.Add(node.data));
        nodeRecords.U32(blocks.Add(node.templateData)).U32(node.links.size());
        // A node's links lie together, so a first index and a count find them: nodes with 2, 0 and
        // 3 links start at 0, kNone and 2.
        nodeRecords.U32(node.links.empty() ? kNone : uiLinkCount).U32(kNone);
        for (const DWGraphLink& link : node.links)
            linkRecords.U32(blocks.Add(link.data)).U32(link.uiToNode).U32(i).U32(kNone);
        uiLinkCount += node.links.size();
    }

    const DWChunk data(kType, {DWChunk(kType, nodeRecords), DWChunk(kType, linkRecords),
                               blocks.CountedChunk(kType)});
    return {kCMChunkType_Gen_ParamGraphLibrary, kCMResourceType_ParamGraph, name, {data}};
}
