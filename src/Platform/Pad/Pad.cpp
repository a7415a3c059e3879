/*
 * Keeps the state of each remote channel and turns it into the samples that the engine reads.
 * `KPADInit` chooses the source, an input file or the host's devices. `WPADProbe` then brings a
 * channel's raw state up to date and marks a sample as due, and `KPADRead` takes that sample once,
 * passing the motion values through the channel's filters. A sample builds on the one before it,
 * both for the filters and for finding newly pressed buttons.
 */
#include "Platform/Assert.h"
#include "Platform/Host/Host.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Pad/PadDevices.h"
#include "Platform/Pad/PadScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

namespace {

constexpr s8 kBothMarkersSeen = 2;
constexpr u8 kLowBattery = 1;

struct Filter {
    /// The share of a gap of this size that one sample closes.
    [[nodiscard]] float GetShare(float fGap) const
    {
        // With the starting radius of 0 no gap is smaller, so nothing is divided by zero and the
        // sensitivity applies alone. With radius 0.2 and sensitivity 0.5, a gap of 0.1 closes by a
        // quarter and a gap of 0.3 by half. The gap must not be negative.
        return fGap < fPlayRadius ? fSensitivity * fGap / fPlayRadius : fSensitivity;
    }

    float fPlayRadius = 0.0f;
    float fSensitivity = 1.0f;
};

struct Channel {
    [[nodiscard]] bool IsPresent() const { return state.eDevice != kWPADDevice_None && !bSentAway; }

    PadState state;
    KPADStatus sample = {};
    Filter pos, horizon, dist, acc;
    bool bHasNewSample = false;
    // Set by `WPADDisconnect`: the remote counts as absent, though its device may still be there,
    // until a probe sees a button down.
    bool bSentAway = false;
    bool bPointerOn = true;
    bool bMotorOn = false;
};

constinit Channel sChannels[kWPADChannelCount];

/// The engine asks only for the channels that exist.
Channel& ChannelAt(u32 uiChannel)
{
    BUAssert(uiChannel < kWPADChannelCount);
    return sChannels[uiChannel];
}
// While set, it is the only source that `WPADProbe` asks.
constinit PadScript* spScript = nullptr;
constinit bool sbUsesDevices = false;
constinit bool sbPairing = false;
constinit bool sbMotorEnabled = true;
constinit u8 suiSpeakerVolume = 7;

void LoadScript(const std::string& path)
{
    spScript = new PadScript;
    std::ifstream file(path);
    if (const std::string problem = spScript->Parse(file); !problem.empty()) {
        HostWarn("cannot use the input file %s: %s", path.c_str(), problem.c_str());
        // Ends at once, without running static destructors or exit handlers.
        std::_Exit(kHostExit_Usage);
    }
    sChannels[0].state.eDevice = kWPADDevice_Nunchuk;
}

/// Moves a value towards its target, and returns how far it went.
float Follow(const Filter& filter, KPADVec2 target, KPADVec2& value, KPADVec2& step)
{
    // With sensitivity 0.5 and no radius, a value at 0 with its target at 1 goes to 0.5, then to
    // 0.75: each step is taken from what is left.
    const KPADVec2 gap = {target.x - value.x, target.y - value.y};
    const float fShare = filter.GetShare(std::hypot(gap.x, gap.y));
    step = {gap.x * fShare, gap.y * fShare};
    value = {value.x + step.x, value.y + step.y};
    return std::hypot(step.x, step.y);
}

void SampleAcceleration(const Filter& filter, KPADVec3 target, KPADStatus& sample)
{
    KPADVec3& acc = sample.acc;
    const KPADVec3 gap = {target.x - acc.x, target.y - acc.y, target.z - acc.z};
    const float fGap = std::hypot(gap.x, gap.y, gap.z);
    const float fShare = filter.GetShare(fGap);
    acc = {acc.x + gap.x * fShare, acc.y + gap.y * fShare, acc.z + gap.z * fShare};
    sample.acc_speed = fGap * fShare;
    sample.acc_value = std::hypot(acc.x, acc.y, acc.z);
    // A zero vector has no direction, so the former one stays. An acceleration of (0, 0, -1) gives
    // (0, 1), and (0, -1, 0) gives (1, 0).
    if (sample.acc_value > 0.0f)
        sample.acc_vertical = {std::hypot(acc.x, acc.y) / sample.acc_value,
                               -acc.z / sample.acc_value};
}

void SamplePointer(Channel& channel)
{
    const PadState& state = channel.state;
    KPADStatus& sample = channel.sample;
    const bool bSeen = state.bPointing && channel.bPointerOn;
    // Only the movement is cleared: position, horizon and distance stay where the pointer was last
    // seen.
    if (!bSeen) {
        sample.vec = sample.hori_vec = {};
        sample.speed = sample.hori_speed = sample.dist_vec = sample.dist_speed = 0.0f;
    } else if (sample.dpd_valid_fg == 0) {
        // A pointer that has just appeared has come from nowhere.
        sample.pos = state.pointer;
        // The movement needs no clearing here, as the unseen sample before, or a reset, has left
        // it at 0.
        sample.horizon = state.horizon;
        sample.dist = state.fDistance;
    } else {
        sample.speed = Follow(channel.pos, state.pointer, sample.pos, sample.vec);
        sample.hori_speed = Follow(channel.horizon, state.horizon, sample.horizon, sample.hori_vec);
        // The share is found from the size of the gap, while the step keeps its sign: `dist_vec`
        // is negative on the way to the screen, `dist_speed` never.
        const float fGap = state.fDistance - sample.dist;
        sample.dist_vec = fGap * channel.dist.GetShare(std::abs(fGap));
        sample.dist += sample.dist_vec;
        sample.dist_speed = std::abs(sample.dist_vec);
    }
    // Set last, because the branches above read it as the flag of the previous sample.
    sample.dpd_valid_fg = bSeen ? kBothMarkersSeen : 0;
}

void TakeSample(Channel& channel)
{
    const PadState& state = channel.state;
    KPADStatus& sample = channel.sample;
    // The exchange stores the new buttons and gives back the old ones. Held 0b0011 before and
    // 0b0110 now, the trigger is 0b0100.
    sample.trig = state.uiButtons & ~std::exchange(sample.hold, state.uiButtons);
    // The attachment's own acceleration is not read from the state: it stays at the default that a
    // new `PadState` has.
    sample.nunchuk = {.stick = state.stick, .acc = PadState().acc, .acc_value = 1.0f};
    // The right side is built in full before it is assigned, so `.trig` still sees the buttons of
    // the previous sample.
    sample.classic = {.hold = state.uiClassicButtons,
                      .trig = state.uiClassicButtons & ~sample.classic.hold,
                      .lstick = state.stick,
                      .rstick = state.rightStick,
                      .ltrigger = state.triggers.x,
                      .rtrigger = state.triggers.y};
    SampleAcceleration(channel.acc, state.acc, sample);
    SamplePointer(channel);
}

} // namespace

WPADResult_e WPADProbe(u32 uiChannel, WPADDevice_e* peDevice)
{
    const OSPlatformCall platformCall;
    Channel& channel = ChannelAt(uiChannel);
    // With neither source the state stays as it is, including what was written through
    // `PadGetState`.
    if (spScript)
        spScript->Play(HostGetFramesDone(), uiChannel, channel.state);
    else if (sbUsesDevices)
        channel.state = PadPollDevices(uiChannel);
    // Must come before the presence checks below, so that the press that brings a remote back is
    // already reported by this probe. A button still held after `WPADDisconnect` brings it back as
    // well.
    if (channel.state.uiButtons || channel.state.uiClassicButtons)
        channel.bSentAway = false;

    // Several probes before a read still make one sample, and a probe that finds no remote
    // withdraws one not yet read.
    channel.bHasNewSample = channel.IsPresent();
    *peDevice = channel.IsPresent() ? channel.state.eDevice : kWPADDevice_None;
    return channel.IsPresent() ? kWPADResult_Ok : kWPADResult_NoController;
}

void WPADDisconnect(u32 uiChannel)
{
    // Being sent away does not silence a remote by itself, since `WPADControlMotor` does not look
    // at presence.
    WPADControlMotor(uiChannel, false);
    ChannelAt(uiChannel).bSentAway = true;
}

void WPADControlMotor(u32 uiChannel, bool bOn)
{
    const OSPlatformCall platformCall;
    bOn = bOn && sbMotorEnabled;
    // Off is passed on only if the motor was on, but on is passed on at every call: a device's
    // rumble runs out by itself and has to be renewed.
    if (std::exchange(ChannelAt(uiChannel).bMotorOn, bOn) || bOn)
        PadRumbleDevice(uiChannel, bOn);
}

// The callback runs before this returns. For an absent remote `pInfo` is left untouched, so the
// result must be looked at first.
void WPADGetInfoAsync(u32 uiChannel, WPADInfo* pInfo, WPADInfoCallback pfnCallback)
{
    const Channel& channel = ChannelAt(uiChannel);
    if (channel.IsPresent()) {
        *pInfo = {.bPointerOn = channel.bPointerOn,
                  .bHasAttachment = channel.state.eDevice != kWPADDevice_Remote,
                  .bLowBattery = channel.state.uiBattery <= kLowBattery,
                  .uiBattery = channel.state.uiBattery};
    }
    pfnCallback(uiChannel, channel.IsPresent() ? kWPADResult_Ok : kWPADResult_NoController);
}

u8 WPADGetSpeakerVolume()
{
    return suiSpeakerVolume;
}

void WPADSetSpeakerVolume(u8 uiVolume)
{
    suiSpeakerVolume = std::min(uiVolume, kWPADSpeakerVolumeMax);
}

bool WPADIsMotorEnabled()
{
    return sbMotorEnabled;
}

void WPADEnableMotor(bool bEnable)
{
    sbMotorEnabled = bEnable;
    if (bEnable)
        return;
    // Stops the motors that are running. Enabling again does not restart them; the next
    // `WPADControlMotor` does.
    for (u32 uiChannel = 0; uiChannel < kWPADChannelCount; ++uiChannel)
        WPADControlMotor(uiChannel, false);
}

bool WPADStartSimpleSync()
{
    // True only for the call that starts pairing; a second start without a stop gives false.
    return !std::exchange(sbPairing, true);
}

bool WPADStopSimpleSync()
{
    return std::exchange(sbPairing, false);
}

void KPADInit()
{
    const OSPlatformCall platformCall;
    const HostOptions& options = HostGetOptions();
    // An input file is used even when headless. Headless without one leaves both sources unset.
    if (!options.inputFile.empty()) {
        LoadScript(options.inputFile);
    } else if (!options.bHeadless) {
        PadOpenDevices();
        sbUsesDevices = true;
    }
}

void KPADReset()
{
    for (Channel& channel : sChannels) {
        // The acceleration starts from its default rather than from 0, which the filter would
        // otherwise have to climb from. Buttons still held trigger again in the next sample, as
        // the previous ones are forgotten; filters and raw state stay.
        channel.sample = {.acc = PadState().acc};
        channel.bHasNewSample = false;
    }
}

u32 KPADRead(u32 uiChannel, KPADStatus* pSamples, u32 uiMaxCount)
{
    Channel& channel = ChannelAt(uiChannel);
    // The count is tested first, so a call with no room leaves the sample waiting for the next
    // one.
    if (uiMaxCount == 0 || !std::exchange(channel.bHasNewSample, false))
        return 0;
    TakeSample(channel);
    // Done here and not in the probe, so that a short tap outlives probes whose sample was not
    // read.
    if (sbUsesDevices)
        PadForgetPresses(uiChannel);
    *pSamples = channel.sample;
    return 1;
}

void KPADEnableDPD(u32 uiChannel)
{
    ChannelAt(uiChannel).bPointerOn = true;
}

void KPADDisableDPD(u32 uiChannel)
{
    ChannelAt(uiChannel).bPointerOn = false;
}

void KPADSetPosParam(u32 uiChannel, float fPlayRadius, float fSensitivity)
{
    ChannelAt(uiChannel).pos = {fPlayRadius, fSensitivity};
}

void KPADSetHoriParam(u32 uiChannel, float fPlayRadius, float fSensitivity)
{
    ChannelAt(uiChannel).horizon = {fPlayRadius, fSensitivity};
}

void KPADSetDistParam(u32 uiChannel, float fPlayRadius, float fSensitivity)
{
    ChannelAt(uiChannel).dist = {fPlayRadius, fSensitivity};
}

void KPADSetAccParam(u32 uiChannel, float fPlayRadius, float fSensitivity)
{
    ChannelAt(uiChannel).acc = {fPlayRadius, fSensitivity};
}

PadState& PadGetState(u32 uiChannel)
{
    // Writes through this reference reach the next sample, unless a probe of the devices replaces
    // the whole state before then.
    return ChannelAt(uiChannel).state;
}

bool PadIsMotorOn(u32 uiChannel)
{
    return ChannelAt(uiChannel).bMotorOn;
}
