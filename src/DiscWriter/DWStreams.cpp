/*
 * Lays out the streamed-sound file: a top chunk with the languages and catalogue lists, then one
 * record chunk per catalogue, then the sound files themselves. Positions are absolute, so the
 * sizes of the first two parts are worked out before anything is written. Asserts then compare
 * those sums with the real bytes. Any change to a record or list entry must also be made in the
 * size sums.
 */
#include "DiscWriter/DWStreams.h"

#include "DiscWriter/DWChunk.h"
#include "Platform/Assert.h"

#include <map>

namespace {

// One sound's record: a 64-bit position and six 32-bit words, 8 + 24 = 32 bytes.
constexpr u32 kRecordSize = 32;
// The four words that open the phoneme data: morph count, offset of the CRCs, size of the keys,
// offset of the keys.
constexpr u32 kPhonemeHeaderSize = 16;
constexpr u16 kLanguageMapVersion = 1;

DWBytes SubtitleBytes(const std::vector<DWSubtitleLine>& lines)
{
    DWBytes out;
    out.U32(static_cast<u32>(lines.size()));
    // Offsets count UTF-16 units from the start of the text, not bytes, and include each line's
    // terminator. Lines "Hi" and "Go!" get offsets 0 and 3.
    u32 uiOffset = 0;
    for (const DWSubtitleLine& line : lines) {
        out.U32(uiOffset).F32(line.fStartTime).F32(line.fEndTime);
        uiOffset += static_cast<u32>(line.text.size()) + 1;
    }
    for (const DWSubtitleLine& line : lines) {
        for (const char16_t c : line.text)
            out.U16(static_cast<u16>(c));
        out.U16(0);
    }
    return out;
}

/// A streamed file's chunks: its extra header, if any, then its wave data.
DWChunk StreamedFileChunk(const DWStreamedSound& sound, u32 uiNbLanguages, u32& uiExtraSize)
{
    DWChunk file(kCMChunkType_WwiseStreamsData);
    // Stays 0 for a sound without extras. Otherwise it covers the five header words and the extra
    // data, but not the chunk's own header.
    uiExtraSize = 0;
    if (sound.bHasExtras) {
        const DWVoiceExtraData extra = DWVoiceExtraBytes(sound.extras, uiNbLanguages);
        DWBytes header;
        header.U32(sound.uiCRC)
            .U32(sound.extras.uiAnimCRC)
            .U32(static_cast<u32>(extra.bytes.Size()));
        header.U32(extra.uiSubtitleSize).U32(extra.uiPhonemeSize).Bytes(extra.bytes);
        uiExtraSize = static_cast<u32>(header.Size());
        file.Add(DWChunk(kCMChunkType_WwiseStreamsExtraHeader, header));
    }
    file.Add(DWChunk(kCMChunkType_WwiseStreamsWaveData, sound.wave));
    return file;
}

} // namespace

DWVoiceExtraData DWVoiceExtraBytes(const DWVoiceExtras& extras, u32 uiNbLanguages)
{
    DWVoiceExtraData out;
    if (!extras.subtitles.empty()) {
        std::vector<DWBytes> blocks;
        // Each language gets a block, even if it is empty, so that the table below can be indexed
        // by language. Lists beyond uiNbLanguages are dropped.
        for (u32 i = 0; i < uiNbLanguages; ++i)
            blocks.push_back(i < extras.subtitles.size() && !extras.subtitles[i].empty()
                                 ? SubtitleBytes(extras.subtitles[i])
                                 : DWBytes());
        u32 uiOffset = 0;
        for (const DWBytes& block : blocks) {
            // Offsets count from the end of this table. Blocks of 40, 0 and 24 bytes give (0, 40),
            // (0, 0) and (40, 24); size 0 marks a language without lines of its own.
            out.bytes.U32(block.Size() ? uiOffset : 0).U32(static_cast<u32>(block.Size()));
            uiOffset += static_cast<u32>(block.Size());
        }
        for (const DWBytes& block : blocks)
            out.bytes.Bytes(block);
        out.uiSubtitleSize = static_cast<u32>(out.bytes.Size());
    }
    // Keys are written only when there are morphs for them to move.
    if (!extras.morphCRCs.empty()) {
        const auto uiNbMorphs = static_cast<u32>(extras.morphCRCs.size());
        out.bytes.U32(uiNbMorphs).U32(kPhonemeHeaderSize);
        out.bytes.U32(static_cast<u32>(extras.morphKeys.size()));
        // Offsets here count from the start of the phoneme data, not of the whole extra data. With
        // 3 morphs the keys begin at 16 + 12 = 28.
        out.bytes.U32(kPhonemeHeaderSize + uiNbMorphs * 4);
        out.bytes.Array(extras.morphCRCs).Bytes(extras.morphKeys);
        out.uiPhonemeSize = static_cast<u32>(out.bytes.Size()) - out.uiSubtitleSize;
    }
    return out;
}

DWBytes DWStreamsFile(const DWStreams& streams)
{
    const auto uiNbLanguages = static_cast<u32>(streams.languages.size());

    // The streamed files come after the catalogues, which come after the top chunk, whose size
    // depends only on how many catalogues there are in each language set.
    std::map<u32, std::vector<const DWStreamsCatalogue*>> bySet;
    for (const DWStreamsCatalogue& catalogue : streams.catalogues)
        bySet[catalogue.uiLanguageMask].push_back(&catalogue);
    // Three chunk headers are for the top chunk and its two children. Each language set then adds
    // a header, its mask and 8 bytes per catalogue; a set of three catalogues takes 4 + 24 bytes
    // after its header.
    size_t uiTopSize = 3 * DWChunk::kHeaderSize + uiNbLanguages * 4;
    for (const auto& [uiMask, catalogues] : bySet)
        uiTopSize += DWChunk::kHeaderSize + 4 + catalogues.size() * 8;

    std::map<const DWStreamsCatalogue*, u32> catalogueOffsets;
    // Once the loop has passed all the catalogues, this is the position of the first sound file.
    size_t uiPos = uiTopSize;
    for (const DWStreamsCatalogue& catalogue : streams.catalogues) {
        catalogueOffsets[&catalogue] = static_cast<u32>(uiPos);
        uiPos += DWChunk::kHeaderSize + catalogue.sounds.size() * kRecordSize;
    }

    DWBytes files;
    DWBytes catalogues;
    for (const DWStreamsCatalogue& catalogue : streams.catalogues) {
        DWBytes records;
        for (const DWStreamedSound& sound : catalogue.sounds) {
            u32 uiExtraSize = 0;
            const DWChunk file = StreamedFileChunk(sound, uiNbLanguages, uiExtraSize);
            // Must come before the file is appended, while the size of `files` is still the offset
            // at which this file's chunk will begin.
            records.U64(uiPos + files.Size()).U32(sound.uiCRC).U32(0).U32(uiExtraSize).U32(0);
            records.U32(static_cast<u32>(sound.wave.size())).U32(0);
            file.AppendTo(files);
        }
        BUAssert(records.Size() == catalogue.sounds.size() * kRecordSize);
        DWChunk(kCMChunkType_StreamsPackageHeader, records).AppendTo(catalogues);
    }

    DWBytes map;
    for (const Languages_e eLanguage : streams.languages)
        map.U32(eLanguage);
    DWChunk header(kCMChunkType_StreamsHeader);
    for (const auto& [uiMask, list] : bySet) {
        DWBytes entries;
        entries.U32(uiMask);
        for (const DWStreamsCatalogue* pCatalogue : list)
            entries.U32(pCatalogue->uiPakId).U32(catalogueOffsets[pCatalogue]);
        header.Add(DWChunk(kCMChunkType_LocalizedStreamsHeader, entries));
    }
    DWBytes out =
        DWChunk(kCMChunkType_Streams,
                {DWChunk(kCMChunkType_StreamsPackages, map).Version(kLanguageMapVersion), header})
            .Bytes();
    // The offsets in the records and the catalogue lists were worked out ahead from these sizes.
    BUAssert(out.Size() == uiTopSize && uiTopSize + catalogues.Size() == uiPos);
    out.Bytes(catalogues).Bytes(files);
    return out;
}
