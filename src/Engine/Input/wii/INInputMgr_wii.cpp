/*
 * Polls the Wii remotes once a frame and turns their state into pad arrays, motor commands and
 * HOME menu actions. Update drives it all under the update lock: the old state is saved, each
 * remote is probed and read, and the motors follow the vibration requests. The lock is let go
 * before the logic gets its message. Remote information is fetched asynchronously on a slower
 * beat, with one flag per channel to keep requests from overlapping. The pointer setting wished
 * for by the logic is stored apart from the hardware's, so that the HOME menu can override it and
 * later restore it.
 */
#include "Engine/Input/wii/INInputMgr_wii.h"

#include "API/APIMessages.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Input/wii/INPadArray_wii.h"

#include <bit>
#include <utility>

namespace {

// Pad numbers run through the remotes first and then the GameCube ports: with four remote
// channels, pad 5 is port 1.
void ControlMotor(u32 uiPad, bool bOn)
{
    if (uiPad < kWPADChannelCount)
        WPADControlMotor(uiPad, bOn);
    else
        PADControlMotor(uiPad - kWPADChannelCount, bOn);
}

void SwitchPointer(u32 uiPad, bool bOn)
{
    if (bOn)
        KPADEnableDPD(uiPad);
    else
        KPADDisableDPD(uiPad);
}

} // namespace

bool INInputMgrImp::Init()
{
    KPADInit();
    KPADReset();
    return true;
}

void INInputMgrImp::Update(float)
{
    const float fDeltaT = gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta;
    BUScopedLock lock(mUpdateCS);
    PreUpdate();
    UpdateHardwareInput(fDeltaT);
    // While the menu is up, requests neither age nor reach the motors from here.
    if (!gpEngineMgrPtr->mHomeMenu.IsUp())
        UpdateVibration(fDeltaT);

    mfPadInfosUpdateTime -= fDeltaT;
    if (mfPadInfosUpdateTime < 0.0f) {
        mfPadInfosUpdateTime = kPadInfoInterval;
        UpdateWPADInfo();
    }
    // The receiver's handler runs without the lock, so it does not hold up threads waiting for it.
    lock.Release();
    PostUpdate();
}

void INInputMgrImp::UpdateHardwareInput(float fDeltaT)
{
    for (u32 uiPad = 0; uiPad < kWPADChannelCount; ++uiPad)
        UpdateRemote(uiPad, fDeltaT);
    // Counted after all remotes are updated. A remote within its grace time still has its bit set
    // and is included.
    muiNbGamePad = std::popcount(muiConnectedPads);
}

void INInputMgrImp::UpdateRemote(u32 uiPad, float fDeltaT)
{
    Remote& remote = mRemotes[uiPad];
    WPADDevice_e eType = kWPADDevice_None;
    const WPADResult_e eResult = WPADProbe(uiPad, &eType);
    const bool bAnswers = eResult == kWPADResult_Ok || eResult == kWPADResult_Busy;

    // With steps of 0.03 s the old state is kept for four updates, and the fifth finds 0.12 and
    // disconnects. The time starts at the full grace, so a channel that never had a remote is not
    // taken for a brief dropout.
    if (eResult == kWPADResult_NoController && remote.fDisconnectTime < kDisconnectGrace) {
        // A hiccup of the radio must not let go of the player's buttons.
        remote.fDisconnectTime += fDeltaT;
        KeepLastState(uiPad);
    } else if (!bAnswers || eType == kWPADDevice_None) {
        // The pad's array stays at the zeros from PreUpdate, so all its buttons read as released.
        PadDisconnected(uiPad);
    } else if (!(muiEnabledPads >> uiPad & 1)) {
        WPADDisconnect(uiPad);
        PadDisconnected(uiPad);
    } else {
        PadConnected(uiPad);
        // Set before the read, because ReadWIIMote picks the parts of the sample to use by this
        // type.
        remote.eType = eType;
        remote.fDisconnectTime = 0.0f;
        ReadWIIMote(uiPad);
    }
}

void INInputMgrImp::PadDisconnected(u32 uiPad)
{
    INInputMgrBase::PadDisconnected(uiPad);
    mRemotes[uiPad].eType = kWPADDevice_None;
}

void INInputMgrImp::ReadWIIMote(u32 uiPad)
{
    Remote& remote = mRemotes[uiPad];
    // KPADRead returns the number of samples. Zero means nothing new since the last call, not a
    // lost remote.
    if (KPADRead(uiPad, remote.controllerStatus, kSampleCount) == 0) {
        KeepLastState(uiPad);
        return;
    }
    INFillPadArray(mpfHWGamePadInput[uiPad], remote.controllerStatus[0], remote.eType, mfFlipX);
    if (INIsHomePressed(remote.controllerStatus[0], remote.eType))
        HandleHomeButton();
}

// A press toggles the menu if it is allowed, created and has rested over 1.5 seconds. Otherwise
// the logic is told of the refusal and the timer restarts, so repeated presses do not send a
// stream of refusals.
void INInputMgrImp::HandleHomeButton() const
{
    constexpr float kRestTime = 1.5f;
    GEHomeMenu& menu = gpEngineMgrPtr->mHomeMenu;
    if (menu.mfFadeTime > kRestTime && menu.mbAllowed && menu.mbCreated) {
        menu.Activate(menu.miState != kHomeMenuState_Active);
        return;
    }
    const GOGameObj* pReceiver = gpGameObjMgrPtr->FindObj(mhLogicInputMgrHandle);
    if (pReceiver && menu.mfFadeTime >= kRestTime) {
        pReceiver->SendMessage(kMessage_HomeMenuRefused, nullptr);
        menu.mfFadeTime = 0.0f;
    }
}

void INInputMgrImp::UpdateVibration(float fDeltaT)
{
    for (u32 uiPad = 0; uiPad < kMaxPads; ++uiPad) {
        // AdvanceVibrations runs only for connected pads, so the requests of an absent pad do not
        // age.
        if (IsPadConnected(uiPad))
            ControlMotor(uiPad, AdvanceVibrations(uiPad, fDeltaT));
    }
}

// The requests themselves stay, so one that is still alive starts its motor again at the next
// UpdateVibration. StopAllVibration is the call that drops them.
void INInputMgrImp::StopAllVibrations()
{
    for (u32 uiPad = 0; uiPad < kMaxPads; ++uiPad)
        ControlMotor(uiPad, false);
}

void INInputMgrImp::UpdateWPADInfo()
{
    for (u32 uiPad = 0; uiPad < kWPADChannelCount; ++uiPad) {
        // The flag is cleared before the request goes out; cleared afterwards, it could wipe out a
        // callback that had already come. A channel still waiting for its answer is passed over.
        if (std::exchange(mbCallbackPADInfosDone[uiPad], false))
            WPADGetInfoAsync(uiPad, &mWPADInfo[uiPad], WPADCallback);
    }
}

void INInputMgrImp::WPADCallback(u32 uiPad, WPADResult_e)
{
    // The result is ignored, so a failed query can be tried again. During shutdown the flag stays
    // false and no new request follows.
    if (!gbShuttingDownEngine)
        mbCallbackPADInfosDone[uiPad] = true;
}

void INInputMgrImp::SetWiimoteSensitivity(WiiMoteSensitivities_e eKind, u32 uiPad,
                                          float fPlayRadius, float fSensitivity)
{
    if (uiPad >= kWPADChannelCount)
        return;
    switch (eKind) {
    case kWiimoteSensitivity_Pointer: KPADSetPosParam(uiPad, fPlayRadius, fSensitivity); break;
    case kWiimoteSensitivity_Horizon: KPADSetHoriParam(uiPad, fPlayRadius, fSensitivity); break;
    case kWiimoteSensitivity_Distance: KPADSetDistParam(uiPad, fPlayRadius, fSensitivity); break;
    case kWiimoteSensitivity_Accel: KPADSetAccParam(uiPad, fPlayRadius, fSensitivity); break;
    }
}

void INInputMgrImp::SetWiimoteAllSensitivity(WiiMoteSensitivities_e eKind, float fPlayRadius,
                                             float fSensitivity)
{
    for (u32 uiPad = 0; uiPad < kWPADChannelCount; ++uiPad)
        SetWiimoteSensitivity(eKind, uiPad, fPlayRadius, fSensitivity);
}

bool INInputMgrImp::EnableSimplePairing(bool bEnable)
{
    return bEnable ? WPADStartSimpleSync() : WPADStopSimpleSync();
}

void INInputMgrImp::EnablePointer(u32 uiPad, bool bEnable)
{
    if (uiPad >= kWPADChannelCount)
        return;
    // The wish is recorded even while the menu is active; HandlePointerHomeMenu(false) applies it
    // later.
    mRemotes[uiPad].bPointerEnabled = bEnable;
    if (gpEngineMgrPtr->mHomeMenu.miState != kHomeMenuState_Active)
        SwitchPointer(uiPad, bEnable);
}

WiiMoteExtensions_e INInputMgrImp::GetExtension(u32 uiPad) const
{
    // A number out of range is treated like an empty channel and gives no extension.
    switch (uiPad < kWPADChannelCount ? mRemotes[uiPad].eType : kWPADDevice_None) {
    case kWPADDevice_None:
    case kWPADDevice_Remote: return kWiiMoteExtension_None;
    case kWPADDevice_Nunchuk: return kWiiMoteExtension_Nunchuk;
    case kWPADDevice_Classic: return kWiiMoteExtension_Classic;
    case kWPADDevice_MotionPlus: return kWiiMoteExtension_MotionPlus;
    case kWPADDevice_MotionPlusNunchuk: return kWiiMoteExtension_MotionPlus_Nunchuk;
    case kWPADDevice_MotionPlusClassic: return kWiiMoteExtension_MotionPlus_Classic;
    default: return kWiiMoteExtension_Not_Supported;
    }
}

void INInputMgrImp::HandlePointerHomeMenu(bool bEnabling) const
{
    for (u32 uiPad = 0; uiPad < kWPADChannelCount; ++uiPad)
        SwitchPointer(uiPad, bEnabling || mRemotes[uiPad].bPointerEnabled);
}

void INInputMgrImp::FillHBMControllerData(HBMControllerData& data) const
{
    for (u32 uiPad = 0; uiPad < kWPADChannelCount; ++uiPad) {
        auto& remote = data.remotes[uiPad];
        const bool bFound = WPADProbe(uiPad, &remote.eDevice) != kWPADResult_NoController;
        // This hands out the manager's own sample buffer, not a copy: it changes with later reads
        // and must not outlive the manager.
        remote.pSample = bFound ? mRemotes[uiPad].controllerStatus : nullptr;
    }
}
