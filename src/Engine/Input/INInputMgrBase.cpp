/*
 * Keeps two generations of pad values and a fixed set of vibration requests for each pad. A frame
 * starts with PreUpdate, which saves the current values and clears them; the platform layer then
 * fills them or calls KeepLastState, and PostUpdate sends the result to the logic's receiver.
 * Vibration requests wait in their slots until AdvanceVibrations ages them and reports whether the
 * motor should run.
 */
#include "Engine/Input/INInputMgrBase.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Platform/Assert.h"

#include <algorithm>

INInputMgrBase::INInputMgrBase()
{
    // Each pointer is set to one pad's row in mfPadData, so the public arrays need no allocation
    // and live as long as the manager.
    std::copy_n(mfPadData[0], kMaxPads, mpfHWGamePadInput);
    std::copy_n(mfPadData[1], kMaxPads, mpfLastHWGamePadInput);
}

void INInputMgrBase::PreUpdate()
{
    // The frame mask is used before it is reset to the full mask below, so a narrowing made during
    // a frame holds for one update.
    mReadMasks.uiGlobalInputReadMask = mReadMasks.uiInputReadMask & mReadMasks.uiFrameInputReadMask;
    mReadMasks.uiLastFrameInputReadMask = mReadMasks.uiFrameInputReadMask;
    mReadMasks.uiFrameInputReadMask = mReadMasks.uiInputReadMask;

    // The arrays may have gone with their receiver.
    if (gpGameObjMgrPtr->FindObj(mhLogicInputMgrHandle))
        std::copy_n(mpfInput, muiNbLogicInput, mpfLastInput);
    for (u32 uiPad = 0; uiPad < kMaxPads; ++uiPad) {
        // The values are copied rather than the pointers swapped, so a pointer to a pad's array
        // stays good across frames.
        std::copy_n(mpfHWGamePadInput[uiPad], kPadInput_Count, mpfLastHWGamePadInput[uiPad]);
        std::fill_n(mpfHWGamePadInput[uiPad], kPadInput_Count, 0.0f);
    }
}

void INInputMgrBase::PostUpdate()
{
    const GOGameObj* pReceiver = gpGameObjMgrPtr->FindObj(mhLogicInputMgrHandle);
    // Without a receiver mpfInput may be dangling, so it must not be touched.
    if (!pReceiver)
        return;
    mhLogicInputMgrHandle = pReceiver->GetHandle();

    std::fill_n(mpfInput, muiNbLogicInput, 0.0f);
    InputUpdate_MsgData message = {.uiPlugged = muiConnectedPads,
                                   .uiNbLogicInputs = muiNbLogicInput,
                                   .uiNbGamePad = muiNbGamePad,
                                   .pfHWGamePadInput = mpfHWGamePadInput,
                                   .pfLogicalInput = mpfInput,
                                   .uiUnsupportedMask = muiUnsupportedPadsMask};
    pReceiver->SendMessage(kMessage_InputUpdate, &message);
}

// Undoes the clearing by PreUpdate for a pad without new data, so held buttons do not appear
// released.
void INInputMgrBase::KeepLastState(u32 uiPad)
{
    BUAssert(uiPad < kMaxPads); // The platform's walk over its pads.
    std::copy_n(mpfLastHWGamePadInput[uiPad], kPadInput_Count, mpfHWGamePadInput[uiPad]);
}

bool INInputMgrBase::AddVibration(u32 uiPad, VibrationTypes_e eType, VibrationFreqs_e eFreq,
                                  const VibrationEnveloppe& enveloppe)
{
    if (!mVibrationEnabled || uiPad >= kMaxPads)
        return false;
    for (INVibration& request : mVibrations[uiPad]) {
        // A type of None marks a free slot. When all are taken the new request is refused and no
        // running one is replaced.
        if (request.eType == kVibrationType_None) {
            request = {uiPad, eType, eFreq, enveloppe, enveloppe.fTotalTime};
            return true;
        }
    }
    return false;
}

void INInputMgrBase::StopAllVibration()
{
    for (auto& requests : mVibrations)
        std::ranges::fill(requests, INVibration{});
}

bool INInputMgrBase::AdvanceVibrations(u32 uiPad, float fDeltaT)
{
    BUAssert(uiPad < kMaxPads);
    bool bOn = false;
    for (INVibration& request : mVibrations[uiPad]) {
        request.fTimeLeft -= fDeltaT;
        const bool bRunsOn = request.eType == kVibrationType_Hit && request.fTimeLeft > 0.0f;
        // A hit runs until its time is up. A continuous request counts for this one update and
        // then gives up its slot, so it has to be added again to go on.
        if (bRunsOn || request.eType == kVibrationType_Continuous)
            bOn |= request.Enveloppe.fSustainForce > 0.0f;
        if (!bRunsOn)
            request.eType = kVibrationType_None;
    }
    return bOn;
}
