#pragma once

#include "Platform/Types.h"

enum HomeMenuStates_e : s32 {
    kHomeMenuState_Inactive,
    kHomeMenuState_Opening,
    kHomeMenuState_OpeningDelay,
    kHomeMenuState_Active,
    kHomeMenuState_Closing,
};

/// The menu of the HOME button. Owned by the engine root. It never opens yet.
class GEHomeMenu {
public:
    void Update() {}
    void Draw() {}
    void StartBlackOut() {}
    void Terminate() {}

    HomeMenuStates_e miState = kHomeMenuState_Inactive;
};
