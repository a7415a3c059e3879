/*
 * Parses RIFF and RIFX WAVE media and decodes its PCM or Vorbis samples to interleaved float.
 * SKParseMedia walks the chunks up to the data chunk and fills an SKMediaInfo; SKMakeDecoder then
 * picks a decoder by the codec found there. Decoders pull bytes from an SKByteSource they only
 * refer to, so the source must outlive them. Both count frames down from the parsed total, and a
 * short Decode can mean waiting for bytes as well as the end, which Starved, Ended and Failed tell
 * apart.
 */
#include "Platform/Sound/SKMedia.h"

#include "Platform/BigEndian.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Takes exactly four characters plus the terminator, so short tags need their padding space, as in
// "fmt ". The first character lands in the top byte: "data" gives 0x64617461. The casts to u8 keep
// a negative char from spreading its sign over the higher bytes.
constexpr u32 FourCC(const char (&text)[5])
{
    return u32(u8(text[0])) << 24 | u32(u8(text[1])) << 16 | u32(u8(text[2])) << 8 | u8(text[3]);
}

enum SKWaveTag_e : u16 {
    kSKWaveTag_PCM = 0x0001,
    kSKWaveTag_Extensible = 0xFFFE,
};

/// Sub-formats of the extensible tag: the first two bytes of its format GUID.
enum SKWaveSubFormat_e : u16 {
    kSKSubFormat_PCM = 0x0001,
    kSKSubFormat_Vorbis = 0x6771,
};

constexpr u32 kRiffHeaderSize = 8; ///< The mark and the size, which the size leaves out.
constexpr u32 kMinFormatSize = 20;
constexpr u32 kExtensibleFormatSize = 40;
constexpr u32 kCueRecordSize = 24;

/// Reads the numbers of a media file in its own byte order.
struct SKWaveBytes {
    // The accessors check no bounds; callers must have made sure that the bytes at the offset are
    // there.
    std::span<const u8> bytes;
    bool bBig = true;

    [[nodiscard]] u16 U16(size_t at) const
    {
        // Loading as big-endian and then swapping gives the same number whatever the host's own
        // byte order.
        const u16 v = LoadBigEndian<u16>(bytes.data() + at);
        return bBig ? v : SwapBytes(v);
    }
    [[nodiscard]] u32 U32(size_t at) const
    {
        const u32 v = LoadBigEndian<u32>(bytes.data() + at);
        return bBig ? v : SwapBytes(v);
    }
    // Tags are characters in file order, so they are read alike in RIFF and RIFX files and compare
    // directly with FourCC.
    [[nodiscard]] u32 Tag(size_t at) const { return LoadBigEndian<u32>(bytes.data() + at); }
};

// Always returns false, so a parser can refuse and leave in one statement. The format may use at
// most one unsigned value; a format without one ignores the argument. Text beyond 159 characters
// is cut.
bool Refuse(std::string& reason, const char* pszFormat, u32 uiValue = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), pszFormat, uiValue);
    reason = text;
    return false;
}

// Later code leans on the limits checked here: one or two channels make a PCM frame 2 or 4 bytes,
// so the frame size is never a zero divisor and an unfinished frame fits the PCM decoder's
// four-byte store. On refusal, info may already be partly filled.
bool ParseFormat(const SKWaveBytes& in, size_t at, u32 uiSize, SKMediaInfo& info,
                 std::string& reason)
{
    if (uiSize < kMinFormatSize)
        return Refuse(reason, "format chunk of %u bytes: at least 20 are needed", uiSize);
    const u16 uiTag = in.U16(at);
    info.uiChannels = in.U16(at + 2);
    info.uiSampleRate = in.U32(at + 4);
    const u16 uiBits = in.U16(at + 14);
    u16 uiSubFormat = kSKSubFormat_PCM;
    if (uiTag == kSKWaveTag_Extensible) {
        if (uiSize < kExtensibleFormatSize)
            return Refuse(reason, "extensible format chunk of %u bytes: 40 are needed", uiSize);
        // The plain PCM tag keeps the default sub-format, so both ways of marking PCM go through
        // the same checks below.
        uiSubFormat = in.U16(at + 24);
    } else if (uiTag != kSKWaveTag_PCM) {
        return Refuse(reason, "format tag 0x%04X is not supported", uiTag);
    }
    if (uiSubFormat == kSKSubFormat_PCM) {
        info.eCodec = kSKCodec_PCM16;
        if (uiBits != 16)
            return Refuse(reason, "PCM of %u bits: only 16 are supported", uiBits);
    } else if (uiSubFormat == kSKSubFormat_Vorbis) {
        info.eCodec = kSKCodec_Vorbis;
    } else {
        return Refuse(reason, "extensible sub-format 0x%04X is not supported", uiSubFormat);
    }
    if (info.uiChannels < 1 || info.uiChannels > 2)
        return Refuse(reason, "%u channels: one or two are supported", info.uiChannels);
    if (info.uiSampleRate < 1000 || info.uiSampleRate > 192000)
        return Refuse(reason, "sample rate %u is out of range", info.uiSampleRate);
    return true;
}

void ParseCues(const SKWaveBytes& in, size_t at, u32 uiSize, SKMediaInfo& info)
{
    // The stated count is capped by the records that fit the chunk. With a size of 52, (52 - 4) /
    // 24 leaves room for 2, even if the file claims 100. A chunk too short for the count field
    // gives none.
    const u32 uiCount = uiSize < 4 ? 0 : std::min(in.U32(at), (uiSize - 4) / kCueRecordSize);
    for (u32 i = 0; i < uiCount; ++i) {
        const size_t record = at + 4 + i * kCueRecordSize;
        info.markers.push_back({.uiID = in.U32(record), .uiFrame = in.U32(record + 20)});
    }
}

// Attaches label text to markers that are already in info, so a list that comes before the cue
// chunk names nothing. If a cue has several labels, the last one stands.
void ParseLabels(const SKWaveBytes& in, size_t at, u32 uiSize, SKMediaInfo& info)
{
    if (uiSize < 4 || in.Tag(at) != FourCC("adtl"))
        return;
    for (size_t p = at + 4; p + 8 <= at + uiSize;) {
        const u32 uiTag = in.Tag(p);
        const u32 uiLength = in.U32(p + 4);
        // The loop condition keeps p + 8 within the list, so this subtraction cannot wrap. An
        // entry that overruns the list ends the walk but keeps the labels found so far.
        if (uiLength > at + uiSize - (p + 8))
            break;
        if (uiTag == FourCC("labl") && uiLength >= 4) {
            const u32 uiCue = in.U32(p + 8);
            const char* pText = reinterpret_cast<const char*>(in.bytes.data() + p + 12);
            // The entry's length includes the four-byte cue id. strnlen stops at the terminator,
            // or at the end of the entry when there is none.
            const std::string label(pText, strnlen(pText, uiLength - 4));
            for (SKMarker& marker : info.markers) {
                if (marker.uiID == uiCue)
                    marker.label = label;
            }
        }
        // Entries are padded to even length without counting the pad: a length of 9 advances 8 + 9
        // + 1 = 18 bytes.
        p += 8 + uiLength + (uiLength & 1);
    }
}

} // namespace

// Returns as soon as it meets the data chunk, so format, frame count, cues and labels count only
// if they come before it. The payload itself is not read, which lets bytes hold just the head of a
// file whose full length is uiFileSize.
bool SKParseMedia(std::span<const u8> bytes, u64 uiFileSize, SKMediaInfo& info, std::string& reason)
{
    // Cues are appended to the marker list, so a reused info must be emptied first.
    info = {};
    if (bytes.size() <= 12 || std::memcmp(bytes.data(), "RIF", 3) != 0 ||
        (bytes[3] != 'X' && bytes[3] != 'F') || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Refuse(reason, "not a RIFF WAVE file");
    const SKWaveBytes in{bytes, bytes[3] == 'X'};
    info.bBigEndian = in.bBig;
    // The sum is made in 64 bits because a size near the 32-bit limit would wrap. A file of 108
    // bytes may state at most 100.
    if (const u32 uiRiffSize = in.U32(4); u64{uiRiffSize} + kRiffHeaderSize > uiFileSize)
        return Refuse(reason, "the RIFF size of %u bytes runs past the end of the file",
                      uiRiffSize);

    bool bFormat = false;
    u32 uiFactFrames = 0;
    bool bFact = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const u32 uiTag = in.Tag(at);
        const u32 uiSize = in.U32(at + 4);
        const size_t payload = at + 8;
        if (uiTag == FourCC("data")) {
            if (!bFormat)
                return Refuse(reason, "data chunk before the format chunk");
            info.uiDataOffset = static_cast<u32>(payload);
            info.uiDataSize = uiSize;
            // PCM length follows from the payload: 400 bytes in stereo are 400 / 4 = 100 frames.
            // The size of compressed data says nothing of its length, so Vorbis needs the count
            // from the fact chunk.
            if (info.eCodec == kSKCodec_PCM16) {
                const u32 uiFrameBytes = 2 * info.uiChannels;
                if (uiSize % uiFrameBytes != 0)
                    return Refuse(reason, "data chunk of %u bytes is not whole frames", uiSize);
                info.uiFrames = uiSize / uiFrameBytes;
            } else {
                if (!bFact)
                    return Refuse(reason, "Vorbis media without a frame count");
                info.uiFrames = uiFactFrames;
            }
            if (info.uiFrames == 0)
                return Refuse(reason, "media without frames");
            // A stable sort keeps markers on the same frame in file order.
            std::stable_sort(
                info.markers.begin(), info.markers.end(),
                [](const SKMarker& a, const SKMarker& b) { return a.uiFrame < b.uiFrame; });
            // Frames count from 0, so with 1000 frames a marker at 999 stays and one at 1000 goes.
            std::erase_if(info.markers,
                          [&](const SKMarker& m) { return m.uiFrame >= info.uiFrames; });
            return true;
        }
        // The loop condition keeps payload within bytes, so the subtraction cannot wrap. Past this
        // check, the chunk parsers may read uiSize bytes from payload.
        if (uiSize > bytes.size() - payload)
            return Refuse(reason, "chunk 0x%08X runs past the end of the file", uiTag);
        if (uiTag == FourCC("fmt ")) {
            if (!ParseFormat(in, payload, uiSize, info, reason))
                return false;
            bFormat = true;
        } else if (uiTag == FourCC("fact") && uiSize >= 4) {
            uiFactFrames = in.U32(payload);
            bFact = true;
        } else if (uiTag == FourCC("cue ")) {
            ParseCues(in, payload, uiSize, info);
        } else if (uiTag == FourCC("LIST")) {
            ParseLabels(in, payload, uiSize, info);
        }
        at = payload + uiSize + (uiSize & 1);
    }
    return Refuse(reason, bFormat ? "no data chunk" : "no format chunk");
}

// Gives fewer bytes than asked for near the end, and 0 once all have been read.
size_t SKMemorySource::Read(u8* pTarget, size_t n)
{
    n = std::min(n, Available());
    std::memcpy(pTarget, mBytes.data() + muiOffset, n);
    muiOffset += n;
    return n;
}

namespace {

/// 16-bit PCM in the file's byte order.
class SKPCMDecoder final : public SKDecoder {
public:
    SKPCMDecoder(const SKMediaInfo& info, SKByteSource& source, bool bBig)
        : mSource(source), muiChannels(info.uiChannels), muiFramesLeft(info.uiFrames),
          muiFrames(info.uiFrames), mbBig(bBig)
    {
    }

    u32 Decode(float* pFrames, u32 uiFrames) override
    {
        u32 uiDone = 0;
        const u32 uiFrameBytes = 2 * muiChannels;
        while (uiDone < uiFrames && muiFramesLeft > 0) {
            u8 raw[1024];
            // The loop condition makes each of the three limits at least 1. The raw buffer allows
            // 256 stereo or 512 mono frames a turn.
            const u32 uiWant = static_cast<u32>(
                std::min<u64>({uiFrames - uiDone, sizeof(raw) / uiFrameBytes, muiFramesLeft}));
            // A frame may arrive in two pieces; keep the bytes of an unfinished one.
            size_t got = muiPartial;
            std::memcpy(raw, mPartial, muiPartial);
            got += mSource.Read(raw + got, uiWant * uiFrameBytes - got);
            const u32 uiWhole = static_cast<u32>(got / uiFrameBytes);
            // If 10 bytes arrive in stereo, 2 frames are converted and 2 bytes are kept in
            // mPartial, to be put ahead of the next read. Without that, later samples would be
            // split at the wrong byte.
            muiPartial = static_cast<u32>(got - uiWhole * uiFrameBytes);
            std::memcpy(mPartial, raw + uiWhole * uiFrameBytes, muiPartial);
            SKConvertPcm16(raw, size_t{uiWhole} * muiChannels, mbBig,
                           pFrames + uiDone * muiChannels);
            uiDone += uiWhole;
            muiFramesLeft -= uiWhole;
            // A short read means that the source has no more for now; the frames done so far are
            // returned instead of waiting.
            if (uiWhole < uiWant)
                break;
        }
        return uiDone;
    }
    [[nodiscard]] bool Starved() const override
    {
        return muiFramesLeft > 0 && mSource.Available() + muiPartial < 2u * muiChannels;
    }
    [[nodiscard]] bool Ended() const override { return muiFramesLeft == 0; }
    bool Restart() override
    {
        if (!mSource.Rewind())
            return false;
        muiFramesLeft = muiFrames;
        // The kept bytes belong to the old position and would shift every sample after the rewind.
        muiPartial = 0;
        return true;
    }
    [[nodiscard]] bool Failed(std::string&) const override { return false; }

private:
    SKByteSource& mSource;
    u32 muiChannels;
    u64 muiFramesLeft;
    u64 muiFrames;
    bool mbBig;
    u8 mPartial[4] = {};
    u32 muiPartial = 0;
};

/// A Vorbis stream, decoded only while enough of it has arrived that the decoder cannot run
/// dry in mid-packet (it would take a pause for the end).
class SKVorbisDecoder final : public SKDecoder {
public:
    SKVorbisDecoder(const SKMediaInfo& info, SKByteSource& source)
        : mSource(source), muiChannels(info.uiChannels), muiFramesLeft(info.uiFrames),
          muiFrames(info.uiFrames)
    {
    }
    ~SKVorbisDecoder() override { Close(); }

    // Opens the stream lazily, on the first call that finds enough bytes. ov_read_float may give
    // fewer frames than asked for, hence the loop.
    u32 Decode(float* pFrames, u32 uiFrames) override
    {
        u32 uiDone = 0;
        while (uiDone < uiFrames && muiFramesLeft > 0 && !mbFailed && Ready()) {
            if (!mbOpen && !Open())
                break;
            float** ppChannels = nullptr;
            int iSection = 0;
            // Capping by the frames left cuts a stream that runs longer than its stated count.
            const int iWant = static_cast<int>(std::min<u64>(uiFrames - uiDone, muiFramesLeft));
            const long iGot = ov_read_float(&mFile, &ppChannels, iWant, &iSection);
            // A page that fails its check is skipped, and the sound goes on after the gap.
            if (iGot == OV_HOLE) {
                mpszDamage = mpszDamage ? mpszDamage : "the Vorbis stream has a damaged page";
                continue;
            }
            if (iGot <= 0) {
                // The stream ended before its frame count: the rest is silence.
                if (iGot < 0)
                    mbFailed = true;
                else if (mpszDamage == nullptr)
                    mpszDamage = "the Vorbis stream ends before its frame count";
                // Clearing the count makes Ended true, so the caller does not wait for frames that
                // will not come.
                muiFramesLeft = 0;
                break;
            }
            const u32 uiFileChannels = static_cast<u32>(ov_info(&mFile, -1)->channels);
            for (long f = 0; f < iGot; ++f) {
                // The library returns one array per channel, interleaved here. If the stream has
                // fewer channels than the format chunk states, its last one is repeated, so a mono
                // stream fills both sides; surplus channels are dropped.
                for (u32 c = 0; c < muiChannels; ++c)
                    pFrames[(uiDone + f) * muiChannels + c] =
                        ppChannels[std::min(c, uiFileChannels - 1)][f];
            }
            uiDone += static_cast<u32>(iGot);
            muiFramesLeft -= static_cast<u64>(iGot);
        }
        return uiDone;
    }
    [[nodiscard]] bool Starved() const override { return muiFramesLeft > 0 && !Ready(); }
    [[nodiscard]] bool Ended() const override { return muiFramesLeft == 0; }
    bool Restart() override
    {
        // The stream is opened without seeking, so starting over means closing it, rewinding the
        // source and letting the next Decode reopen it. Failure and damage already noted are kept.
        Close();
        if (!mSource.Rewind())
            return false;
        muiFramesLeft = muiFrames;
        return true;
    }
    [[nodiscard]] bool Failed(std::string& reason) const override
    {
        if (mbFailed)
            reason = "the Vorbis stream does not decode";
        return mbFailed;
    }
    [[nodiscard]] bool Damaged(std::string& reason) const override
    {
        if (mpszDamage != nullptr)
            reason = mpszDamage;
        return mpszDamage != nullptr;
    }

private:
    static constexpr size_t kSafeBytes = 24 * 1024;

    [[nodiscard]] bool Ready() const
    {
        // While bytes are still arriving, at least kSafeBytes must be waiting: 20,000 are too few,
        // but enough once the source is complete. An open stream stays ready even with nothing
        // left in the source, as the library may still hold undecoded data.
        return mSource.Complete() ? mSource.Available() > 0 || mbOpen
                                  : mSource.Available() >= kSafeBytes;
    }

    bool Open()
    {
        // Without a seek function the library reads strictly forward; without a close function
        // ov_clear leaves the source alone.
        const ov_callbacks callbacks{.read_func = ReadCallback,
                                     .seek_func = nullptr,
                                     .close_func = nullptr,
                                     .tell_func = nullptr};
        if (ov_open_callbacks(this, &mFile, nullptr, 0, callbacks) != 0) {
            mbFailed = true;
            return false;
        }
        mbOpen = true;
        return true;
    }
    void Close()
    {
        if (mbOpen)
            ov_clear(&mFile);
        mbOpen = false;
    }

    static size_t ReadCallback(void* pTarget, size_t uiSize, size_t uiCount, void* pSelf)
    {
        // The library takes a return of 0 as the end of the stream, which is why Decode asks Ready
        // before it reads. The result counts items, not bytes, and the divisor is kept from being
        // 0.
        auto& self = *static_cast<SKVorbisDecoder*>(pSelf);
        return self.mSource.Read(static_cast<u8*>(pTarget), uiSize * uiCount) /
               std::max<size_t>(uiSize, 1);
    }

    SKByteSource& mSource;
    OggVorbis_File mFile{};
    u32 muiChannels;
    u64 muiFramesLeft;
    u64 muiFrames;
    bool mbOpen = false;
    bool mbFailed = false;
    // The first damage found, as a string literal that needs no freeing; null while there is none.
    const char* mpszDamage = nullptr;
};

} // namespace

std::unique_ptr<SKDecoder> SKMakeDecoder(const SKMediaInfo& info, SKByteSource& source)
{
    if (info.eCodec == kSKCodec_Vorbis)
        return std::make_unique<SKVorbisDecoder>(info, source);
    return std::make_unique<SKPCMDecoder>(info, source, info.bBigEndian);
}

void SKConvertPcm16Plain(const u8* pRaw, size_t uiCount, bool bBig, float* pOut)
{
    for (size_t i = 0; i < uiCount; ++i) {
        u16 bits;
        // Copied because the raw bytes need not be aligned for a u16.
        std::memcpy(&bits, pRaw + 2 * i, 2);
        if (bBig)
            bits = SwapBytes(bits);
        // Maps -32768 to -1 and 32767 to just under 1. The scale is a power of two, so nothing is
        // rounded and the SSE2 path gives the same bits.
        pOut[i] = static_cast<s16>(bits) * (1.0f / 32768.0f);
    }
}

void SKConvertPcm16(const u8* pRaw, size_t uiCount, bool bBig, float* pOut)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time: bytes swapped in each 16-bit lane, each sample paired with itself
    // and shifted back down to sign-extend it, then converted and scaled, exactly as one by one.
    const __m128 kScale = _mm_set1_ps(1.0f / 32768.0f);
    for (; i + 8 <= uiCount; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRaw + 2 * i));
        if (bBig)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        // A sample of -2 is 0xFFFE; paired with itself it is 0xFFFEFFFE, and the arithmetic shift
        // by 16 leaves -2 in 32 bits.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_ps(pOut + i, _mm_mul_ps(_mm_cvtepi32_ps(lo), kScale));
        _mm_storeu_ps(pOut + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), kScale));
    }
#endif
    // Converts what the blocks of eight left over: of 19 samples the last 3, or all of them in a
    // build without SSE2.
    SKConvertPcm16Plain(pRaw + 2 * i, uiCount - i, bBig, pOut + i);
}
