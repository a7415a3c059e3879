/*
 * Plays the sounds that the menu queued, from a bank copied into a work area that the caller
 * lends. gSound describes at most one loaded bank; without one no events are posted, but the
 * callback is still told.
 */
#include "Platform/Assert.h"
#include "Platform/HomeMenu/HBMMenu.h"
#include "Platform/Sound/AKSoundEngine.h"

#include <cstring>

namespace {

/// The kit's object that the menu's sounds play on; the engine numbers its own from 1 upwards.
constexpr AkGameObjectID kMenuObject = 0xFFFFFF00;

struct Sound {
    AkBankID uiBank = 0;
    const void* pImage = nullptr;
    bool bLoaded = false;
};
Sound gSound;

} // namespace

void HBMCreateSound(const void* pSoundData, u32 uiSoundSize, void* pWork, u32 uiWorkSize)
{
    // An earlier bank goes first, even if the new one is then refused, which leaves none loaded.
    HBMDeleteSound();
    if (!pSoundData || !pWork || uiSoundSize > uiWorkSize || uiSoundSize > kHBMMaxSoundDataSize ||
        !AK::SoundEngine::IsInitialized())
        return;
    std::memcpy(pWork, pSoundData, uiSoundSize);
    if (AK::SoundEngine::LoadBank(pWork, uiSoundSize, gSound.uiBank) != AK_Success)
        return;
    // Kept because unloading needs the same pointer; pWork must stay untouched until
    // HBMDeleteSound.
    gSound.pImage = pWork;
    gSound.bLoaded = true;
    (void)AK::SoundEngine::RegisterGameObj(kMenuObject);
}

void HBMUpdateSound()
{
    HBMMenu& menu = gHBMMenu;
    BUAssert(menu.uiSoundCount <= menu.sounds.size()); // The queue stops when it is full.
    for (u32 i = 0; i < menu.uiSoundCount; ++i) {
        if (menu.info.sound_callback)
            menu.info.sound_callback(menu.sounds[i]);
        if (gSound.bLoaded)
            (void)AK::SoundEngine::PostEvent(menu.sounds[i], kMenuObject);
    }
    // Emptied so that another call before the next HBMCalc repeats nothing.
    menu.uiSoundCount = 0;
}

void HBMDeleteSound()
{
    if (!gSound.bLoaded)
        return;
    AK::SoundEngine::UnregisterGameObj(kMenuObject);
    AK::SoundEngine::UnloadBank(gSound.uiBank, gSound.pImage);
    gSound = {};
}
