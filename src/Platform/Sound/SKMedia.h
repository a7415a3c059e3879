#pragma once

#include "Platform/Types.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// Media files: RIFF WAVE images in either byte order ("RIFX" big-endian, "RIFF" little), holding
// 16-bit PCM (format tag 1, or the extensible tag with PCM as its sub-format) or a Vorbis stream
// (the extensible tag with the Vorbis sub-format) in their data chunk. The format chunk must be
// at least 20 bytes long. Cue points with labels ("cue " and "LIST"/"adtl"/"labl") are markers.

enum SKCodec_e : u8 {
    kSKCodec_PCM16 = 0,
    kSKCodec_Vorbis = 1,
};

struct SKMarker {
    u32 uiID = 0;
    u32 uiFrame = 0;
    std::string label;
};

/// What a media file's header says.
struct SKMediaInfo {
    SKCodec_e eCodec = kSKCodec_PCM16;
    u32 uiChannels = 0;
    u32 uiSampleRate = 0;
    u64 uiFrames = 0;     ///< Frames of one pass.
    u32 uiDataOffset = 0; ///< Of the data chunk's payload, from the file's start.
    u32 uiDataSize = 0;
    bool bBigEndian = true;        ///< "RIFX": PCM samples are big-endian too.
    std::vector<SKMarker> markers; ///< By frame.

    [[nodiscard]] double DurationSeconds() const
    {
        return uiSampleRate == 0 ? 0.0 : static_cast<double>(uiFrames) / uiSampleRate;
    }
};

/// Reads a media header from the file's first bytes; the data chunk's payload may lie beyond
/// them. `uiFileSize` is the whole file's, which the size in its RIFF header may not pass. False
/// with the reason when the header is bad or lies partly beyond the bytes given.
[[nodiscard]] bool SKParseMedia(std::span<const u8> bytes, u64 uiFileSize, SKMediaInfo& info,
                                std::string& reason);

/// Where a decoder's bytes come from: the data chunk's payload, which may arrive in pieces.
class SKByteSource {
public:
    /// Copies up to n bytes; 0 when none are there yet (or at the end).
    virtual size_t Read(u8* pTarget, size_t n) = 0;
    /// Bytes that `Read` would give at once.
    [[nodiscard]] virtual size_t Available() const = 0;
    /// Every byte has arrived.
    [[nodiscard]] virtual bool Complete() const = 0;
    /// Starts again from the payload's first byte; false if that cannot be done.
    virtual bool Rewind() = 0;

protected:
    ~SKByteSource() = default;
};

/// Turns a media file's payload into float frames, interleaved by channel.
class SKDecoder {
public:
    virtual ~SKDecoder() = default;
    /// Up to `uiFrames` frames; fewer when the source has no more yet, 0 at the end.
    virtual u32 Decode(float* pFrames, u32 uiFrames) = 0;
    /// Whether `Decode` has nothing more until the source grows.
    [[nodiscard]] virtual bool Starved() const = 0;
    [[nodiscard]] virtual bool Ended() const = 0;
    /// Back to the first frame (for a loop); false if the source cannot rewind.
    virtual bool Restart() = 0;
    /// False with the reason if the payload cannot be decoded.
    [[nodiscard]] virtual bool Failed(std::string& reason) const = 0;
    /// True with the reason once the payload has shown damage that decoding goes on past.
    [[nodiscard]] virtual bool Damaged(std::string& /*reason*/) const { return false; }
};

[[nodiscard]] std::unique_ptr<SKDecoder> SKMakeDecoder(const SKMediaInfo& info,
                                                       SKByteSource& source);

/// Turns `uiCount` 16-bit samples, big-endian if `bBig`, into floats: s / 32768.
void SKConvertPcm16(const u8* pRaw, size_t uiCount, bool bBig, float* pOut);
/// The same, sample by sample: what the SSE2 path above must match.
void SKConvertPcm16Plain(const u8* pRaw, size_t uiCount, bool bBig, float* pOut);

/// A source over bytes that are all in memory.
class SKMemorySource final : public SKByteSource {
public:
    explicit SKMemorySource(std::span<const u8> bytes) : mBytes(bytes) {}
    size_t Read(u8* pTarget, size_t n) override;
    [[nodiscard]] size_t Available() const override { return mBytes.size() - muiOffset; }
    [[nodiscard]] bool Complete() const override { return true; }
    bool Rewind() override
    {
        muiOffset = 0;
        return true;
    }

private:
    std::span<const u8> mBytes;
    size_t muiOffset = 0;
};
