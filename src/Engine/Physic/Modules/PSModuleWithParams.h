#pragma once

#include "Engine/Physic/Modules/PSModule.h"

#include <cstring>

/// A module that keeps its parameters as the logic's own record, and acts in fixed phases.
template <PSModuleTypes_e kModuleType, class Params, u32 kPhases,
          u32 kBaseFlags = PSModule::kDefaultBaseFlags>
class PSModuleWithParams : public PSModule {
public:
    PSModuleWithParams() : PSModule(kModuleType, kBaseFlags) {}

    void SetParams(const void* pRecord) override { mParams = Read(pRecord); }
    void GetParams(void* pRecord) override { Write(pRecord); }
    [[nodiscard]] u32 GetActiveFlags() const final { return kPhases; }

protected:
    /// What a null or a short record lacks has its default.
    [[nodiscard]] static Params Read(const void* pRecord, u32 uiSize = sizeof(Params))
    {
        Params params;
        if (pRecord)
            std::memcpy(static_cast<void*>(&params), pRecord, uiSize);
        return params;
    }

    /// Leaves the record's header alone.
    void Write(void* pRecord, u32 uiSize = sizeof(Params)) const
    {
        std::memcpy(static_cast<u8*>(pRecord) + kHeaderSize,
                    reinterpret_cast<const u8*>(&mParams) + kHeaderSize, uiSize - kHeaderSize);
    }

    /// The size that a record gives in its header; the present one for null.
    [[nodiscard]] static u32 GetStatedSize(const void* pRecord)
    {
        return Read(pRecord, kHeaderSize).uiSizeof;
    }

    Params mParams;

private:
    static constexpr u32 kHeaderSize = 2 * sizeof(u32);
};

// These only keep their parameters for the logic.

using PSCamera =
    PSModuleWithParams<kPSModuleType_Camera, PSCameraParams,
                       kModulePhaseFlag_Pre | kModulePhaseFlag_Post, PSModule::kCameraBaseFlags>;
using PSAirGrip = PSModuleWithParams<kPSModuleType_AirGrip, PSAirGripParams, kModulePhaseFlag_Pre>;
using PSRagdollToBasePosition =
    PSModuleWithParams<kPSModuleType_RagdollToBasePosition, PSRagdollToBasePositionParams,
                       kModulePhaseFlag_Pre>;
