#pragma once

#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"

/// Sent to the subtitle object when a sound or a movie with a subtitle starts.
inline constexpr u32 kMessage_SubTitle = 59;

/// The payload of kMessage_SubTitle. Times are in seconds.
struct AudioSubTitle_MsgData {
    u32 hAudioHandle;       ///< The sound that plays; 0xFFFFFFFF for a movie.
    ResourceHandle hResCue; ///< 0xFFFFFFFF for a movie.
    StringHandle hResSubTitleString;
    u32 uiSubTitleSubStringCount;
    u32 uiSubTitleFlags; ///< A movie's subtitle flags; 0 for a sound.
    float fFirstSubStringStartTime;
    float fFirstSubStringEndTime;
    float fTotalDuration;
    u32 uiSamplePlayed; ///< A sound's play count; 0 for a movie.
    u32 uiTotalLoops;
};
static_assert(sizeof(AudioSubTitle_MsgData) == 40);
