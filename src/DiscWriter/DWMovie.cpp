/*
 * Encodes drawn pictures and generated sound into a movie file held in memory. The settings are
 * checked, the streams are set up with video as stream 0 and track i as stream i + 1, and the
 * muxer's header is written before any packet. For each picture the sound up to its end is encoded
 * first, then the picture itself. The file's own header needs the finished stream's size and its
 * largest packet, so it is built last and the stream is appended to it. Failures throw, and the
 * encoder's destructor frees what was set up.
 */
#include "DiscWriter/DWMovie.h"

#include "Platform/Movie/CriMvUsm.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr u32 kAudioPacket = 1024; ///< Samples a packet.
// Counted in pictures: at 30 a second, a key frame comes at least twice a second.
constexpr int kKeyFrameInterval = 15;

void Check(bool bOk, const char* pszWhat)
{
    if (!bOk)
        throw std::runtime_error(std::string("movie encoder: ") + pszWhat);
}

/// The muxer, its encoders and what they wrote, freed together.
struct MovieEncoder {
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    // In the order of the tracks, so audio[i] writes to stream i + 1.
    std::vector<AVCodecContext*> audio;
    SwsContext* pScale = nullptr;
    AVFrame* pFrame = nullptr;
    AVPacket* pPacket = nullptr;
    // In bytes, over pictures and sound alike; the file header takes its packet and buffer sizes
    // from it.
    u32 uiMaxPacket = 0;

    ~MovieEncoder()
    {
        // FFmpeg's free functions accept null, so this also works after a setup that stopped
        // halfway.
        av_packet_free(&pPacket);
        av_frame_free(&pFrame);
        sws_freeContext(pScale);
        for (AVCodecContext*& pCodec : audio)
            avcodec_free_context(&pCodec);
        avcodec_free_context(&pVideo);
        if (pFormat != nullptr) {
            // Closing a memory output is the way to get at its bytes, which then have to be freed
            // separately. DWEncodeMovie clears pb once it has taken the stream, so this runs only
            // after a failure.
            if (pFormat->pb != nullptr) {
                u8* pBytes = nullptr;
                avio_close_dyn_buf(pFormat->pb, &pBytes);
                av_free(pBytes);
            }
            avformat_free_context(pFormat);
        }
    }

    AVCodecContext* AddStream(const AVCodec* pCodec)
    {
        AVStream* pStream = avformat_new_stream(pFormat, pCodec);
        Check(pStream != nullptr, "no stream");
        AVCodecContext* pContext = avcodec_alloc_context3(pCodec);
        Check(pContext != nullptr, "no codec");
        // Such a muxer wants the codec's headers once at the front instead of in the stream. The
        // encoder reads the flag when it is opened, so it has to be set here.
        if (pFormat->oformat->flags & AVFMT_GLOBALHEADER)
            pContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return pContext;
    }

    // The codec's settings must be complete by now, since opening fixes them and the stream gets a
    // copy of the result.
    void Open(AVCodecContext* pContext, int iStream)
    {
        Check(avcodec_open2(pContext, pContext->codec, nullptr) >= 0,
              "the codec refuses these settings");
        AVStream* pStream = pFormat->streams[iStream];
        Check(avcodec_parameters_from_context(pStream->codecpar, pContext) >= 0, "no parameters");
        // Only a wish: the muxer may choose another time base when it writes its header, which is
        // why Encode converts each packet's times.
        pStream->time_base = pContext->time_base;
    }

    /// Sends a frame (null: the end) and writes what comes out.
    void Encode(AVCodecContext* pContext, int iStream, const AVFrame* pIn)
    {
        Check(avcodec_send_frame(pContext, pIn) >= 0, "a frame was refused");
        // An encoder may hold frames back, so one frame can yield no packet or several. A negative
        // result means that it wants more input or has ended.
        while (avcodec_receive_packet(pContext, pPacket) >= 0) {
            // Read before the packet is written, because the muxer takes over its contents and
            // leaves it blank.
            uiMaxPacket = std::max(uiMaxPacket, static_cast<u32>(pPacket->size));
            av_packet_rescale_ts(pPacket, pContext->time_base,
                                 pFormat->streams[iStream]->time_base);
            pPacket->stream_index = iStream;
            Check(av_interleaved_write_frame(pFormat, pPacket) >= 0, "a packet was refused");
        }
    }
};

void SetUpVideo(MovieEncoder& enc, const DWMovieDesc& desc)
{
    const AVCodec* pCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    Check(pCodec != nullptr, "no MPEG-4 encoder");
    AVCodecContext* p = enc.pVideo = enc.AddStream(pCodec);
    p->width = static_cast<int>(desc.uiWidth);
    p->height = static_cast<int>(desc.uiHeight);
    int iNum = 0, iDen = 0;
    // The length of one picture in seconds, in lowest terms: a rate of 30000 gives 1/30, and 29970
    // gives 100/2997.
    av_reduce(&iNum, &iDen, 1000, desc.uiFrameRate, 1 << 16);
    p->time_base = {iNum, iDen};
    p->framerate = {static_cast<int>(desc.uiFrameRate), 1000};
    p->pix_fmt = AV_PIX_FMT_YUV420P;
    p->bit_rate = desc.uiBitRate;
    p->gop_size = kKeyFrameInterval;
    // Without B-frames, packets leave the encoder in the order in which the pictures are shown.
    p->max_b_frames = 0;
    p->thread_count = 1; // The same bytes on every build of the disc.
    enc.Open(p, 0);
    // Both sizes are the same, so only the pixel format changes.
    enc.pScale = sws_getContext(p->width, p->height, AV_PIX_FMT_RGBA, p->width, p->height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    Check(enc.pScale != nullptr, "no picture converter");
}

void SetUpAudio(MovieEncoder& enc, const DWMovieDesc& desc)
{
    const AVCodec* pCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    Check(pCodec != nullptr, "no PCM encoder");
    for (size_t i = 0; i < desc.tracks.size(); ++i) {
        const DWMovieTrack& track = desc.tracks[i];
        Check(track.uiChannels == 1 || track.uiChannels == 2, "a track needs one or two channels");
        AVCodecContext* p = enc.AddStream(pCodec);
        // Stored at once, so that the destructor frees it if a later step throws.
        enc.audio.push_back(p);
        p->sample_fmt = AV_SAMPLE_FMT_S16;
        p->sample_rate = static_cast<int>(track.uiSampleRate);
        av_channel_layout_default(&p->ch_layout, static_cast<int>(track.uiChannels));
        // One tick is one sample, so a frame's time is simply the number of its first sample.
        p->time_base = {1, p->sample_rate};
        enc.Open(p, static_cast<int>(i + 1));
    }
}

void EncodePicture(MovieEncoder& enc, const DWMovieDesc& desc, u32 uiFrame, std::vector<u8>& rgba)
{
    // The buffer is reused and still holds the previous picture when the callback gets it.
    desc.draw(uiFrame, rgba);
    AVFrame* pFrame = av_frame_alloc();
    pFrame->format = AV_PIX_FMT_YUV420P;
    pFrame->width = static_cast<int>(desc.uiWidth);
    pFrame->height = static_cast<int>(desc.uiHeight);
    Check(av_frame_get_buffer(pFrame, 0) >= 0, "no picture memory");
    const u8* pRows[1] = {rgba.data()};
    const int iStride[1] = {static_cast<int>(desc.uiWidth * 4)};
    sws_scale(enc.pScale, pRows, iStride, 0, pFrame->height, pFrame->data, pFrame->linesize);
    // Converts from picture numbers to the encoder's ticks. Where the time base was reduced
    // exactly, the two are equal.
    pFrame->pts =
        av_rescale_q(uiFrame, {1000, static_cast<int>(desc.uiFrameRate)}, enc.pVideo->time_base);
    enc.Encode(enc.pVideo, 0, pFrame);
    av_frame_free(&pFrame);
}

/// Encodes each track's samples up to (not including) `uiEnd[i]`.
void EncodeSamples(MovieEncoder& enc, const DWMovieDesc& desc, std::vector<u64>& next,
                   const std::vector<u64>& end)
{
    for (size_t i = 0; i < desc.tracks.size(); ++i) {
        const DWMovieTrack& track = desc.tracks[i];
        while (next[i] < end[i]) {
            // At 48000 Hz and 30 pictures a second, each picture brings 1600 samples, sent as
            // packets of 1024 and 576.
            const u32 uiCount = static_cast<u32>(std::min<u64>(kAudioPacket, end[i] - next[i]));
            AVFrame* pFrame = av_frame_alloc();
            pFrame->format = AV_SAMPLE_FMT_S16;
            pFrame->sample_rate = static_cast<int>(track.uiSampleRate);
            av_channel_layout_default(&pFrame->ch_layout, static_cast<int>(track.uiChannels));
            pFrame->nb_samples = static_cast<int>(uiCount);
            Check(av_frame_get_buffer(pFrame, 0) >= 0, "no sample memory");
            // The position counts samples per channel, but the span counts single values: 1024
            // stereo samples make 2048.
            track.fill(next[i],
                       {reinterpret_cast<s16*>(pFrame->data[0]), uiCount * track.uiChannels});
            pFrame->pts = static_cast<s64>(next[i]);
            enc.Encode(enc.audio[i], static_cast<int>(i + 1), pFrame);
            av_frame_free(&pFrame);
            // Kept by the caller from picture to picture, so the next call goes on where this one
            // stopped.
            next[i] += uiCount;
        }
    }
}

} // namespace

std::vector<u8> DWEncodeMovie(const DWMovieDesc& desc)
{
    // The 4:2:0 format stores colour at half the width and height, so both must be even.
    Check(desc.uiWidth > 0 && desc.uiHeight > 0 && desc.uiWidth <= kCriMvMaxFrameSide &&
              desc.uiHeight <= kCriMvMaxFrameSide && desc.uiWidth % 2 == 0 &&
              desc.uiHeight % 2 == 0,
          "the picture must be even and at most 1024 pixels a side");
    Check(desc.uiFrames > 0 && desc.uiFrameRate > 0 && desc.tracks.size() <= kCriMvMaxAudioTracks,
          "no frames, no rate, or too many tracks");
    // This setting holds for the whole process, not just for this movie.
    av_log_set_level(AV_LOG_ERROR);
    MovieEncoder enc;
    Check(avformat_alloc_output_context2(&enc.pFormat, nullptr, "nut", nullptr) >= 0, "no muxer");
    Check(avio_open_dyn_buf(&enc.pFormat->pb) >= 0, "no output");
    SetUpVideo(enc, desc);
    SetUpAudio(enc, desc);
    Check(avformat_write_header(enc.pFormat, nullptr) >= 0, "the muxer refuses the streams");
    enc.pPacket = av_packet_alloc();

    std::vector<u8> rgba(static_cast<size_t>(desc.uiWidth) * desc.uiHeight * 4);
    std::vector<u64> next(desc.tracks.size(), 0), end(desc.tracks.size(), 0);
    for (u32 uiFrame = 0; uiFrame < desc.uiFrames; ++uiFrame) {
        // Each picture's sound goes in beside it, so that the stream reads in time order.
        for (size_t i = 0; i < desc.tracks.size(); ++i) {
            // Worked out from the start of the movie each time, so that rounding never adds up. At
            // 48000 Hz and a rate of 29970, the first two pictures end at samples 1601 and 3203,
            // which gives them 1601 and 1602 samples.
            const u64 uiUntil = static_cast<u64>(uiFrame + 1) * 1000 * desc.tracks[i].uiSampleRate /
                                desc.uiFrameRate;
            // The last picture takes whatever remains, so a track longer than the pictures is
            // still written to its end.
            end[i] = uiFrame + 1 == desc.uiFrames
                         ? desc.tracks[i].uiSamples
                         : std::min<u64>(uiUntil, desc.tracks[i].uiSamples);
        }
        EncodeSamples(enc, desc, next, end);
        EncodePicture(enc, desc, uiFrame, rgba);
    }
    // A null frame makes each encoder release what it still holds. This must come before the
    // trailer, after which no packet can follow.
    enc.Encode(enc.pVideo, 0, nullptr);
    for (size_t i = 0; i < enc.audio.size(); ++i)
        enc.Encode(enc.audio[i], static_cast<int>(i + 1), nullptr);
    Check(av_write_trailer(enc.pFormat) >= 0, "the stream cannot be ended");

    u8* pStream = nullptr;
    // Closing frees the output and hands its bytes to the caller. Unless pb is cleared, the
    // destructor would close it a second time.
    const int iStreamSize = avio_close_dyn_buf(enc.pFormat->pb, &pStream);
    enc.pFormat->pb = nullptr;
    // Frees the bytes on return, and also if building the header throws.
    const std::unique_ptr<u8, void (*)(void*)> owned(pStream, &av_free);

    CriMvUsmHeader header;
    header.header_size = CriMvUsmHeaderSize(static_cast<u32>(desc.tracks.size()));
    header.max_packet_size = enc.uiMaxPacket;
    CriMvStreamingParameters& params = header.params;
    params.file_size = header.header_size + static_cast<u64>(iStreamSize);
    const double dSeconds = desc.uiFrames * 1000.0 / desc.uiFrameRate;
    // The average over the whole stream, sound included. 300 pictures at 30000 last 10 seconds, so
    // 2,500,000 bytes give 2,000,000 bits a second; the 1 added makes up for the fraction cut off.
    params.max_bitrate = static_cast<u32>(static_cast<double>(iStreamSize) * 8.0 / dSeconds) + 1;
    // Room for two packets of the largest size.
    params.min_buffer_size = enc.uiMaxPacket * 2;
    params.num_video = 1;
    params.video[0] = {.max_width = desc.uiWidth,
                       .max_height = desc.uiHeight,
                       .width = desc.uiWidth,
                       .height = desc.uiHeight,
                       .screen_width = desc.uiScreenWidth,
                       .framerate = desc.uiFrameRate,
                       .total_frames = desc.uiFrames};
    params.num_audio = static_cast<u32>(desc.tracks.size());
    for (size_t i = 0; i < desc.tracks.size(); ++i)
        params.audio[i] = {.sampling_rate = desc.tracks[i].uiSampleRate,
                           .num_channels = desc.tracks[i].uiChannels,
                           .total_samples = desc.tracks[i].uiSamples};
    std::vector<u8> file = CriMvEncodeUsmHeader(header);
    // The stream starts right behind the header, as file_size assumed when it added the two sizes.
    file.insert(file.end(), pStream, pStream + iStreamSize);
    return file;
}
