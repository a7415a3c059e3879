#include "Engine/wii/GEHomeMenu.h"

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GameLogic/common/GLAPIAudio2.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Sound/AKSoundEngine.h"

// The sounds of opening and closing are the game's own events, played as the logic plays a sound
// at no place: on a sound object of their own, which goes once the sound has ended.

AudioHandle GEHomeMenu::PlaySound(ResourceHandle hEvent) const
{
    if (hEvent == kResourceHandleInvalid)
        return kAudioHandleInvalid;
    return GLAPIAudio2::TriggerEventAtPos(kvZero, kvAxisZ, hEvent, kGameObjHandleInvalid, nullptr,
                                          kADTrigger_None);
}

bool GEHomeMenu::IsPlaying(AudioHandle hSound) const
{
    return hSound != kAudioHandleInvalid && gpAudio2MgrPtr->GetHandle(hSound) != nullptr;
}

void GEHomeMenu::SwitchRemoteSpeakers(bool bOn)
{
    if (!(gpAudio2MgrPtr->GetFlags() & kADMgrFlag_SpeakersActive))
        return;
    if (!bOn) {
        AK::SoundEngine::Wii::DeactivateRemoteSpeakers(true);
        return;
    }
    // The speakers may still be busy with their last change; waiting lets the kit's threads on.
    constexpr s64 kRetryMs = 1;
    while (AK::SoundEngine::Wii::ActivateRemoteSpeakers() == AK_Busy)
        OSSleepMilliseconds(kRetryMs);
}
