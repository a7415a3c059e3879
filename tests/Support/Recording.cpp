/*
 * Strips the header from a recording and returns the rest as floats.
 */
#include "Support/Recording.h"

#include "Support/TestBytes.h"

#include <cstring>

std::vector<float> ReadRecording(const std::filesystem::path& path)
{
    const std::vector<u8> bytes = ReadBytes(path);
    if (bytes.size() < kRecordingHeaderSize)
        return {};
    // The division drops a partial last sample: 90 bytes give (90 - 80) / 4 = 2.
    std::vector<float> samples((bytes.size() - kRecordingHeaderSize) / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + kRecordingHeaderSize,
                samples.size() * sizeof(float));
    return samples;
}
