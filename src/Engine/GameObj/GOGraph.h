#pragma once

#include "API/APIGraph.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/GameObj/GOGameObj.h"

class BUByteReader;

/// Named places and one-way links between them, for the logic to make sense of.
class GOGraph final : public GOGameObj {
public:
    BU_POOLED(GOGraph, 16, 8, 8, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Graph;
    static constexpr u32 kNotFound = 0xFFFFFFFF;

    GOGraph() : GOGameObj(kType) {}
    ~GOGraph() override;
    [[nodiscard]] GOGameObj* Clone() const override { return new GOGraph(*this); }

    [[nodiscard]] u32 FindNodeIndexFromCRC(u32 uiCRC) const;

    /// In world space. The index must be in range.
    [[nodiscard]] BUMatrix GetNodeMat(u32 uiIndex) const;

    BUHeapArray<GOGraphNode> mpNodes;
    BUHeapArray<GOGraphLink> mpLinks; ///< In the order of the nodes that they leave.

private:
    GOGraph(const GOGraph& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    bool Decode(BUByteReader&& in);
    BaseArgs* ReadData(BUByteReader& in) const;

    GLParamBlockArray* mpBlocks = nullptr; ///< The data of the nodes and links.
};
