#pragma once

#include "Engine/Physic/Modules/PSModuleWithParams.h"

/// Bends a body's velocity along the ground that it touches. It knows no moving platforms.
class PSGroundGrip final
    : public PSModuleWithParams<kPSModuleType_GroundGrip, PSGroundGripParams,
                                kModulePhaseFlag_Update, PSModule::kGroundGripBaseFlags> {
public:
    bool Update(PSManifold* pManifold, float fDeltaT, u32& uiResponse) override;
    void DoAction(u32 uiAction, void* pData) override;

    u32 muiLastUpdate = 0; ///< The physics manager's step count when it last touched ground.
};
