/*
 * Reads a sequence from its chunk: first the counts, then the parameter blocks, then the tracks
 * with their nodes. The blocks must come first, because tracks and nodes name their data by index
 * into them. All nodes share one array, from which each track takes the next run.
 */
#include "Engine/Resources/RZSequence.h"

#include "Engine/Loading/LDChunk.h"

namespace {

constexpr u32 kMaxCount = 0xFFFF;
constexpr u32 kNodeSize = 12;

} // namespace

bool RZSequence::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload header = chunk.ReadSubPayload(stream);
    const u32 uiTrackCount = header.U32();
    const u32 uiNodeCount = header.U32();
    const u32 uiParamBlockCount = header.U32();
    // Each node takes 12 bytes, so 120 bytes left allow at most 10 nodes. This is checked before
    // the arrays are allocated.
    if (!header.Ok() || uiTrackCount > kMaxCount || uiParamBlockCount > kMaxCount ||
        uiNodeCount > chunk.Remaining(stream) / kNodeSize)
        return BUFail("the sequence's counts are out of range");

    LDChunk sub;
    if (!chunk.RequireSub(sub, stream) || !mppParamBlocks.Load(sub, stream, uiParamBlockCount) ||
        !chunk.RequireSub(sub, stream))
        return false;

    mpTracks.Allocate(uiTrackCount);
    mpNodes.Allocate(uiNodeCount);
    // Shrinks from the front as tracks take their nodes. The array is not resized afterwards, so
    // the tracks' pointers into it hold.
    std::span<SequenceNode> freeNodes = mpNodes;
    for (SequenceTrack& track : mpTracks) {
        LDChunk trackChunk;
        if (!sub.RequireSub(trackChunk, stream) || !LoadTrack(trackChunk, stream, track, freeNodes))
            return false;
    }
    mSequence = {uiTrackCount, mpTracks.data()};
    return true;
}

bool RZSequence::LoadTrack(LDChunk& chunk, BUStream& stream, SequenceTrack& track,
                           std::span<SequenceNode>& freeNodes) const
{
    LDPayload header = chunk.ReadSubPayload(stream);
    track.pData = ReadData(header);

    LDPayload in = chunk.ReadSubPayload(stream);
    track.uiNodeCount = static_cast<u32>(in.Size() / kNodeSize);
    if (track.uiNodeCount > freeNodes.size())
        return BUFail("the sequence's tracks have more nodes than it counts");

    track.pNodes = track.uiNodeCount != 0 ? freeNodes.data() : nullptr;
    for (SequenceNode& node : freeNodes.first(track.uiNodeCount)) {
        node.fStartTime = in.F32();
        node.fEndTime = in.F32();
        node.pData = ReadData(in);
    }
    freeNodes = freeNodes.subspan(track.uiNodeCount);
    return (header.Ok() && in.Ok()) || BUFail("a track names a parameter block that is not there");
}

BaseArgs* RZSequence::ReadData(BUByteReader& in) const
{
    const u32 uiIndex = in.U32();
    // A bad index makes the reader fail, which LoadTrack reports once all of the track's nodes are
    // read.
    in.Require(mppParamBlocks.Has(uiIndex));
    return mppParamBlocks.GetData(uiIndex);
}

void RZSequence::Unload()
{
    mSequence = {};
    mppParamBlocks.Unload();
    mpTracks.Destroy();
    mpNodes.Destroy();
}
