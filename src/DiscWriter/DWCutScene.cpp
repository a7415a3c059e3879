/*
 * Packs a cutscene description into chunks: a header and object records first, then a second stage
 * with the skip poses and the stretches of keys or sound. The second stage opens with a table that
 * tells where each stretch begins and whether it has keys. The last two functions make the sound
 * chunks, which a caller puts into the description before it calls DWCutScene. Names are stored as
 * CRCs.
 */
#include "DiscWriter/DWCutScene.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWNameTable.h"

#include <stdexcept>

namespace {

constexpr u16 kVersion_SkipData = 3;
constexpr u16 kTrackHeaderVersion = 2;

DWChunk Part(const DWBytes& payload = {})
{
    return {kCMChunkType_UNUSED, payload};
}

DWChunk Header(const DWCutSceneDesc& desc)
{
    DWBytes out;
    out.F32(desc.fDuration).U32(desc.objects.size()).U32(0);
    out.U32(desc.biggestSampleBlocks.size()).Array(desc.biggestSampleBlocks).U32(desc.cues.size());
    for (const DWCutSceneCue& cue : desc.cues) {
        out.U32(cue.bStreamed).U32(cue.uiTrack).F32(cue.fStartTime).U32(DWNameCRC(cue.event));
        out.U32(DWOptionalCRC(cue.object)).U32(DWOptionalCRC(cue.bone));
    }
    return Part(out);
}

DWChunk Objects(const DWCutSceneDesc& desc)
{
    DWBytes out;
    for (const DWCutSceneObject& object : desc.objects) {
        out.U32(DWNameCRC(object.object)).U32(DWOptionalCRC(object.animation));
        out.U32(DWOptionalCRC(object.parent)).U32(DWOptionalCRC(object.parentBone));
        out.F32(object.fMinTime).F32(object.fMaxTime);
    }
    return Part(out);
}

std::vector<DWChunk> Contents(const DWCutSceneChunk& chunk, size_t uiObjectCount)
{
    std::vector<DWChunk> parts;
    // A stretch with no keys gives one container for all its sound, empty if there is none.
    // Otherwise it gives one part per object, in the order of desc.objects.
    if (chunk.keys.empty()) {
        DWChunk& container = parts.emplace_back(Part());
        for (const DWChunk& sound : chunk.sound)
            container.Add(sound);
    } else if (chunk.keys.size() != uiObjectCount) {
        throw std::invalid_argument("a cutscene's chunk needs keys for each object");
    }
    for (const DWBytes& keys : chunk.keys)
        parts.emplace_back(kCMChunkType_HAnim_Resource, keys);
    return parts;
}

std::vector<DWChunk> SecondStage(const DWCutSceneDesc& desc)
{
    std::vector<DWChunk> parts = {Part(DWBytes().U32(desc.chunks.size()))};
    // Added even for an object without a pose, so that part i + 1 belongs to object i.
    for (const DWCutSceneObject& object : desc.objects)
        parts.push_back(Part(object.skipKeys));

    // Offsets count from the first stretch, past the table and the skip poses: if the first two
    // stretches have sizes 100 and 60, the third is at 160.
    size_t uiOffset = 0;
    for (const DWCutSceneChunk& chunk : desc.chunks) {
        // Fetched anew for each stretch, since emplace_back below may move the parts and leave the
        // reference dangling.
        DWBytes& table = parts.front().Payload();
        table.F32(chunk.fBeginTime).F32(chunk.fTimeLimit).U32(uiOffset).U32(!chunk.keys.empty());
        for (const DWChunk& part : Contents(chunk, desc.objects.size()))
            uiOffset += parts.emplace_back(part).Size();
    }
    return parts;
}

} // namespace

DWResource DWCutScene(const std::string& name, const DWCutSceneDesc& desc)
{
    DWResource scene = {kCMChunkType_Gen_CutSceneLibrary,
                        kCMResourceType_CutScene,
                        name,
                        {DWChunk(kCMChunkType_CutScene, {Header(desc), Objects(desc)})},
                        SecondStage(desc)};
    scene.uiSecondStageVersion = kVersion_SkipData;
    for (const DWCutSceneObject& object : desc.objects) {
        if (!object.animation.empty())
            scene.references.push_back({kCMResourceType_HAnim, object.animation});
    }
    return scene;
}

DWChunk DWCutSceneStreamStart(const DWCutSceneStream& stream)
{
    const u32 uiCRC = DWNameCRC(stream.name);
    DWBytes record;
    record.U32(stream.uiLanguageMask).U32(stream.uiTrack).U32(stream.uiCue).U32(uiCRC);
    record.U32(DWOptionalCRC(stream.voiceAnimation)).U32(stream.uiTotalSize);
    DWChunk chunk(kCMChunkType_Audio_TrackHeader, {Part(record).Version(kTrackHeaderVersion)});

    // The CRC stands between the subtitles and their header, and is not counted in its size.
    const DWBytes subtitles = Part(stream.subtitles).Bytes();
    // Only the header is copied from the finished part, as the CRC has to go in before the bytes.
    // Without subtitles, the header and the CRC are still written.
    chunk.Payload().Bytes(subtitles.Span().first(DWChunk::kHeaderSize));
    chunk.Payload().U32(uiCRC).Bytes(stream.subtitles);
    return chunk;
}

DWChunk DWCutSceneSamples(u32 uiTrack, float fTime, std::span<const u8> samples, u32 uiLanguageMask)
{
    DWBytes out;
    out.U32(uiLanguageMask).U32(uiTrack).F32(fTime).U32(0).U32(samples.size()).Bytes(samples);
    return {kCMChunkType_CutScene_Audio_SampleData, out};
}
