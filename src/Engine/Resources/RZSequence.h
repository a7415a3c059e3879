/*
 * Declares a sequence resource that owns its tracks, nodes and parameter blocks, and exposes them
 * as a plain record of counts and pointers. Load fills them and Unload clears them together.
 */
#pragma once

#include "API/APIResourceRecords.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZParamBlockList.h"
#include "Engine/Resources/RZResource.h"

class BUByteReader;

/// A timeline of tracks and nodes, which only the logic interprets.
class RZSequence final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Sequence;
    BU_POOLED(RZSequence, 16, 16, 8, kMemoryHeap_Main);

    RZSequence(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    // Points into the arrays below, so it is valid only between a successful Load and Unload.
    Sequence mSequence = {};

private:
    [[nodiscard]] bool LoadTrack(LDChunk& chunk, BUStream& stream, SequenceTrack& track,
                                 std::span<SequenceNode>& freeNodes) const;
    [[nodiscard]] BaseArgs* ReadData(BUByteReader& in) const;

    BUHeapArray<SequenceTrack> mpTracks;
    BUHeapArray<SequenceNode> mpNodes; ///< Track after track.
    RZParamBlockList mppParamBlocks;
};
