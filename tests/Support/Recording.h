#pragma once

#include <filesystem>
#include <vector>

/// The size of the header of a `--sound` recording: RIFF, an extensible format chunk of 40 bytes,
/// a fact chunk and the data chunk's header (docs/formats/command-line.md).
inline constexpr size_t kRecordingHeaderSize = 80;

/// The samples of a `--sound` recording, 48 kHz stereo floats, after its header; empty when the
/// file is shorter than that.
std::vector<float> ReadRecording(const std::filesystem::path& path);
