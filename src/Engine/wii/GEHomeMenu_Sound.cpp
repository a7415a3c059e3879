#include "Engine/wii/GEHomeMenu.h"

// The sounds of opening and closing go through the audio manager, which cannot play any yet: a
// sound that is not played has ended at once.

u32 GEHomeMenu::PlaySound(ResourceHandle) const
{
    return kNoSound;
}

bool GEHomeMenu::IsPlaying(u32 hSound) const
{
    return hSound != kNoSound;
}

void GEHomeMenu::SwitchRemoteSpeakers(bool) {}
