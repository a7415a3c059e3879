#pragma once

#include "Engine/Input/INInputMgrBase.h"
#include "Platform/Pad/KPAD.h"

struct HBMControllerData;

/// The console layer of the input manager: it reads the remotes, drives their motors and watches
/// the HOME button. Operations on one pad ignore a number that is no remote's.
class INInputMgrImp : public INInputMgrBase {
public:
    bool Init();

    /// Controllers live in unscaled time, so the frame's step is not used.
    void Update(float);

    /// Switches every motor off at once, whatever is requested.
    static void StopAllVibrations();

    static void SetWiimoteSensitivity(WiiMoteSensitivities_e eKind, u32 uiPad, float fPlayRadius,
                                      float fSensitivity);
    static void SetWiimoteAllSensitivity(WiiMoteSensitivities_e eKind, float fPlayRadius,
                                         float fSensitivity);
    static bool EnableSimplePairing(bool bEnable);
    void EnablePointer(u32 uiPad, bool bEnable);
    [[nodiscard]] WiiMoteExtensions_e GetExtension(u32 uiPad) const;

    /// The HOME menu needs every pointer while it is open.
    void HandlePointerHomeMenu(bool bEnabling) const;
    void FillHBMControllerData(HBMControllerData& data) const;

    /// Refreshed every few seconds.
    static inline WPADInfo mWPADInfo[kWPADChannelCount] = {};

protected:
    void UpdateVibration(float fDeltaT);

private:
    static constexpr u32 kSampleCount = 16;
    static constexpr float kPadInfoInterval = 5.0f;
    static constexpr float kDisconnectGrace = 0.1f;

    struct Remote {
        KPADStatus controllerStatus[kSampleCount] = {}; ///< Newest first.
        WPADDevice_e eType = kWPADDevice_None;
        float fDisconnectTime = kDisconnectGrace; ///< Seconds since it last answered.
        bool bPointerEnabled = false;             ///< As the logic wishes.
    };

    static void WPADCallback(u32 uiPad, WPADResult_e);
    static void UpdateWPADInfo();

    void UpdateHardwareInput(float fDeltaT);
    void UpdateRemote(u32 uiPad, float fDeltaT);
    void ReadWIIMote(u32 uiPad);
    void PadDisconnected(u32 uiPad);
    void HandleHomeButton() const;

    static inline bool mbCallbackPADInfosDone[kWPADChannelCount] = {true, true, true, true};

    Remote mRemotes[kWPADChannelCount];
    float mfPadInfosUpdateTime = kPadInfoInterval;
};
