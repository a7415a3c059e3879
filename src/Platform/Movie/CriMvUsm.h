#pragma once

// The ".usm" movie file: a header of its own, then a NUT stream (docs/formats/movies.md).

#include "Platform/Movie/CriMv.h"

#include <span>
#include <vector>

inline constexpr u32 kCriMvUsmMagic = 0x5455534D; ///< "TUSM"
inline constexpr u16 kCriMvUsmVersion = 1;
inline constexpr u32 kCriMvUsmFixedSize = 44; ///< Up to the first audio track.
inline constexpr u32 kCriMvUsmTrackSize = 12;
inline constexpr u32 kCriMvUsmMaxHeaderSize = 32768;

struct CriMvUsmHeader {
    u32 header_size = 0;     ///< Where the stream begins.
    u32 max_packet_size = 0; ///< The largest packet of the stream, in bytes.
    CriMvStreamingParameters params;
};

/// The header's size as written for `uiTracks` tracks.
[[nodiscard]] constexpr u32 CriMvUsmHeaderSize(u32 uiTracks)
{
    return kCriMvUsmFixedSize + uiTracks * kCriMvUsmTrackSize;
}

/// Decodes and checks a header from the file's first bytes. Null on success, else why it failed;
/// "short" when `bytes` does not hold the whole header yet.
[[nodiscard]] const char* CriMvDecodeUsmHeader(std::span<const u8> bytes, CriMvUsmHeader& out);

extern const char* const kCriMvUsmShort;

[[nodiscard]] std::vector<u8> CriMvEncodeUsmHeader(const CriMvUsmHeader& header);
