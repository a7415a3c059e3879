/*
 * Loads a graph of nodes and one-way links, copies it, and looks up its nodes. The parameter
 * blocks load first, because decoding turns the stored indices into pointers to their data. Nodes
 * and links sit in two flat arrays that point into each other, so neither may be reallocated
 * alone. Copies have arrays of their own but share the blocks through a reference count.
 */
#include "Engine/GameObj/GOGraph.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

namespace {

// Four 32-bit words, a position of three floats and a matrix of nine: 16 + 12 + 36 bytes.
constexpr u32 kStoredNodeSize = 64;
constexpr u32 kStoredLinkSize = 8;

} // namespace

GOGraph::GOGraph(const GOGraph& source) : GOGameObj(source), mpBlocks(source.mpBlocks)
{
    if (mpBlocks)
        mpBlocks->AddRef();
    mpNodes.Assign(source.mpNodes);
    mpLinks.Assign(source.mpLinks);
    // The copied pointers still lead into the source's arrays, so each is turned into an offset
    // there and applied to our own array. The data pointers can stay, as the blocks are shared.
    for (GOGraphNode& node : mpNodes)
        node.pLinks = mpLinks.data() + (node.pLinks - source.mpLinks.data());
    for (GOGraphLink& link : mpLinks) {
        link.pFromNode = mpNodes.data() + (link.pFromNode - source.mpNodes.data());
        link.pToNode = mpNodes.data() + (link.pToNode - source.mpNodes.data());
    }
}

GOGraph::~GOGraph()
{
    if (mpBlocks)
        mpBlocks->Release();
}

bool GOGraph::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GO_Graph)
        return GOGameObj::LoadSubChunk(chunk, stream);

    LDChunk blocks;
    return (chunk.RequireSub(blocks, stream) &&
            gpParamBlockMgrPtr->Load(blocks, stream, false, mpBlocks) &&
            Decode(chunk.ReadSubPayload(stream))) ||
           BUFail("a graph's record is malformed");
}

bool GOGraph::Decode(BUByteReader&& in)
{
    const u32 uiNodeCount = in.U32();
    const u32 uiLinkCount = in.U32();
    // Checked before allocating, so a bad count cannot ask for memory that the record does not
    // back. The sum is 64 bits wide because 0x04000000 nodes of 64 bytes would wrap to 0 in 32.
    if (!in.Expect(u64{uiNodeCount} * kStoredNodeSize + u64{uiLinkCount} * kStoredLinkSize, 1))
        return false;
    mpNodes.Allocate(uiNodeCount);
    mpLinks.Allocate(uiLinkCount);

    std::span<GOGraphLink> unclaimed = mpLinks;
    for (GOGraphNode& node : mpNodes) {
        // The braces evaluate from left to right, so the order of these fields is the order of the
        // record.
        node = {.uiCRC = in.U32(),
                .pData = ReadData(in),
                .uiLinkCount = in.U32(),
                .pLinks = unclaimed.data(),
                .uiCustomValue = in.U32(),
                .szName = GetName(),
                .vPosition = ReadVector3(in),
                .matOrientation = ToBXMatrix(ReadMatrix3(in))};
        // Each node takes its links off the front of what is left. With 5 links and counts of 2
        // and 3, the rest shrinks from 5 to 3 to 0; a remainder at the end fails the record.
        if (node.uiLinkCount > unclaimed.size())
            return false;

        for (GOGraphLink& link : unclaimed.first(node.uiLinkCount)) {
            const u32 uiTo = in.U32();
            if (uiTo >= uiNodeCount)
                return false;
            link = {ReadData(in), &mpNodes[uiTo], &node, GetName()};
        }
        unclaimed = unclaimed.subspan(node.uiLinkCount);
    }
    return in.Require(unclaimed.empty());
}

BaseArgs* GOGraph::ReadData(BUByteReader& in) const
{
    const u32 uiIndex = in.U32();
    const GLParamBlock* pBlock = mpBlocks->GetParamBlock(uiIndex);
    // kNotFound means that there is no data. Another index without a block fails the reader.
    in.Require(pBlock || uiIndex == GLParamBlockArray::kNotFound);
    return pBlock ? pBlock->GetData() : nullptr;
}

u32 GOGraph::FindNodeIndexFromCRC(u32 uiCRC) const
{
    // If two nodes share a CRC, the first one wins.
    for (u32 i = 0; i < mpNodes.GetCount(); ++i) {
        if (mpNodes[i].uiCRC == uiCRC)
            return i;
    }
    return kNotFound;
}

BUMatrix GOGraph::GetNodeMat(u32 uiIndex) const
{
    const GOGraphNode& node = mpNodes[uiIndex];
    return BUMatrix(ToBUMatrix(node.matOrientation), node.vPosition) * GetWorldMat();
}
