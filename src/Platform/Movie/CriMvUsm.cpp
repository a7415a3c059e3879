/*
 * Converts the movie file's own header between big-endian bytes and CriMvUsmHeader. Decoding and
 * encoding walk the same fields in the same order, so a change to one must be made in the other
 * and in the size constants. The decoder also checks what it reads, and keeps too few bytes apart
 * from a bad header, so that a caller can come back with more.
 */
#include "Platform/Movie/CriMvUsm.h"

#include "Platform/BigEndian.h"
#include "Platform/BigEndianReader.h"

// Each return for missing bytes gives this same pointer, so it can be told from the other reasons
// by address.
const char* const kCriMvUsmShort = "short";

namespace {

template <class T>
void Put(std::vector<u8>& out, T value)
{
    // T alone sets how many bytes are written, so callers name it: Put<u16> adds two.
    const size_t uiAt = out.size();
    out.resize(uiAt + sizeof(T));
    StoreBigEndian(out.data() + uiAt, value);
}

const char* CheckVideo(const CriMvVideoParameters& video)
{
    if (video.width == 0 || video.height == 0 || video.width > kCriMvMaxFrameSide ||
        video.height > kCriMvMaxFrameSide)
        return "the picture is empty or larger than 1024 pixels a side";
    if (video.framerate == 0)
        return "the frame rate is 0";
    if (video.total_frames == 0)
        return "the movie has no frames";
    return nullptr;
}

} // namespace

const char* CriMvDecodeUsmHeader(std::span<const u8> bytes, CriMvUsmHeader& out)
{
    BigEndianReader in(bytes);
    // A mismatch means a wrong file only if the read itself succeeded; otherwise the bytes ran
    // out.
    if (in.Read<u32>() != kCriMvUsmMagic)
        return in.Ok() ? "not a movie file" : kCriMvUsmShort;
    if (in.Read<u16>() != kCriMvUsmVersion)
        return in.Ok() ? "an unknown version of the movie format" : kCriMvUsmShort;
    // Until here out is untouched; a later failure leaves it partly filled.
    out = {};
    out.header_size = in.Read<u16>();
    CriMvStreamingParameters& params = out.params;
    params.file_size = in.Read<u64>();
    params.max_bitrate = in.Read<u32>();
    params.min_buffer_size = in.Read<u32>();
    out.max_packet_size = in.Read<u32>();
    CriMvVideoParameters& video = params.video[0];
    video.width = video.max_width = in.Read<u16>();
    video.height = video.max_height = in.Read<u16>();
    video.screen_width = in.Read<u16>();
    video.alpha = in.Read<u8>() != 0;
    params.num_audio = in.Read<u8>();
    video.framerate = in.Read<u32>();
    video.total_frames = in.Read<u32>();
    params.num_video = 1;
    if (!in.Ok())
        return kCriMvUsmShort;
    // Checked before the count sizes the header and bounds the index into params.audio.
    if (params.num_audio > kCriMvMaxAudioTracks)
        return "more than 32 audio tracks";
    // A larger header is allowed, as padding: two tracks need 44 + 2 × 12 = 68 bytes, so 67 is
    // refused and 128 accepted.
    if (out.header_size < CriMvUsmHeaderSize(params.num_audio) ||
        out.header_size > kCriMvUsmMaxHeaderSize)
        return "the header's size does not fit its tracks";
    if (params.file_size <= out.header_size)
        return "the file holds no stream";
    if (const char* pszWhy = CheckVideo(video))
        return pszWhy;
    if (out.max_packet_size == 0 || out.max_packet_size > params.file_size)
        return "the largest packet's size is wrong";
    for (u32 i = 0; i < params.num_audio; ++i) {
        CriMvAudioParameters& track = params.audio[i];
        track.sampling_rate = in.Read<u32>();
        track.num_channels = in.Read<u16>();
        // Two bytes that the encoder writes as 0 bring the record to 12.
        in.Read<u16>();
        track.total_samples = in.Read<u32>();
        if (!in.Ok())
            return kCriMvUsmShort;
        if (track.sampling_rate == 0 || track.num_channels == 0 || track.num_channels > 2)
            return "an audio track has no rate or neither one nor two channels";
    }
    // The fields are all decoded, but padding up to header_size may still be missing.
    return bytes.size() < out.header_size ? kCriMvUsmShort : nullptr;
}

// Checks nothing: the values must fit the narrower fields they are cast to.
std::vector<u8> CriMvEncodeUsmHeader(const CriMvUsmHeader& header)
{
    const CriMvStreamingParameters& params = header.params;
    const CriMvVideoParameters& video = params.video[0];
    std::vector<u8> out;
    Put<u32>(out, kCriMvUsmMagic);
    Put<u16>(out, kCriMvUsmVersion);
    Put<u16>(out, static_cast<u16>(header.header_size));
    Put<u64>(out, params.file_size);
    Put<u32>(out, params.max_bitrate);
    Put<u32>(out, params.min_buffer_size);
    Put<u32>(out, header.max_packet_size);
    Put<u16>(out, static_cast<u16>(video.width));
    Put<u16>(out, static_cast<u16>(video.height));
    Put<u16>(out, static_cast<u16>(video.screen_width));
    Put<u8>(out, video.alpha ? 1 : 0);
    Put<u8>(out, static_cast<u8>(params.num_audio));
    Put<u32>(out, video.framerate);
    Put<u32>(out, video.total_frames);
    for (u32 i = 0; i < params.num_audio; ++i) {
        Put<u32>(out, params.audio[i].sampling_rate);
        Put<u16>(out, static_cast<u16>(params.audio[i].num_channels));
        Put<u16>(out, 0);
        Put<u32>(out, params.audio[i].total_samples);
    }
    // Pads with zeros to where the stream begins: one track makes 56 bytes, and a header_size of
    // 64 adds 8. A header_size below what was written would cut fields off.
    out.resize(header.header_size, 0);
    return out;
}
