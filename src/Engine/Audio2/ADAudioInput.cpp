/*
 * Answers the kit's pulls for engine-made PCM by finding the input behind a playing id and running
 * its data callback. A block passes from the static entry point through Find and a retry gate to
 * the member that calls the source and turns its result into a buffer state. The ready flag and
 * the wait timer carry over from one pull to the next, so a source that has run dry is asked less
 * often.
 */
#include "Engine/Audio2/ADAudioInput.h"

#include "Engine/Audio2/ADAudio2Mgr.h"

#include <algorithm>

namespace {

constexpr float kRetryAfter = 1.0f / 60.0f; ///< Seconds between pulls from a source without data.

} // namespace

ADAudioInput::ADAudioInput(const ADAudioInputFormat& format, AudioDataCallback pCallback,
                           void* pUserData)
    : mFormat(format), mAudioDataCallbackFn(pCallback), mpUserData(pUserData)
{
}

ADAudioInput::~ADAudioInput()
{
    // Without this the handle's destructor would call into an input that no longer exists.
    if (mpAudioHandleOwner)
        mpAudioHandleOwner->mpAudioInput = nullptr;
}

ADAudioInput* ADAudioInput::Find(u32 uiPlayingId)
{
    const ADAudioHandle* pHandle = gpAudio2MgrPtr->FindHandleByPlayingId(uiPlayingId);
    return pHandle ? pHandle->GetAudioInput() : nullptr;
}

void ADAudioInput::AkAudioInputPluginExecuteCallback(u32 uiPlayingId, ADAudioInputBuffer& buffer)
{
    if (buffer.eState == kADInputState_NoDataNeeded)
        return;
    ADAudioInput* pInput = Find(uiPlayingId);
    if (!pInput) {
        buffer.eState = kADInputState_NoMoreData;
        return;
    }
    // 1/60 s is about 16.7 ms: after an empty pull, one 10 ms later gets silence without asking
    // the source, and one 20 ms later asks it again.
    if (pInput->mbDataReadyLastFrame || pInput->mTmrWaitGetFrame.GetTime() > kRetryAfter)
        pInput->AudioInputPluginExecuteCallback(buffer);
    else
        buffer.eState = kADInputState_NoDataReady;

    // The kit never starves: it plays silence.
    if (buffer.eState == kADInputState_NoDataReady) {
        for (u32 c = 0; c < buffer.uiNbChannels; ++c)
            std::fill_n(buffer.pChannels[c], buffer.uMaxFrames, s16{0});
        buffer.uValidFrames = buffer.uMaxFrames;
        // Only the buffer's state changes here; mbDataReadyLastFrame stays false, so the retry
        // gate still holds for the next pull.
        buffer.eState = kADInputState_DataReady;
    }
}

void ADAudioInput::AkAudioInputPluginGetFormatCallback(u32 uiPlayingId, ADAudioInputFormat& format)
{
    // If no input is found, the format keeps the values that the caller put in it.
    if (const ADAudioInput* pInput = Find(uiPlayingId))
        pInput->AudioInputPluginGetFormatCallback(format);
}

void ADAudioInput::AudioInputPluginExecuteCallback(ADAudioInputBuffer& buffer)
{
    mTmrWaitGetFrame.Reset();
    const AudioDataCallbackParams params{mpUserData, buffer.pChannels[0],
                                         buffer.uiNbChannels > 1 ? buffer.pChannels[1] : nullptr,
                                         buffer.uiNbChannels, buffer.uMaxFrames};
    if (!mAudioDataCallbackFn(&params, buffer.uValidFrames))
        buffer.eState = kADInputState_NoMoreData;
    else
        buffer.eState =
            buffer.uValidFrames > 0 ? kADInputState_DataReady : kADInputState_NoDataReady;

    // The wait runs from the first pull that found nothing.
    if (buffer.eState == kADInputState_NoDataReady)
        mTmrWaitGetFrame.Start();
    // The end of the data also counts as ready here; only an empty pull closes the gate.
    mbDataReadyLastFrame = buffer.eState != kADInputState_NoDataReady;
}
