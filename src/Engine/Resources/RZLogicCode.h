#pragma once

#include "API/LogicState.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

/// Names one class of the logic module, and keeps the state table that its instances share.
class RZLogicCodeBC : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_LogicCode;
    static constexpr u32 kClassNameSize = 60;

    RZLogicCodeBC(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    /// The table, for the logic to fill. The first call with a count above 0 decides its size.
    LogicState* GetStatePointers(u32 uiStateCount);

    char mszClassName[kClassNameSize] = {};
    BUHeapArray<LogicState> mpStates;
};

class RZLogicCodeImp : public RZLogicCodeBC {
public:
    using RZLogicCodeBC::RZLogicCodeBC;

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override {}
    [[nodiscard]] u32 GetRezDataSize() const { return kClassNameSize; }
};

class RZLogicCode final : public RZLogicCodeImp {
public:
    BU_POOLED(RZLogicCode, 16, 576, 64, kMemoryHeap_Main);
    using RZLogicCodeImp::RZLogicCodeImp;
};
