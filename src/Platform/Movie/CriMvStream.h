#pragma once

// The stream part of a ".usm" file, read through FFmpeg. Private to the kit; used by one thread
// at a time, and never calls the OS layer, so that it can decode off the processor.

#include "Platform/Movie/CriMvUsm.h"

#include <atomic>
#include <cstdarg>
#include <deque>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct SwrContext;

/// The bytes read from the file and not yet taken, in passes: a looping movie's reader starts the
/// file again after its end, and the stream must see each pass end on its own.
class CriMvByteQueue {
public:
    void Append(const u8* pBytes, size_t uiCount);
    /// Bytes appended from now on belong to the next pass.
    void EndPass() { mPassEnds.push_back(muiBase + mBytes.size()); }
    /// Bytes that can be taken before the current pass ends.
    [[nodiscard]] size_t Available() const;
    [[nodiscard]] bool PassEndQueued() const { return !mPassEnds.empty(); }
    size_t Take(u8* pDest, size_t uiCount);
    /// At the end of the current pass: goes on to the next.
    void NextPass();
    [[nodiscard]] size_t Size() const { return mBytes.size() - muiHead; }
    /// The bytes of the current pass, from what is to be taken next.
    [[nodiscard]] std::span<const u8> Peek() const;
    void Clear();

private:
    std::vector<u8> mBytes;
    size_t muiHead = 0;
    u64 muiBase = 0; ///< Of `mBytes[0]`, counted over all passes.
    std::deque<u64> mPassEnds;
};

/// Planar 16-bit samples decoded from one packet.
struct CriMvPcm {
    const s16* pChannels[2] = {};
    u32 uiChannels = 0;
    u32 uiSamples = 0;
};

class CriMvStream {
public:
    CriMvStream() = default;
    CriMvStream(const CriMvStream&) = delete;
    CriMvStream& operator=(const CriMvStream&) = delete;
    ~CriMvStream() { Close(); }

    /// Reads the stream's headers from `input`, which must hold them, and checks them against the
    /// file's header. `tracks` are the audio tracks of the two outputs (0xFFFFFFFF: none). Null on
    /// success, else why it failed.
    const char* Open(CriMvByteQueue& input, const CriMvUsmHeader& header, const u32 tracks[2],
                     bool bOneThread);
    void Close();
    [[nodiscard]] bool IsOpen() const { return mpFormat != nullptr; }

    enum Read_e : u8 { kRead_Packet, kRead_End, kRead_Error };
    /// Reads one packet: video is queued, the outputs' audio decoded into `Pcm`.
    Read_e ReadPacket(const char*& pszWhy);
    [[nodiscard]] size_t QueuedVideo() const { return mVideo.size(); }
    /// The audio that the last packet gave output `uiOutput` (none: 0 samples).
    [[nodiscard]] CriMvPcm Pcm(u32 uiOutput) const;

    enum Frame_e : u8 { kFrame_Done, kFrame_NeedPacket, kFrame_Drained, kFrame_Error };
    /// Decodes the next picture into `pTexels` as RGBA8 tiles. After `kRead_End` the decoder is
    /// drained, and then says `kFrame_Drained`.
    Frame_e DecodeFrame(u8* pTexels, const char*& pszWhy);

private:
    bool OpenDecoder(AVCodecContext*& pContext, int iStream, bool bOneThread);
    bool DecodeAudio(u32 uiOutput, AVPacket* pPacket);
    void Tile(const AVFrame* pFrame, u8* pTexels);

    static int ReadBytes(void* pOpaque, u8* pBuffer, int iSize);
    static void Complain(void* pContext, int iLevel, const char* pszFormat, va_list args);
    /// What FFmpeg complained of since the last call, as a reason; null when nothing.
    const char* TakeDamage();

    CriMvByteQueue* mpInput = nullptr;
    AVFormatContext* mpFormat = nullptr;
    AVIOContext* mpIO = nullptr;
    AVCodecContext* mpVideoCodec = nullptr;
    AVCodecContext* mpAudioCodec[2] = {};
    int miAudioStream[2] = {-1, -1};
    SwsContext* mpScale = nullptr;
    SwrContext* mpResample[2] = {};
    AVFrame* mpFrame = nullptr;
    std::deque<AVPacket*> mVideo;
    /// FFmpeg reads past damage with no more than a complaint: it is kept here, as the reason.
    std::atomic<const char*> mpszDamage = nullptr;
    bool mbInputEnded = false;
    bool mbFlushSent = false;
    u32 muiWidth = 0, muiHeight = 0;
    u32 muiMaxPacketSize = 0;
    std::vector<u8> mRGBA;
    std::vector<s16> mPcm[2][2];
    u32 muiPcmSamples[2] = {};
    u32 muiPcmChannels[2] = {};
};

/// Writes packed RGBA rows into RGBA8 tiles of 4 × 4 texels: 32 bytes of AR pairs, then 32 of GB.
/// Texels beyond the picture repeat its last row and column. `pTexels` holds
/// `CriMvTiledSize(uiWidth, uiHeight)` bytes; neither buffer need be aligned.
void CriMvTileRGBA8(const u8* pRGBA, u32 uiStride, u32 uiWidth, u32 uiHeight, u8* pTexels);
/// The same, texel by texel: what the fast path above must match on every host.
void CriMvTileRGBA8Plain(const u8* pRGBA, u32 uiStride, u32 uiWidth, u32 uiHeight, u8* pTexels);

/// The bytes of a picture in RGBA8 tiles.
[[nodiscard]] constexpr u32 CriMvTiledSize(u32 uiWidth, u32 uiHeight)
{
    return ((uiWidth + 3) / 4) * ((uiHeight + 3) / 4) * 64;
}
