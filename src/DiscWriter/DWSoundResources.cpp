/*
 * Builds the resources for sound banks and media files. Both put a small header chunk in the
 * resource's data, with names reduced to CRCs and the payload's size recorded. A bank keeps its
 * payload beside the header, while a media file's payload goes to the second stage.
 */
#include "DiscWriter/DWSoundResources.h"

#include "API/APIResourceTypes.h"
#include "Engine/Loading/CMChunkTypes.h"

namespace {

// An absent bank is written as all ones, whereas an event without a bus is written as 0 further
// down, so the two cannot share this helper.
u32 CRCOrNone(const std::string& name)
{
    return name.empty() ? 0xFFFFFFFF : DWNameCRC(name);
}

} // namespace

DWResource DWSoundBankResource(const std::string& name, const std::vector<DWBankEvent>& events,
                               std::span<const u8> image, const DWBankHeader& header)
{
    DWBytes head;
    head.U32(header.uiDopplerCRC).F32(header.fReverbFactor);
    // The same version goes on the header chunk below, which is what tells the two layouts apart:
    // version 6 goes straight from the reverb factor to the image size.
    if (header.uiVersion >= 7) {
        head.F32(header.fDopplerDistanceThreshold)
            .F32(header.fDopplerUpdatePeriod)
            .F32(header.fMaxDistanceFactor);
    }
    head.U32(static_cast<u32>(image.size())).U32(static_cast<u32>(events.size()));
    for (const DWBankEvent& event : events) {
        head.U32(DWNameCRC(event.name))
            .U32(event.uiFlags)
            .F32(event.fMaxDistance)
            .U32(event.bus.empty() ? 0 : DWNameCRC(event.bus))
            .U32(static_cast<u32>(event.samples.size()));
        for (const std::string& sample : event.samples)
            head.U32(DWNameCRC(sample));
    }
    DWChunk bank(kCMChunkType_WwiseSoundBank);
    bank.Add(DWChunk(kCMChunkType_WwiseSoundBankHeader, head).Version(header.uiVersion));
    // Without an image the chunk is left out, and the size written in the header is 0.
    if (!image.empty())
        bank.Add(DWChunk(kCMChunkType_WwiseSoundBankData, image));
    return {.eLibrary = kCMChunkType_Gen_WwiseAudioLibrary,
            .uiType = kCMResourceType_AudioBank,
            .name = name,
            .data = {bank}};
}

DWResource DWSoundMediaResource(const std::string& name, std::span<const u8> file,
                                const DWMediaHeader& header)
{
    const DWBytes head = DWBytes()
                             .U32(CRCOrNone(header.bank))
                             .U32(header.uiFlags)
                             .U32(static_cast<u32>(file.size()));
    DWResource media{.eLibrary = kCMChunkType_Gen_WwiseMediaLibrary,
                     .uiType = kCMResourceType_AudioSample,
                     .name = name,
                     .data = {DWChunk(kCMChunkType_WwiseMediaHeader, head)}};
    // An empty file leaves the second stage unset and the size in the header 0.
    if (!file.empty())
        media.secondStage = {DWChunk(kCMChunkType_WwiseMediaData, file)};
    return media;
}
