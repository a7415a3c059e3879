// A media file as the sound kit takes it in memory: its header read, then its data chunk decoded
// to the end, restarted as a loop would, and decoded a little again. A header may be refused with
// a reason; whatever it accepts must decode without reading or writing out of bounds, and end.

#include "FuzzEngine.h"

#include "Platform/Sound/SKMedia.h"

#include <vector>

namespace {

constexpr u32 kBlockFrames = 256;
/// More than any seed holds; a longer file is only decoded this far.
constexpr u64 kMaxFrames = u64{1} << 20;

/// Decodes up to `uiLimit` frames; how many came out.
u64 DecodeAll(SKDecoder& decoder, const SKMediaInfo& info, u64 uiLimit)
{
    std::vector<float> frames(size_t{kBlockFrames} * info.uiChannels);
    u64 uiDone = 0;
    while (uiDone < uiLimit) {
        const u32 uiGot = decoder.Decode(frames.data(), kBlockFrames);
        if (uiGot > kBlockFrames)
            Fuzz::Fault("a decoder gives more frames than it was asked for");
        if (uiGot == 0)
            break;
        uiDone += uiGot;
    }
    return uiDone;
}

} // namespace

void FuzzMedia(std::span<const u8> input)
{
    SKMediaInfo info;
    std::string reason;
    if (!SKParseMedia(input, input.size(), info, reason)) {
        if (reason.empty())
            Fuzz::Fault("a media header is refused without a reason");
        return;
    }
    if (info.uiChannels == 0 || info.uiSampleRate == 0)
        Fuzz::Fault("a media header is taken with no channels or no rate");
    if (u64{info.uiDataOffset} + info.uiDataSize > input.size())
        return; // The kit refuses it here.
    SKMemorySource source(input.subspan(info.uiDataOffset, info.uiDataSize));
    const std::unique_ptr<SKDecoder> decoder = SKMakeDecoder(info, source);
    if (!decoder)
        Fuzz::Fault("an accepted header has no decoder");
    const u64 uiFrames = DecodeAll(*decoder, info, kMaxFrames);
    if (uiFrames > info.uiFrames)
        Fuzz::Fault("a decoder gives more frames than the header counts");
    if (decoder->Restart())
        (void)DecodeAll(*decoder, info, 4 * kBlockFrames);
    (void)decoder->Failed(reason);
}
