#pragma once

#include "Engine/Physic/Modules/PSModule.h"

/// Asks the logic how to soften each collision of its body with another that can move.
class PSCollisionDamper final : public PSModule {
public:
    PSCollisionDamper() : PSModule(kPSModuleType_CollisionDamper, kDefaultBaseFlags) {}

    bool Update(PSManifold* pManifold, float fDeltaT, u32& uiResponse) override;
    void SetParams(const void*) override {}
    void GetParams(void*) override {}
    [[nodiscard]] u32 GetActiveFlags() const override { return kModulePhaseFlag_Update; }
};
