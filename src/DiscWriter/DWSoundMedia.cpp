/*
 * Encodes a clip as a RIFX WAVE image, either as 16-bit PCM or as an Ogg Vorbis stream. Both
 * writers first produce the bytes of the data chunk, then share one wrapper that puts the format,
 * frame count and marker chunks in front. Sizes are written before their contents, so nested parts
 * are built in buffers of their own.
 */
#include "DiscWriter/DWSoundMedia.h"

#include "DiscWriter/DWBytes.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr u16 kTag_PCM = 0x0001;
constexpr u16 kTag_Extensible = 0xFFFE;
constexpr u16 kSubFormat_Vorbis = 0x6771;

// The array of 5 is four characters and the terminator, which is not written.
void FourCC(DWBytes& out, const char (&text)[5])
{
    out.Bytes({reinterpret_cast<const u8*>(text), 4});
}

/// The chunks before the data: format, frame count, cues and their labels.
DWBytes Header(const DWSoundClip& clip, bool bVorbis)
{
    DWBytes out;
    FourCC(out, "fmt ");
    // The Vorbis form also states the block size and byte rate of 16-bit PCM: 4 and 192000 for
    // stereo at 48000 Hz.
    const u16 uiBlockAlign = static_cast<u16>(2 * clip.uiChannels);
    out.U32(bVorbis ? 40 : 20);
    out.U16(bVorbis ? kTag_Extensible : kTag_PCM).U16(static_cast<u16>(clip.uiChannels));
    out.U32(clip.uiSampleRate).U32(clip.uiSampleRate * uiBlockAlign).U16(uiBlockAlign).U16(16);
    if (bVorbis) {
        // The 22 counts the bytes after it: 2 for the bit depth, 4 for the speaker mask and 16 for
        // the GUID. The mask is front left and right for stereo, front centre otherwise.
        out.U16(22).U16(16).U32(clip.uiChannels == 2 ? 0x3 : 0x4);
        out.U16(kSubFormat_Vorbis).Zeros(14); // The sub-format's GUID.
    } else {
        out.U16(2).U16(0); // Two bytes of extension, which make the chunk the 20 bytes asked for.
    }
    FourCC(out, "fact");
    out.U32(4).U32(clip.Frames());
    if (!clip.markers.empty()) {
        FourCC(out, "cue ");
        // Each cue point takes 24 bytes, after 4 for their count. Its number, from 1, is what ties
        // a label to it below.
        out.U32(static_cast<u32>(4 + 24 * clip.markers.size()))
            .U32(static_cast<u32>(clip.markers.size()));
        for (u32 i = 0; i < clip.markers.size(); ++i) {
            out.U32(i + 1).U32(clip.markers[i].uiFrame);
            FourCC(out, "data");
            out.U32(0).U32(0).U32(clip.markers[i].uiFrame);
        }
        DWBytes labels;
        FourCC(labels, "adtl");
        for (u32 i = 0; i < clip.markers.size(); ++i) {
            const std::string& label = clip.markers[i].label;
            FourCC(labels, "labl");
            // The size covers the cue number, the text and its terminator but not the padding:
            // "step" gives 9, and one more byte keeps the next label on an even offset.
            labels.U32(static_cast<u32>(4 + label.size() + 1)).U32(i + 1);
            labels.Bytes({reinterpret_cast<const u8*>(label.data()), label.size()}).U8(0);
            labels.Align(2);
        }
        FourCC(out, "LIST");
        out.U32(static_cast<u32>(labels.Size())).Bytes(labels.Span());
    }
    return out;
}

std::vector<u8> Wrap(const DWSoundClip& clip, bool bVorbis, std::span<const u8> data)
{
    DWBytes body;
    FourCC(body, "WAVE");
    body.Bytes(Header(clip, bVorbis).Span());
    FourCC(body, "data");
    // The chunk's size is that of the data alone, while the outer RIFX size also counts the
    // padding byte.
    body.U32(static_cast<u32>(data.size())).Bytes(data).Align(2);
    DWBytes out;
    FourCC(out, "RIFX");
    out.U32(static_cast<u32>(body.Size())).Bytes(body.Span());
    return {out.Span().begin(), out.Span().end()};
}

s16 ToPCM(float f)
{
    // Clamping comes first so that the result fits 16 bits. The scale is symmetric: -1 gives
    // -32767, and 0.5 gives 16384.
    return static_cast<s16>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

std::vector<u8> DWWriteSoundPCM(const DWSoundClip& clip)
{
    DWBytes data;
    for (const float f : clip.samples)
        data.S16(ToPCM(f));
    return Wrap(clip, false, data.Span());
}

std::vector<u8> DWWriteSoundVorbis(const DWSoundClip& clip, float fQuality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(clip.uiChannels),
                               static_cast<long>(clip.uiSampleRate), fQuality) != 0)
        throw std::runtime_error("the Vorbis encoder refuses these settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1); // A fixed serial number, so that a disc is built the same twice.

    std::vector<u8> data;
    // Forcing a flush empties the stream even into a short page; otherwise only pages that libogg
    // deems full come out. A page points into the stream's own memory, so it is copied before the
    // next call.
    const auto flush = [&](bool bAll) {
        ogg_page page;
        while (bAll ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            data.insert(data.end(), page.header, page.header + page.header_len);
            data.insert(data.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis in Ogg needs its audio to begin on a fresh page, hence the forced flush after the
    // three headers.
    flush(true);

    const auto drain = [&] {
        // One write may complete several blocks or none, so blocks and then packets are taken
        // until the encoder has no more.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush(false);
            }
        }
    };
    const u32 uiFrames = clip.Frames();
    constexpr u32 kChunk = 1024;
    for (u32 uiAt = 0; uiAt < uiFrames; uiAt += kChunk) {
        // The last chunk is shorter, as 2500 frames go in as 1024, 1024 and 452. The count is
        // never 0 here, which would tell the encoder that the stream has ended.
        const u32 uiCount = std::min(kChunk, uiFrames - uiAt);
        float** ppBuffer = vorbis_analysis_buffer(&dsp, static_cast<int>(uiCount));
        for (u32 f = 0; f < uiCount; ++f) {
            for (u32 c = 0; c < clip.uiChannels; ++c)
                ppBuffer[c][f] = clip.samples[(uiAt + f) * clip.uiChannels + c];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(uiCount));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0); // The end of the stream.
    // Marking the end releases the blocks the encoder still held back, so they are drained before
    // the last, forced flush.
    drain();
    flush(true);
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return Wrap(clip, true, data);
}
