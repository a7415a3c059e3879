/*
 * Stores the camera keys that a keyframe read has brought, evaluates them at the read's time and
 * sends the resulting optics to the animated object. The latest interval of each channel stays in
 * mpCameraKF, so a read without camera keys still yields values from the earlier ones. The read
 * has to be stored before the channels are evaluated, or the message would lag behind it.
 */
#include "Engine/Animation/ANCamera.h"

#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"

#include <cmath>

namespace {

constexpr float kfHeightToWidth = 0.75f;
constexpr u32 kAnimInfoCameraShift = 3; // Bits 8, 16 and 32 of the animation's flags.

struct ChannelLoad {
    u32 uiReadFlag;
    ANCameraChannel_e eChannel;
    ANCameraFlags_e uiLoaded;
};

// The same channel index addresses the reader's array and mpCameraKF. A channel added here also
// needs its own evaluation in JobReadKFTerminate to reach the message.
constexpr ChannelLoad kLoads[] = {
    {kANReadOut_FOV, kANCameraChannel_FOV, kANCamera_FOV},
    {kANReadOut_FocalDistance, kANCameraChannel_FocalDistance, kANCamera_FocalDistance},
    {kANReadOut_FocusLength, kANCameraChannel_FocusLength, kANCamera_FocusLength},
    {kANReadOut_FocusFade, kANCameraChannel_FocusFade, kANCamera_FocusFade},
    {kANReadOut_CoCRadius, kANCameraChannel_CoCRadius, kANCamera_CoCRadius},
    {kANReadOut_HDRExposure, kANCameraChannel_HDRExposure, kANCamera_HDRExposure},
    {kANReadOut_HDRThreshold, kANCameraChannel_HDRThreshold, kANCamera_HDRThreshold},
};

/// A switch turned on marks it changed; turned off, only if it was on. A read that crossed both
/// kinds of record applies the one, then the other, so that the switch ends off.
void Switch(u32 uiFlags, u32 uiOn, u32 uiOff, bool& bActive, ANCameraFlags_e& uiCameraFlags,
            ANCameraFlags_e uiChanged)
{
    if (uiFlags & uiOn) {
        bActive = true;
        uiCameraFlags |= uiChanged;
    }
    if (uiFlags & uiOff) {
        if (bActive)
            uiCameraFlags |= uiChanged;
        bActive = false;
    }
}

} // namespace

void ANCamera::Initialize(u32 uiAnimInfoFlags)
{
    // Info flag 8 becomes bit 1 and 32 becomes bit 4; the mask drops the rest. The bits are added
    // to those already set, so clearing is left to Terminate.
    muiCameraFlags |=
        ANCameraFlags_e(uiAnimInfoFlags >> kAnimInfoCameraShift) & kANCamera_AnimFlags;
}

bool ANCamera::JobReadKFTerminate(const ANJobReadKF_OUT& out, CameraAnimUpdate_MsgData& msg)
{
    const u32 uiRead = out.uiReadOutFlags;
    if (!(uiRead & (kANReadOut_CameraChannels | kANReadOut_BlurSwitches)) &&
        !(muiCameraFlags & kANCamera_Channels))
        return false;

    for (const ChannelLoad& load : kLoads) {
        if (uiRead & load.uiReadFlag) {
            CopyParams(mpCameraKF, out.pCameraKF.data(), load.eChannel, 0.0f);
            muiCameraFlags |= load.uiLoaded;
        }
    }
    Switch(uiRead, kANReadOut_FarBlurOn, kANReadOut_FarBlurOff, mbBokehFarActive, muiCameraFlags,
           kANCamera_FarBlurChanged);
    Switch(uiRead, kANReadOut_NearBlurOn, kANReadOut_NearBlurOff, mbBokehNearActive, muiCameraFlags,
           kANCamera_NearBlurChanged);

    const float fTime = out.fCurrentTime;
    // Reset only past the early return. A channel that was never keyed keeps the message's
    // default.
    msg = {};
    float fFOV;
    if (UpdateChannel(fTime, mpCameraKF[kANCameraChannel_FOV], fFOV))
        msg.fFOV = VerticalFOV(fFOV);
    const auto channel = [&](ANCameraChannel_e eChannel, float& fValue) {
        (void)UpdateChannel(fTime, mpCameraKF[eChannel], fValue);
    };
    channel(kANCameraChannel_FocalDistance, msg.fBokehFocal);
    channel(kANCameraChannel_FocusLength, msg.fBokehFocusLength);
    channel(kANCameraChannel_FocusFade, msg.fBokehFocusFade);
    channel(kANCameraChannel_CoCRadius, msg.fBokehCoradius);
    channel(kANCameraChannel_HDRExposure, msg.fHDRExp);
    channel(kANCameraChannel_HDRThreshold, msg.fHDRThr);
    msg.bBokehFarActive = mbBokehFarActive;
    msg.bBokehNearActive = mbBokehNearActive;
    msg.uiCameraFlags = muiCameraFlags;
    return true;
}

void ANCamera::JobReadKFTerminate(const ANJobReadKF_OUT& out, GOGameObj* pTarget)
{
    CameraAnimUpdate_MsgData msg;
    // The read is processed first, so the channels and switches stay up to date even without a
    // target.
    if (JobReadKFTerminate(out, msg) && pTarget)
        pTarget->SendMessage(kMessage_CameraAnimUpdate, &msg);
}

bool ANCamera::UpdateChannel(float fTime, const ANCameraKFParams& channel, float& fValue)
{
    // A default channel ends at 0, which tells it from a keyed one; written this way, the test
    // also rejects a NaN. fValue is then left unset.
    if (!(channel.fEndTime > 0.0f))
        return false;
    fValue = ANJobsKF::Interpolate(fTime, channel.fStartTime, channel.fEndTime, channel.fStart,
                                   channel.fEnd);
    return true;
}

void ANCamera::CopyParams(ANCameraKFParams* pDestination, const ANCameraKFParams* pSource,
                          u32 uiIndex, float fOffset)
{
    const ANCameraKFParams& source = pSource[uiIndex];
    // The offset shifts both values but not the times: 1 to 2 with an offset of 0.5 becomes 1.5 to
    // 2.5.
    pDestination[uiIndex] = {source.fStart + fOffset, source.fEnd + fOffset, source.fStartTime,
                             source.fEndTime};
}

float ANCamera::GetFOV(float fTime) const
{
    float fFOV;
    // Both tests are needed: Terminate clears the flag but leaves the old interval in place, which
    // UpdateChannel alone would still accept.
    if (!(muiCameraFlags & kANCamera_FOV) ||
        !UpdateChannel(fTime, mpCameraKF[kANCameraChannel_FOV], fFOV))
        return 0.0f;
    return VerticalFOV(fFOV);
}

float ANCamera::VerticalFOV(float fHorizontal)
{
    // The ratio applies to the tangents of the half angles, not to the angles: 90 degrees across
    // gives 2 * atan(0.75), about 73.7 degrees.
    return 2.0f * std::atan(kfHeightToWidth * std::tan(0.5f * fHorizontal));
}
