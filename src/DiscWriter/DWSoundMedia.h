#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

// Writes media files for the sound kit (docs/formats/sound-media.md): big-endian RIFF WAVE
// images ("RIFX") of 16-bit PCM or of a Vorbis stream, with their markers.

struct DWSoundMarker {
    u32 uiFrame = 0;
    std::string label;
};

struct DWSoundClip {
    u32 uiSampleRate = 48000;
    u32 uiChannels = 1;
    std::vector<float> samples; ///< Interleaved by channel, within [-1, 1].
    std::vector<DWSoundMarker> markers;

    [[nodiscard]] u32 Frames() const { return static_cast<u32>(samples.size() / uiChannels); }
};

[[nodiscard]] std::vector<u8> DWWriteSoundPCM(const DWSoundClip& clip);
/// Quality from -0.1 to 1, as the encoder takes it.
[[nodiscard]] std::vector<u8> DWWriteSoundVorbis(const DWSoundClip& clip, float fQuality = 0.4f);
