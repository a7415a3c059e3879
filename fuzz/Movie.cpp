// A ".usm" file as the movie player reads it: its header decoded and checked, then the stream
// opened behind it with both audio outputs on the first two tracks, its packets demuxed and its
// pictures decoded into a frame of the header's size until the stream ends. The header or the
// stream may be refused with a reason; nothing may be read or written out of bounds, and the
// stream must end.

#include "FuzzEngine.h"

#include "Platform/Movie/CriMvStream.h"

#include <algorithm>
#include <vector>

namespace {

constexpr u32 kGuardSize = 64;
constexpr u8 kGuardByte = 0xA5;
/// Steps of demuxing and decoding before the stream counts as never ending.
constexpr u32 kMaxSteps = 4096;

} // namespace

void FuzzMovie(std::span<const u8> input)
{
    CriMvUsmHeader header;
    const char* pszWhy = CriMvDecodeUsmHeader(
        input.first(std::min<size_t>(input.size(), kCriMvUsmMaxHeaderSize)), header);
    if (pszWhy != nullptr)
        return;
    if (header.header_size > input.size())
        Fuzz::Fault("a header is taken that runs past the file");
    const CriMvVideoParameters& video = header.params.video[0];
    if (video.width == 0 || video.height == 0 || video.width > video.max_width ||
        video.height > video.max_height)
        Fuzz::Fault("a header is taken with a picture size out of its bounds");

    CriMvByteQueue queue;
    queue.Append(input.data(), input.size());
    queue.EndPass();
    queue.Take(nullptr, header.header_size);

    CriMvStream stream;
    const u32 tracks[2] = {0, 1};
    if (stream.Open(queue, header, tracks, true) != nullptr)
        return;

    const u32 uiSize = CriMvTiledSize(video.width, video.height);
    std::vector<u8> texels(uiSize + kGuardSize, kGuardByte);
    bool bEnded = false;
    for (u32 uiStep = 0; uiStep < kMaxSteps; ++uiStep) {
        if (!bEnded) {
            const CriMvStream::Read_e eRead = stream.ReadPacket(pszWhy);
            if (eRead == CriMvStream::kRead_Error)
                return;
            bEnded = eRead == CriMvStream::kRead_End;
            for (u32 uiOutput = 0; uiOutput < 2; ++uiOutput) {
                const CriMvPcm pcm = stream.Pcm(uiOutput);
                if (pcm.uiChannels > 2)
                    Fuzz::Fault("a packet gives more than two channels");
                for (u32 c = 0; c < pcm.uiChannels; ++c)
                    if (pcm.uiSamples > 0)
                        (void)pcm.pChannels[c][pcm.uiSamples - 1];
            }
        }
        const CriMvStream::Frame_e eFrame = stream.DecodeFrame(texels.data(), pszWhy);
        if (!std::all_of(texels.begin() + uiSize, texels.end(),
                         [](u8 uiByte) { return uiByte == kGuardByte; }))
            Fuzz::Fault("a picture is written past its frame");
        if (eFrame == CriMvStream::kFrame_Error || eFrame == CriMvStream::kFrame_Drained)
            return;
    }
    Fuzz::Fault("a stream never ends");
}
