#pragma once

#include "Platform/Types.h"

#include <functional>
#include <span>
#include <vector>

// Writes ".usm" movies (docs/formats/movies.md): the header, then a NUT stream of MPEG-4 pictures
// and 16-bit PCM tracks, encoded through FFmpeg.

struct DWMovieTrack {
    u32 uiSampleRate = 48000;
    u32 uiChannels = 2;
    u32 uiSamples = 0; ///< Per channel: the track's exact length.
    /// Fills interleaved samples from sample `uiFirst` on.
    std::function<void(u64 uiFirst, std::span<s16> samples)> fill;
};

struct DWMovieDesc {
    u32 uiWidth = 640, uiHeight = 480; ///< Even, at most 1024.
    u32 uiScreenWidth = 0;             ///< 0: shown at its own width.
    u32 uiFrameRate = 30000;           ///< Frames per 1000 seconds.
    u32 uiFrames = 0;
    u32 uiBitRate = 2'000'000; ///< What the picture's encoder aims at, in bits per second.
    /// Draws frame `uiFrame` as packed RGBA rows of `uiWidth` pixels.
    std::function<void(u32 uiFrame, std::span<u8> rgba)> draw;
    std::vector<DWMovieTrack> tracks;
};

/// The whole file. Throws std::runtime_error when FFmpeg refuses the settings.
[[nodiscard]] std::vector<u8> DWEncodeMovie(const DWMovieDesc& desc);
