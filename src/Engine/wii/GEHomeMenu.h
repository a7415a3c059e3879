#pragma once

#include "Platform/Pad/KPAD.h"

enum HomeMenuStates_e : s32 {
    kHomeMenuState_Inactive,
    kHomeMenuState_Opening,
    kHomeMenuState_OpeningDelay,
    kHomeMenuState_Active,
    kHomeMenuState_Closing,
};

/// The remotes as the menu sees them.
struct HBMControllerData {
    struct {
        const KPADStatus* pSample; ///< Null if the remote is not there.
        WPADDevice_e eDevice;
    } remotes[kWPADChannelCount];
};

/// The menu of the HOME button. Owned by the engine root. It never opens yet.
class GEHomeMenu {
public:
    void Update(float fDeltaT) { mfFadeTime += fDeltaT; }
    void Activate(bool) {}
    void Draw() {}
    void StartBlackOut() {}
    void Terminate() {}

    [[nodiscard]] bool IsUp() const
    {
        return miState == kHomeMenuState_Active || miState == kHomeMenuState_Closing;
    }

    HomeMenuStates_e miState = kHomeMenuState_Inactive;
    float mfFadeTime = 0.0f; ///< Seconds since the button last had an effect.
    bool mbAllowed = false;
    bool mbCreated = false;
};
