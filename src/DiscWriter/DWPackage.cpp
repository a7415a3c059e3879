/*
 * Builds a package as a tree of chunks. Add and AddEntry file things in mSections under their
 * top-level chunk type, and nothing is laid out until Bytes() runs Assemble twice: once to measure
 * what precedes the second-stage data, and once with the real start offset. Assemble sorts the
 * sections by Rank and turns each resource into an entry through ResourceEntry, which also appends
 * the resource's second-stage bytes to one shared region chunk.
 */
#include "DiscWriter/DWPackage.h"

#include "BaseUtils/BUCRC.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr size_t kResourceNameSize = 64;
constexpr size_t kResourceHeaderPadding = 4;
constexpr u16 kLibraryVersion = 4;

/// Loaders look up what they use while they read, so the order of these chunks matters: materials
/// and HUD elements, for one, find their strings by name as they load.
/// kCMChunkType_Invalid stands for all types that are not listed.
constexpr CMChunkTypes_e kChunkOrder[] = {
    kCMChunkType_Gen_LevelHeader,
    kCMChunkType_Gen_ExportContext,
    kCMChunkType_Gen_PackagesInfo,
    kCMChunkType_Gen_StringTableLibrary,
    kCMChunkType_Gen_TextureLibrary,
    kCMChunkType_Gen_CurveLibrary,
    kCMChunkType_Gen_FontLibrary,
    kCMChunkType_Gen_TextStyleLibrary,
    kCMChunkType_Gen_HierarchyLibrary,
    kCMChunkType_Gen_GeometryLibrary,
    kCMChunkType_Gen_WwiseMediaLibrary,
    kCMChunkType_Gen_WwiseAudioLibrary,
    kCMChunkType_Gen_WwiseAudioCutsceneLibrary,
    kCMChunkType_Gen_HAnimLibrary,
    kCMChunkType_Gen_AnimCueLibrary,
    kCMChunkType_Gen_AnimTreeLibrary,
    kCMChunkType_Invalid,
    kCMChunkType_Gen_EnvironmentLibrary,
    kCMChunkType_Gen_FoliageLibrary,
    kCMChunkType_Gen_HUDLibrary,
    kCMChunkType_Gen_Hud3dLibrary,
    kCMChunkType_Gen_GameObjLibrary,
};

// The rank is a pointer into kChunkOrder, so comparing two ranks compares places in the list. An
// unlisted type gets the place of kCMChunkType_Invalid, after the animation trees and before the
// environments.
auto Rank(u32 uiType)
{
    const auto* pPlace = std::ranges::find(kChunkOrder, uiType);
    return pPlace != std::end(kChunkOrder) ? pPlace
                                           : std::ranges::find(kChunkOrder, kCMChunkType_Invalid);
}

DWChunk SecondStageChunk(const DWResource& resource)
{
    DWChunk chunk(kCMChunkType_Gen_PostLoadData);
    chunk.Version(resource.uiSecondStageVersion);
    chunk.Add({kCMChunkType_GenSub_ResourceHeader, DWBytes().U32(DWNameCRC(resource.name))});
    for (const DWChunk& part : resource.secondStage)
        chunk.Add(part);
    return chunk;
}

/// Also appends the resource's second stage to the region, whose payload begins at uiRegionStart.
DWChunk ResourceEntry(const DWResource& resource, u64 uiRegionStart, DWChunk& region)
{
    // Both stay 0 in the header of a resource that has no second stage.
    u64 uiDataOffset = 0;
    u32 uiDataCRC = 0;
    if (!resource.secondStage.empty()) {
        const DWBytes bytes = SecondStageChunk(resource).Bytes();
        // Taken before the append, as the region's present size is where these bytes will begin.
        // With a region start of 1000 and 200 bytes already in the payload, the offset is 1200.
        uiDataOffset = uiRegionStart + region.Payload().Size();
        uiDataCRC = static_cast<u32>(crc32_z(0, bytes.Span().data(), bytes.Size()));
        region.Payload().Bytes(bytes);
    }

    DWBytes header;
    header.U32(DWNameCRC(resource.name)).U32(resource.uiType).U32(resource.uiLanguageMask);
    header.U32(0).U64(uiDataOffset).U32(uiDataCRC);
    header.Text(resource.name, kResourceNameSize).Zeros(kResourceHeaderPadding);

    DWChunk entry(kCMChunkType_GenSub_Resource);
    entry.Add({kCMChunkType_GenSub_ResourceHeader, header});
    for (const DWChunk& part : resource.data)
        entry.Add(part);
    // Empty references or parameter blocks add no chunk at all, rather than an empty array.
    if (!resource.references.empty())
        entry.Add(DWReferenceArray(resource.references));
    if (!resource.paramBlocks.empty())
        entry.Add(DWParamBlockArray(resource.paramBlocks));
    return entry;
}

void AddPreloadList(DWChunk& library, const std::vector<DWResource>& resources)
{
    // Covers resources alone: finished entries given to AddEntry carry no preload flag and are not
    // passed in here.
    DWBytes names;
    for (const DWResource& resource : resources)
        if (resource.bPreload)
            names.U32(DWNameCRC(resource.name));
    if (names.Size() > 0)
        library.Add({kCMChunkType_GenSub_LibPreloadList, names});
}

} // namespace

u32 DWNameCRC(std::string_view name)
{
    // The copy supplies the terminating zero, which a string_view need not have.
    return BUCRCGenerate(std::string(name).c_str());
}

DWChunk DWReferenceArray(const std::vector<DWReference>& references)
{
    DWChunk array(kCMChunkType_GenSub_RefResourceArray);
    for (const DWReference& reference : references)
        array.Payload().U32(reference.uiType).U32(DWNameCRC(reference.name));
    return array;
}

DWPackage& DWPackage::Languages(std::vector<Languages_e> languages)
{
    mLanguages = std::move(languages);
    return *this;
}

DWPackage& DWPackage::Add(DWResource resource)
{
    // The library is read before the resource is moved from. The overload for chunks reads Type()
    // first for the same reason.
    Section& section = mSections[resource.eLibrary];
    section.resources.push_back(std::move(resource));
    return *this;
}

DWPackage& DWPackage::Add(DWChunk chunk)
{
    Section& section = mSections[chunk.Type()];
    section.wholeChunks.push_back(std::move(chunk));
    return *this;
}

DWPackage& DWPackage::AddEntry(CMChunkTypes_e eLibrary, DWChunk entry)
{
    mSections[eLibrary].entries.push_back(std::move(entry));
    return *this;
}

DWBytes DWPackage::Bytes() const
{
    // Headers hold absolute offsets, so a first pass measures all that precedes the second stage.
    DWChunk scratch;
    // The offsets written in this pass are wrong, but just the size is used. kHeaderSize steps
    // over the header of the second-stage chunk that follows, since the offsets count from the
    // start of its payload.
    const u64 uiSecondStageStart = Assemble(0, scratch).Size() + DWChunk::kHeaderSize;

    DWChunk secondStage(kCMChunkType_Gen_PostLoadData);
    DWChunk root = Assemble(uiSecondStageStart, secondStage);
    // The offsets are of fixed width, so the second pass measures as the first did.
    BUAssert(root.Size() + DWChunk::kHeaderSize == uiSecondStageStart);
    // Without any second-stage data the chunk is left out, and no header holds an offset into it.
    if (secondStage.Payload().Size() > 0)
        root.Add(secondStage);
    return root.Bytes();
}

DWChunk DWPackage::Assemble(u64 uiSecondStageStart, DWChunk& secondStage) const
{
    std::vector<u32> types;
    for (const auto& [uiType, section] : mSections)
        types.push_back(uiType);
    // Types that are not listed share one rank; the stable sort leaves them in the ascending order
    // in which the map yields them.
    std::ranges::stable_sort(types, {}, Rank);

    DWChunk root(kCMChunkType_Root);
    // The languages are not a section and take no part in the sorting: they come first.
    root.Add({kCMChunkType_Gen_Languages, DWBytes().Array(mLanguages)});
    for (const u32 uiType : types) {
        const Section& section = mSections.at(uiType);
        for (const DWChunk& chunk : section.wholeChunks)
            root.Add(chunk);

        // A section that holds nothing but whole chunks must not produce an empty library beside
        // them.
        const size_t uiCount = section.resources.size() + section.entries.size();
        if (uiCount == 0)
            continue;
        DWChunk library(uiType);
        // The count spans both kinds of entry, so three resources and two finished entries give 5.
        // It precedes them, while the preload list comes after them and is not counted.
        library.Version(kLibraryVersion).Add(DWChunk::Count(uiCount));
        for (const DWResource& resource : section.resources)
            library.Add(ResourceEntry(resource, uiSecondStageStart, secondStage));
        for (const DWChunk& entry : section.entries)
            library.Add(entry);
        AddPreloadList(library, section.resources);
        root.Add(library);
    }
    return root;
}
