/*
 * Bytes of a NUT stream go in at one end; tiled RGBA8 pictures and planar 16-bit PCM come out at
 * the other. Open builds FFmpeg's demuxer and decoders over a CriMvByteQueue, whose pass end
 * FFmpeg sees as the end of the file. ReadPacket then pulls one packet, parking video in mVideo
 * and decoding the chosen audio at once; DecodeFrame works through mVideo and asks for more when
 * it runs out. Errors that FFmpeg logs reach both through one shared slot, mpszDamage, which they
 * test before using a result.
 */
#include "Platform/Movie/CriMvStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kIOBufferSize = 4096;
constexpr u32 kMaxPcmSamples = 1 << 16; ///< Of one packet, per channel.

} // namespace

// ---- Bytes --------------------------------------------------------------------------------------

void CriMvByteQueue::Append(const u8* pBytes, size_t uiCount)
{
    // Taken bytes are dropped once they fill at least half of the buffer, so that the rest is not
    // moved on every append. With 1000 bytes and the head at 600, 400 move down and muiBase grows
    // by 600. The position muiBase + muiHead is unchanged, which keeps the ends in mPassEnds
    // valid.
    if (muiHead > 0 && muiHead * 2 >= mBytes.size()) {
        mBytes.erase(mBytes.begin(), mBytes.begin() + static_cast<std::ptrdiff_t>(muiHead));
        muiBase += muiHead;
        muiHead = 0;
    }
    mBytes.insert(mBytes.end(), pBytes, pBytes + uiCount);
}

size_t CriMvByteQueue::Available() const
{
    // Both positions are counted over all passes. With muiBase 100, muiHead 20 and a pass end at
    // 150, 30 bytes are left, however many of the next pass lie behind them.
    const u64 uiAt = muiBase + muiHead;
    const u64 uiEnd = mPassEnds.empty() ? muiBase + mBytes.size() : mPassEnds.front();
    return static_cast<size_t>(uiEnd - uiAt);
}

// Stops at the pass end, so the count may fall short of uiCount, down to 0. A null pDest skips the
// bytes.
size_t CriMvByteQueue::Take(u8* pDest, size_t uiCount)
{
    const size_t uiTaken = std::min(uiCount, Available());
    if (pDest != nullptr)
        std::memcpy(pDest, mBytes.data() + muiHead, uiTaken);
    muiHead += uiTaken;
    return uiTaken;
}

// Does nothing while bytes of the pass remain or its end is not yet queued. An end queued twice at
// one position makes an empty pass, which takes a call of its own.
void CriMvByteQueue::NextPass()
{
    if (!mPassEnds.empty() && Available() == 0)
        mPassEnds.pop_front();
}

// The span points into mBytes, so the next Append or Clear can leave it dangling.
std::span<const u8> CriMvByteQueue::Peek() const
{
    return {mBytes.data() + muiHead, Available()};
}

void CriMvByteQueue::Clear()
{
    mBytes.clear();
    muiHead = 0;
    muiBase = 0;
    mPassEnds.clear();
}

// ---- Stream -------------------------------------------------------------------------------------

// The stream never waits: the player opens it, and reads each packet, only once the queue holds
// the headers or a whole packet, or the pass has ended. Running dry is then a damaged stream.
// FFmpeg reads on past most damage, skipping to the next packet that it can read or concealing the
// broken part of a picture, and says so only in its log. Each of its contexts of a stream carries
// the stream as its opaque pointer, so that an error logged is taken as that stream's damage.
void CriMvStream::Complain(void* pContext, int iLevel, const char*, va_list)
{
    // FFmpeg's levels grow as messages get less severe, so warnings and below are dropped here.
    if (pContext == nullptr || iLevel > AV_LOG_ERROR)
        return;
    // A context that FFmpeg logs for begins with a pointer to its AVClass, which tells its type
    // before the cast. Contexts of other classes, such as a scaler's, match neither branch and are
    // ignored.
    const AVClass* pClass = *static_cast<const AVClass* const*>(pContext);
    CriMvStream* pStream = nullptr;
    const char* pszWhy = nullptr;
    if (pClass == avformat_get_class()) {
        pStream = static_cast<CriMvStream*>(static_cast<AVFormatContext*>(pContext)->opaque);
        pszWhy = "the stream is damaged";
    } else if (pClass == avcodec_get_class()) {
        const auto* pCodec = static_cast<AVCodecContext*>(pContext);
        pStream = static_cast<CriMvStream*>(pCodec->opaque);
        pszWhy = pCodec->codec_type == AVMEDIA_TYPE_VIDEO ? "a picture is damaged"
                                                          : "an audio packet is damaged";
    }
    if (pStream != nullptr) {
        const char* pszNone = nullptr;
        // Stores into an empty slot only, so the first reason stays until TakeDamage collects it.
        // It is atomic because a decoder with two threads may log from its own.
        pStream->mpszDamage.compare_exchange_strong(pszNone, pszWhy);
    }
}

const char* CriMvStream::TakeDamage()
{
    return mpszDamage.exchange(nullptr);
}

// FFmpeg's read callback; its opaque pointer is the queue, not the stream. A short count is fine,
// as FFmpeg calls again for the rest, but no bytes must be told as AVERROR_EOF.
int CriMvStream::ReadBytes(void* pOpaque, u8* pBuffer, int iSize)
{
    auto& input = *static_cast<CriMvByteQueue*>(pOpaque);
    const size_t uiTaken = input.Take(pBuffer, static_cast<size_t>(iSize));
    return uiTaken == 0 ? AVERROR_EOF : static_cast<int>(uiTaken);
}

// pContext is one of the members, so a context left by a failure is freed by the next Close.
bool CriMvStream::OpenDecoder(AVCodecContext*& pContext, int iStream, bool bOneThread)
{
    const AVCodecParameters* pParams = mpFormat->streams[iStream]->codecpar;
    const AVCodec* pCodec = avcodec_find_decoder(pParams->codec_id);
    if (pCodec == nullptr)
        return false;
    pContext = avcodec_alloc_context3(pCodec);
    if (pContext == nullptr || avcodec_parameters_to_context(pContext, pParams) < 0)
        return false;
    // Threads of FFmpeg's own would make the order of work, and so a virtual-clock run, vary.
    pContext->thread_count = bOneThread ? 1 : 2;
    // Set before avcodec_open2, so that errors logged while opening already find their stream.
    pContext->opaque = this;
    return avcodec_open2(pContext, pCodec, nullptr) >= 0;
}

// An early return leaves what was built so far in the members, for Close to release. The input
// must stay alive and in place while the stream is open, since the I/O context keeps its address.
const char* CriMvStream::Open(CriMvByteQueue& input, const CriMvUsmHeader& header,
                              const u32 tracks[2], bool bOneThread)
{
    // What fails is reported through the kit's error callback, not on the console.
    av_log_set_callback(&CriMvStream::Complain);
    Close();
    mpInput = &input;
    auto* pBuffer = static_cast<u8*>(av_malloc(kIOBufferSize));
    mpIO = avio_alloc_context(pBuffer, kIOBufferSize, 0, &input, &ReadBytes, nullptr, nullptr);
    mpFormat = avformat_alloc_context();
    if (mpIO == nullptr || mpFormat == nullptr)
        return "no memory for the stream";
    // The queue cannot go back, so FFmpeg must read strictly forward.
    mpIO->seekable = 0;
    mpFormat->pb = mpIO;
    // Keeps avformat_close_input from closing mpIO, which Close frees itself.
    mpFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    mpFormat->opaque = this;
    // Naming the format skips probing. A complaint counts as failure even if the call succeeds; a
    // failed call has already freed the context and nulled mpFormat, hence the test inside.
    if (avformat_open_input(&mpFormat, nullptr, av_find_input_format("nut"), nullptr) < 0 ||
        TakeDamage() != nullptr) {
        if (mpFormat != nullptr)
            avformat_close_input(&mpFormat);
        return "the stream's headers are damaged";
    }

    const CriMvStreamingParameters& params = header.params;
    // Stream 0 is the picture and audio track i is stream i + 1; the checks below, miAudioStream
    // and ReadPacket rest on this order.
    if (mpFormat->nb_streams != 1 + params.num_audio)
        return "the stream's track count is not the header's";
    const AVCodecParameters* pVideo = mpFormat->streams[0]->codecpar;
    if (pVideo->codec_type != AVMEDIA_TYPE_VIDEO)
        return "the stream's first track is not its picture";
    if (static_cast<u32>(pVideo->width) != params.video[0].width ||
        static_cast<u32>(pVideo->height) != params.video[0].height)
        return "the picture's size is not the header's";
    muiMaxPacketSize = header.max_packet_size;
    muiWidth = params.video[0].width;
    muiHeight = params.video[0].height;
    for (u32 i = 0; i < params.num_audio; ++i) {
        const AVCodecParameters* pAudio = mpFormat->streams[i + 1]->codecpar;
        if (pAudio->codec_type != AVMEDIA_TYPE_AUDIO ||
            static_cast<u32>(pAudio->sample_rate) != params.audio[i].sampling_rate ||
            static_cast<u32>(pAudio->ch_layout.nb_channels) != params.audio[i].num_channels)
            return "an audio track is not as the header says";
    }
    if (!OpenDecoder(mpVideoCodec, 0, bOneThread))
        return "the picture's codec is unknown";
    // A track number past the last, such as 0xFFFFFFFF, leaves the output at stream -1, which no
    // packet matches. With two tracks and {1, 0xFFFFFFFF}, output 0 takes stream 2 and output 1
    // gets no samples. Each output has its own decoder, so both may play the same track.
    for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
        if (tracks[uiOutput] >= params.num_audio)
            continue;
        miAudioStream[uiOutput] = static_cast<int>(tracks[uiOutput]) + 1;
        if (!OpenDecoder(mpAudioCodec[uiOutput], miAudioStream[uiOutput], true))
            return "an audio track's codec is unknown";
        const AVCodecContext* pCodec = mpAudioCodec[uiOutput];
        muiPcmChannels[uiOutput] = static_cast<u32>(pCodec->ch_layout.nb_channels);
        // The same rate and channels, as planar 16-bit samples.
        AVChannelLayout layout = pCodec->ch_layout;
        // With equal rates the resampler changes just the sample format, so DecodeAudio can give
        // it room for exactly as many samples as go in.
        if (swr_alloc_set_opts2(&mpResample[uiOutput], &layout, AV_SAMPLE_FMT_S16P,
                                pCodec->sample_rate, &layout, pCodec->sample_fmt,
                                pCodec->sample_rate, 0, nullptr) < 0 ||
            swr_init(mpResample[uiOutput]) < 0)
            return "an audio track's samples cannot be converted";
    }
    mpFrame = av_frame_alloc();
    if (mpFrame == nullptr)
        return "no memory for the stream";
    // Scratch for one picture in packed rows, between the colour conversion and the tiling; 640 ×
    // 480 takes 1,228,800 bytes.
    mRGBA.resize(static_cast<size_t>(muiWidth) * muiHeight * 4);
    return nullptr;
}

// Also cleans up after an Open that failed halfway: the free functions used without a test accept
// null, and the pointers are null afterwards, so a second call finds nothing to free.
void CriMvStream::Close()
{
    // av_packet_free nulls the loop's copy, not the queue's pointer, so the queue must be cleared
    // afterwards.
    for (AVPacket* pPacket : mVideo)
        av_packet_free(&pPacket);
    mVideo.clear();
    av_frame_free(&mpFrame);
    sws_freeContext(std::exchange(mpScale, nullptr));
    for (u32 i = 0; i < 2; ++i) {
        swr_free(&mpResample[i]);
        avcodec_free_context(&mpAudioCodec[i]);
        miAudioStream[i] = -1;
        muiPcmSamples[i] = 0;
    }
    avcodec_free_context(&mpVideoCodec);
    // The demuxer reads through mpIO, so it is closed before the I/O context goes.
    if (mpFormat != nullptr)
        avformat_close_input(&mpFormat);
    if (mpIO != nullptr) {
        // FFmpeg may have swapped the buffer given to avio_alloc_context for another, so the
        // current one is freed, and before the context that points to it.
        av_freep(&mpIO->buffer);
        avio_context_free(&mpIO);
    }
    mbInputEnded = mbFlushSent = false;
}

CriMvStream::Read_e CriMvStream::ReadPacket(const char*& pszWhy)
{
    // Empties what Pcm reports, so the audio of one packet has to be fetched before the next is
    // read.
    muiPcmSamples[0] = muiPcmSamples[1] = 0;
    AVPacket* pPacket = av_packet_alloc();
    const int iResult = av_read_frame(mpFormat, pPacket);
    // Asked before iResult, because av_read_frame can complain and still deliver a packet.
    if (const char* pszDamage = TakeDamage()) {
        av_packet_free(&pPacket);
        pszWhy = pszDamage;
        return kRead_Error;
    }
    if (iResult < 0) {
        av_packet_free(&pPacket);
        if (iResult != AVERROR_EOF) {
            pszWhy = "the stream is damaged";
            return kRead_Error;
        }
        // Lets DecodeFrame flush the decoder once mVideo is empty.
        mbInputEnded = true;
        return kRead_End;
    }
    // The player keeps the largest packet whole in its queue: a larger one would be read short.
    if (static_cast<u32>(pPacket->size) > muiMaxPacketSize) {
        av_packet_free(&pPacket);
        pszWhy = "a packet is larger than the header says";
        return kRead_Error;
    }
    if (pPacket->stream_index == 0) {
        // The queue now owns the packet; DecodeFrame or Close frees it.
        mVideo.push_back(pPacket);
        return kRead_Packet;
    }
    // A packet of a track that no output plays passes through undecoded and still counts as
    // kRead_Packet.
    for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
        if (pPacket->stream_index == miAudioStream[uiOutput] && !DecodeAudio(uiOutput, pPacket)) {
            av_packet_free(&pPacket);
            pszWhy = "an audio packet is damaged";
            return kRead_Error;
        }
        if (const char* pszDamage = TakeDamage()) {
            av_packet_free(&pPacket);
            pszWhy = pszDamage;
            return kRead_Error;
        }
    }
    av_packet_free(&pPacket);
    return kRead_Packet;
}

// One packet can yield several frames, whose samples are joined in mPcm: two frames of 1024 go to
// offsets 0 and 1024 and leave muiPcmSamples at 2048.
bool CriMvStream::DecodeAudio(u32 uiOutput, AVPacket* pPacket)
{
    AVCodecContext* pCodec = mpAudioCodec[uiOutput];
    if (avcodec_send_packet(pCodec, pPacket) < 0)
        return false;
    const u32 uiChannels = muiPcmChannels[uiOutput];
    u32& uiSamples = muiPcmSamples[uiOutput];
    // Runs until the decoder has no more to give, so that it can take the next packet. A decoding
    // error ends the loop too and still returns true; ReadPacket catches it if FFmpeg has logged
    // it.
    while (avcodec_receive_frame(pCodec, mpFrame) >= 0) {
        const u32 uiGot = static_cast<u32>(mpFrame->nb_samples);
        if (uiSamples + uiGot > kMaxPcmSamples)
            return av_frame_unref(mpFrame), false;
        u8* pOut[2] = {};
        for (u32 c = 0; c < uiChannels && c < 2; ++c) {
            mPcm[uiOutput][c].resize(uiSamples + uiGot);
            // Taken after the resize, which may have moved the samples.
            pOut[c] = reinterpret_cast<u8*>(mPcm[uiOutput][c].data() + uiSamples);
        }
        const int iConverted =
            swr_convert(mpResample[uiOutput], pOut, static_cast<int>(uiGot),
                        const_cast<const u8**>(mpFrame->extended_data), mpFrame->nb_samples);
        // DecodeFrame uses mpFrame too, so it is emptied on each way out.
        av_frame_unref(mpFrame);
        if (iConverted < 0)
            return false;
        uiSamples += static_cast<u32>(iConverted);
    }
    return true;
}

// The pointers lead into mPcm and hold until the next packet for this output is decoded. Without
// samples they stay null, though uiChannels is still set.
CriMvPcm CriMvStream::Pcm(u32 uiOutput) const
{
    CriMvPcm pcm;
    pcm.uiChannels = std::min(muiPcmChannels[uiOutput], 2u);
    pcm.uiSamples = muiPcmSamples[uiOutput];
    for (u32 c = 0; c < pcm.uiChannels && pcm.uiSamples > 0; ++c)
        pcm.pChannels[c] = mPcm[uiOutput][c].data();
    return pcm;
}

CriMvStream::Frame_e CriMvStream::DecodeFrame(u8* pTexels, const char*& pszWhy)
{
    // Asks for a picture first and feeds a packet only on AVERROR(EAGAIN), since a decoder may
    // need several packets for one picture, or still hold some after the last packet.
    for (;;) {
        const int iResult = avcodec_receive_frame(mpVideoCodec, mpFrame);
        // A damaged picture can arrive concealed with a good iResult, so the complaint decides and
        // the picture is dropped.
        if (const char* pszDamage = TakeDamage()) {
            av_frame_unref(mpFrame);
            pszWhy = pszDamage;
            return kFrame_Error;
        }
        if (iResult >= 0) {
            // mRGBA is sized for the header's picture, and Tile writes that size to pTexels, so a
            // stream that changes size midway must stop here.
            if (static_cast<u32>(mpFrame->width) != muiWidth ||
                static_cast<u32>(mpFrame->height) != muiHeight) {
                av_frame_unref(mpFrame);
                pszWhy = "a picture's size is not the header's";
                return kFrame_Error;
            }
            // The pixel format is known from the first picture on.
            mpScale = sws_getCachedContext(mpScale, mpFrame->width, mpFrame->height,
                                           static_cast<AVPixelFormat>(mpFrame->format),
                                           mpFrame->width, mpFrame->height, AV_PIX_FMT_RGBA,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (mpScale == nullptr) {
                av_frame_unref(mpFrame);
                pszWhy = "a picture's pixels cannot be converted";
                return kFrame_Error;
            }
            Tile(mpFrame, pTexels);
            av_frame_unref(mpFrame);
            return kFrame_Done;
        }
        if (iResult == AVERROR_EOF) {
            // Brings the decoder out of its drained state. mbFlushSent stays set until Close, so a
            // further call with mVideo empty returns kFrame_NeedPacket.
            avcodec_flush_buffers(mpVideoCodec);
            return kFrame_Drained;
        }
        if (iResult != AVERROR(EAGAIN)) {
            pszWhy = "a picture is damaged";
            return kFrame_Error;
        }
        if (!mVideo.empty()) {
            AVPacket* pPacket = mVideo.front();
            mVideo.pop_front();
            const int iSent = avcodec_send_packet(mpVideoCodec, pPacket);
            // The decoder keeps its own reference to the data, so this packet can go.
            av_packet_free(&pPacket);
            if (const char* pszDamage = TakeDamage()) {
                pszWhy = pszDamage;
                return kFrame_Error;
            }
            if (iSent < 0 && iSent != AVERROR(EAGAIN)) {
                pszWhy = "a picture is damaged";
                return kFrame_Error;
            }
        } else if (mbInputEnded && !mbFlushSent) {
            // A null packet tells the decoder that no more will come, which makes it release the
            // pictures it holds back. The flag keeps this to once per Open.
            mbFlushSent = true;
            avcodec_send_packet(mpVideoCodec, nullptr);
        } else {
            return kFrame_NeedPacket;
        }
    }
}

// Source and target sizes are equal, so sws_scale changes just the pixel format. The rows go to
// mRGBA without padding, hence a stride of 4 bytes per pixel.
void CriMvStream::Tile(const AVFrame* pFrame, u8* pTexels)
{
    u8* pRows[1] = {mRGBA.data()};
    const int iStride[1] = {static_cast<int>(muiWidth * 4)};
    sws_scale(mpScale, pFrame->data, pFrame->linesize, 0, pFrame->height, pRows, iStride);
    CriMvTileRGBA8(mRGBA.data(), muiWidth * 4, muiWidth, muiHeight, pTexels);
}

namespace {

/// One tile, texel by texel. Texels beyond the picture repeat its last row and column.
void TilePlain(const u8* pRGBA, u32 uiStride, u32 uiWidth, u32 uiHeight, u32 uiLeft, u32 uiTop,
               u8* pTile)
{
    // Texel i lies in column i % 4 and row i / 4: texel 5 is column 1 of row 1 and puts A, R at
    // bytes 10 and 11 and G, B at 42 and 43. In a picture 6 wide, the tile at 4 reads columns 4,
    // 5, 5, 5.
    for (u32 i = 0; i < 16; ++i) {
        const u32 x = std::min(uiLeft + i % 4, uiWidth - 1);
        const u32 y = std::min(uiTop + i / 4, uiHeight - 1);
        const u8* p = pRGBA + static_cast<size_t>(y) * uiStride + x * 4;
        pTile[2 * i] = p[3];
        pTile[2 * i + 1] = p[0];
        pTile[32 + 2 * i] = p[1];
        pTile[33 + 2 * i] = p[2];
    }
}

#if defined(__SSE2__)
/// One tile whose four columns lie in the picture, from its four rows (the last repeated below
/// the picture). A texel loads as the 32-bit lane A·B·G·R (high byte to low); rotated left by a
/// byte it is B·G·R·A, whose low half holds the bytes (A, R) and whose high half (G, B). Each
/// half, sign-extended to 32 bits, packs back to 16 bits exactly, row after row.
void TileWhole(const u8* const (&pRows)[4], u32 uiLeft, u8* pTile)
{
    // R, G, B, A of 11, 22, 33, 44 (hex) load as 0x44332211 and rotate to 0x33221144, whose bytes
    // in memory are A, R, G, B. The load takes 16 bytes, so uiLeft + 4 may not exceed the width.
    const auto rotated = [&](u32 r) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRows[r] + size_t{uiLeft} * 4));
        return _mm_or_si128(_mm_slli_epi32(v, 8), _mm_srli_epi32(v, 24));
    };
    // _mm_packs_epi32 clamps to the signed 16-bit range. The half 0xFF80 taken as 65408 would come
    // out as 0x7FFF; sign-extended to -128 it keeps its bits.
    const auto low = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    const auto high = [](__m128i v) { return _mm_srai_epi32(v, 16); };
    const __m128i v0 = rotated(0), v1 = rotated(1), v2 = rotated(2), v3 = rotated(3);
    auto* pOut = reinterpret_cast<__m128i*>(pTile);
    _mm_storeu_si128(pOut + 0, _mm_packs_epi32(low(v0), low(v1)));
    _mm_storeu_si128(pOut + 1, _mm_packs_epi32(low(v2), low(v3)));
    _mm_storeu_si128(pOut + 2, _mm_packs_epi32(high(v0), high(v1)));
    _mm_storeu_si128(pOut + 3, _mm_packs_epi32(high(v2), high(v3)));
}
#endif

} // namespace

// Tiles go left to right, then down, 64 bytes each: a 6 × 5 picture gives 2 × 2 tiles, or 256
// bytes. An empty picture runs no tile, so the size minus 1 in TilePlain cannot wrap.
void CriMvTileRGBA8Plain(const u8* pRGBA, u32 uiStride, u32 uiWidth, u32 uiHeight, u8* pTexels)
{
    for (u32 uiTop = 0; uiTop < uiHeight; uiTop += 4) {
        for (u32 uiLeft = 0; uiLeft < uiWidth; uiLeft += 4, pTexels += 64)
            TilePlain(pRGBA, uiStride, uiWidth, uiHeight, uiLeft, uiTop, pTexels);
    }
}

void CriMvTileRGBA8(const u8* pRGBA, u32 uiStride, u32 uiWidth, u32 uiHeight, u8* pTexels)
{
#if defined(__SSE2__)
    for (u32 uiTop = 0; uiTop < uiHeight; uiTop += 4) {
        // Rows past the bottom point at the last one: with height 6, the tiles at 4 use rows 4, 5,
        // 5, 5.
        const u8* pRows[4];
        for (u32 r = 0; r < 4; ++r)
            pRows[r] = pRGBA + size_t{std::min(uiTop + r, uiHeight - 1)} * uiStride;
        u32 uiLeft = 0;
        for (; uiLeft + 4 <= uiWidth; uiLeft += 4, pTexels += 64)
            TileWhole(pRows, uiLeft, pTexels);
        // At most one tile per row is left. At width 10, tiles 0 and 4 are whole and the one at 8
        // comes here, since a 16-byte load would run past the row.
        if (uiLeft < uiWidth) {
            TilePlain(pRGBA, uiStride, uiWidth, uiHeight, uiLeft, uiTop, pTexels);
            pTexels += 64;
        }
    }
#else
    CriMvTileRGBA8Plain(pRGBA, uiStride, uiWidth, uiHeight, pTexels);
#endif
}
