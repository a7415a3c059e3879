#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

/// Gives a kind of procedural animation a handle, so that it is played like a keyframed one. The
/// animation manager makes one of each kind, without a name.
class RZAnimProc final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_HAnimProc;
    BU_POOLED(RZAnimProc, 16, 16, 16, kMemoryHeap_Main);

    RZAnimProc(u32 uiCRC, bool bRegister, AnimationType_e uiProcType = {})
        : RZResource(kType, uiCRC, bRegister), muiProcType(uiProcType)
    {
    }

    bool Load(LDChunk&, BUStream&) override { return true; }
    void Unload() override {}

    AnimationType_e muiProcType;
};
