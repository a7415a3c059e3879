#pragma once

#include "Platform/Types.h"

// The settings that the console's owner has chosen. They come from the host options.

enum SCLanguage_e : u8 {
    kSCLanguage_Japanese,
    kSCLanguage_English,
    kSCLanguage_German,
    kSCLanguage_French,
    kSCLanguage_Spanish,
    kSCLanguage_Italian,
    kSCLanguage_Dutch,
    kSCLanguage_SimplifiedChinese,
    kSCLanguage_TraditionalChinese,
    kSCLanguage_Korean,
};

enum SCAspectRatio_e : u8 { kSCAspectRatio_4x3, kSCAspectRatio_16x9 };
enum SCSoundMode_e : u8 { kSCSoundMode_Mono, kSCSoundMode_Stereo, kSCSoundMode_Surround };

[[nodiscard]] SCLanguage_e SCGetLanguage();
[[nodiscard]] SCAspectRatio_e SCGetAspectRatio();
[[nodiscard]] SCSoundMode_e SCGetSoundMode();

/// 1 if the mode is wanted, otherwise 0.
[[nodiscard]] u8 SCGetProgressiveMode();
[[nodiscard]] u8 SCGetEuRgb60Mode();
