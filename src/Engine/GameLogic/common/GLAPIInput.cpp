/*
 * Carries the logic's input calls to the one input manager. Whatever touches the manager's
 * instance goes through LockedInput, which holds mUpdateCS while the member is read, written or
 * called. The battery, sensitivity and pairing calls use static members of INInputMgr instead and
 * do not take that lock here.
 */
#include "Engine/GameLogic/common/GLAPIInput.h"

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/Input/INInputMgr.h"

GL_DEFINE_API(APIInput);

namespace {

/// The manager, between two updates for the length of one expression.
class LockedInput {
public:
    // A temporary LockedInput lives until the end of the full expression, so a returned value is
    // copied out before the lock is released.
    INInputMgr* operator->() const { return gpInputMgrPtr; }

private:
    // The lock is found through gpInputMgrPtr, so the manager must exist before a LockedInput is
    // made.
    BUScopedLock<BUCriticalSection> mLock{gpInputMgrPtr->mUpdateCS};
};

} // namespace

void GLAPIInput::SetLogicInputMgr(GameObjHandle hObj, GetObjParams* pParams)
{
    // The search runs before the lock is taken. If it finds nothing, the stored handle becomes
    // invalid; the former one is not kept.
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    LockedInput()->mhLogicInputMgrHandle = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

void GLAPIInput::SetLogicalInputs(u32 uiCount, float* pfInput, float* pfLastInput)
{
    // One named lock spans the three stores, so no other holder of the lock can see the new count
    // with the old arrays.
    const LockedInput input;
    // The count is 0 unless both arrays are given. Only the pointers are stored, so the arrays
    // must outlive their use by the manager.
    input->muiNbLogicInput = pfInput && pfLastInput ? uiCount : 0;
    input->mpfInput = pfInput;
    input->mpfLastInput = pfLastInput;
}

const float* GLAPIInput::GetPadInput(u32 uiPad)
{
    return uiPad < kMaxPads ? LockedInput()->mpfHWGamePadInput[uiPad] : nullptr;
}

const float* GLAPIInput::GetLastPadInput(u32 uiPad)
{
    return uiPad < kMaxPads ? LockedInput()->mpfLastHWGamePadInput[uiPad] : nullptr;
}

u32 GLAPIInput::GetConnectedPads()
{
    return LockedInput()->muiConnectedPads;
}

void GLAPIInput::SetEnabledPads(u32 uiMask)
{
    LockedInput()->muiEnabledPads = uiMask;
}

void GLAPIInput::SetFlipX(bool bFlip)
{
    // The flag is stored as a factor: true gives -1, false gives 1.
    LockedInput()->mfFlipX = bFlip ? -1.0f : 1.0f;
}

void GLAPIInput::SetInputReadMask(u32 uiMask)
{
    LockedInput()->mReadMasks.uiInputReadMask = uiMask;
}

InputReadMasks GLAPIInput::GetInputReadMasks()
{
    return LockedInput()->mReadMasks;
}

bool GLAPIInput::Vibrate(u32 uiPad, VibrationTypes_e eType, VibrationFreqs_e eFreq,
                         const VibrationEnveloppe& enveloppe)
{
    return LockedInput()->AddVibration(uiPad, eType, eFreq, enveloppe);
}

void GLAPIInput::StopAllVibration()
{
    LockedInput()->StopAllVibration();
}

void GLAPIInput::EnableVibration(bool bEnable)
{
    // Vibrate needs the same lock, so it cannot slip in between clearing the flag and stopping
    // what runs.
    const LockedInput input;
    input->mVibrationEnabled = bEnable;
    if (!bEnable)
        input->StopAllVibration();
}

WiiMoteExtensions_e GLAPIInput::GetWiimoteExtension(u32 uiPad)
{
    return LockedInput()->GetExtension(uiPad);
}

u32 GLAPIInput::GetBatteryLevel(u32 uiPad)
{
    // A channel out of range reads as level 0, yet IsBatteryLow answers false for it.
    return uiPad < kWPADChannelCount ? INInputMgr::mWPADInfo[uiPad].uiBattery : 0;
}

bool GLAPIInput::IsBatteryLow(u32 uiPad)
{
    return uiPad < kWPADChannelCount && INInputMgr::mWPADInfo[uiPad].bLowBattery;
}

void GLAPIInput::SetWiimoteSensitivity(WiiMoteSensitivities_e eKind, u32 uiPad, float fPlayRadius,
                                       float fSensitivity)
{
    INInputMgr::SetWiimoteSensitivity(eKind, uiPad, fPlayRadius, fSensitivity);
}

void GLAPIInput::SetWiimoteAllSensitivity(WiiMoteSensitivities_e eKind, float fPlayRadius,
                                          float fSensitivity)
{
    INInputMgr::SetWiimoteAllSensitivity(eKind, fPlayRadius, fSensitivity);
}

bool GLAPIInput::EnableSimplePairing(bool bEnable)
{
    return INInputMgr::EnableSimplePairing(bEnable);
}

void GLAPIInput::EnablePointer(u32 uiPad, bool bEnable)
{
    LockedInput()->EnablePointer(uiPad, bEnable);
}
