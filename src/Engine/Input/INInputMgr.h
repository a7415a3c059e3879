#pragma once

#include "Engine/Input/wii/INInputMgr_wii.h"

/// Turns the controllers into arrays of floats for the logic, once a frame. Owned by the engine
/// root.
class INInputMgr final : public INInputMgrImp {
public:
    void Terminate()
    {
        StopAllVibration();
        UpdateVibration(0.0f);
    }
};

inline INInputMgr* gpInputMgrPtr = nullptr;
