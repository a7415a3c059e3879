#pragma once

#include "Engine/Physic/Modules/PSModule.h"

/// Hands the phases of its body's steps to the logic as messages, in the middle of the step.
class PSRedirector final : public PSModule {
public:
    PSRedirector() : PSModule(kPSModuleType_Redirector, kDefaultBaseFlags) {}

    void PreUpdate(float fDeltaT) override;
    bool Update(PSManifold* pManifold, float fDeltaT, u32& uiResponse) override;
    void PostUpdate(float fDeltaT) override;
    void FinalUpdate(float fDeltaT) override;
    void SetParams(const void* pRecord) override;
    void GetParams(void* pRecord) override;
    [[nodiscard]] u32 GetActiveFlags() const override { return muiFlags; }

private:
    void SendPhase(u32 uiMessage, float fDeltaT) const;

    u32 muiFlags = kModulePhaseFlags_All;
};
