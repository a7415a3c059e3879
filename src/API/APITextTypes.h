#pragma once

#include "API/APIFlags.h"
#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"

#include <cstddef>

/// The flags of a movie's subtitle. The engine gives no bit a meaning: it hands the subtitle object
/// the bits the logic set, unchanged.
enum SubtitleFlags_e : u32 {
    kSubtitleFlag_None = 0,
};
API_FLAG_OPERATORS(SubtitleFlags_e)

/// Sent to the subtitle object when a sound or a movie with a subtitle starts.
inline constexpr u32 kMessage_SubTitle = 59;

/// The payload of kMessage_SubTitle. Times are in seconds.
struct AudioSubTitle_MsgData {
    u32 hAudioHandle;       ///< The sound that plays; 0xFFFFFFFF for a movie.
    ResourceHandle hResCue; ///< 0xFFFFFFFF for a movie.
    StringHandle hResSubTitleString;
    u32 uiSubTitleSubStringCount;
    SubtitleFlags_e uiSubTitleFlags; ///< A movie's subtitle flags; none for a sound.
    float fFirstSubStringStartTime;
    float fFirstSubStringEndTime;
    float fTotalDuration;
    u32 uiSamplePlayed; ///< A sound's play count; 0 for a movie.
    u32 uiTotalLoops;
};
static_assert(sizeof(AudioSubTitle_MsgData) == 40);
static_assert(offsetof(AudioSubTitle_MsgData, uiSubTitleFlags) == 16);
