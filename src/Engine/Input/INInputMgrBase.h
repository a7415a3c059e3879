#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIInputTypes.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

struct INVibration {
    u32 uiPad;
    VibrationTypes_e eType;
    VibrationFreqs_e eFreq;
    VibrationEnveloppe Enveloppe;
    float fTimeLeft; ///< Seconds.
};

/// The portable layer of the input manager: the pads' arrays, the vibration requests and the
/// frame's message. Updated on the main thread; other threads take `mUpdateCS`.
class INInputMgrBase {
public:
    /// False if the pad has no free request, or vibration is switched off.
    bool AddVibration(u32 uiPad, VibrationTypes_e eType, VibrationFreqs_e eFreq,
                      const VibrationEnveloppe& enveloppe);
    /// Drops all requests; the motors follow with the next update.
    void StopAllVibration();

    [[nodiscard]] bool IsPadConnected(u32 uiPad) const { return muiConnectedPads >> uiPad & 1; }

    float* mpfHWGamePadInput[kMaxPads];
    float* mpfLastHWGamePadInput[kMaxPads];
    u32 muiNbGamePad = 0;
    float* mpfInput = nullptr; ///< The logic's, like the next.
    float* mpfLastInput = nullptr;
    u32 muiNbLogicInput = 0;
    u32 muiConnectedPads = 0;
    u32 muiEnabledPads = ~0u;
    u32 muiUnsupportedPadsMask = 0;
    float mfFlipX = 1.0f; ///< -1 mirrors every horizontal direction.
    GameObjHandle mhLogicInputMgrHandle = kGameObjHandleInvalid;
    InputReadMasks mReadMasks = {};
    bool mVibrationEnabled = true;
    BUCriticalSection mUpdateCS;

protected:
    INInputMgrBase();

    /// Makes this frame's state the last frame's, and clears the pads' arrays.
    void PreUpdate();
    /// Tells the logic.
    void PostUpdate();

    void PadConnected(u32 uiPad) { muiConnectedPads |= 1u << uiPad; }
    void PadDisconnected(u32 uiPad) { muiConnectedPads &= ~(1u << uiPad); }
    void KeepLastState(u32 uiPad);

    /// Lets time pass for a pad's requests. True if one of them wants the motor on.
    [[nodiscard]] bool AdvanceVibrations(u32 uiPad, float fDeltaT);

private:
    static constexpr u32 kVibrationsPerPad = 15;

    float mfPadData[2][kMaxPads][kPadInput_Count] = {};
    INVibration mVibrations[kMaxPads][kVibrationsPerPad] = {};
};
