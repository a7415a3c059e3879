#pragma once

#include "API/APILanguage.h"
#include "API/APIResourceTypes.h"
#include "DiscWriter/DWParamBlock.h"

#include <map>
#include <string>

inline constexpr u32 kDWAllLanguages = 0xFFFFFFFF;

/// The CRC by which the engine knows a name.
u32 DWNameCRC(std::string_view name);

/// A resource or game object that another one uses.
struct DWReference {
    u32 uiType = 0; ///< A CMResourceTypes_e, or a game object's GameObjectTypes_e.
    std::string name;
};

/// The chunk that lists what a resource or an object uses.
DWChunk DWReferenceArray(const std::vector<DWReference>& references);

/// A named entry of a library: a resource, and just as well an environment, a string table or a
/// window. The writer of each kind returns one, and its caller may still change any field.
struct DWResource {
    CMChunkTypes_e eLibrary = kCMChunkType_Invalid;
    /// A CMResourceTypes_e, or a game object's GameObjectTypes_e; 0 for what the resource manager
    /// does not load.
    u32 uiType = 0;
    std::string name;
    std::vector<DWChunk> data = {}; ///< What follows the header. A resource has one chunk here.

    /// What follows the unread sub-chunk of its second-stage chunk. Empty: it has no such chunk.
    std::vector<DWChunk> secondStage = {};
    std::vector<DWReference> references = {};
    std::vector<DWParamBlock> paramBlocks = {};
    u32 uiLanguageMask = kDWAllLanguages; ///< Bit n: the package's nth language.
    bool bPreload = false;                ///< The package loads the second stage with itself.
    u16 uiSecondStageVersion = 1;
};

/// Builds one package file. Things are added in any order; Bytes() sorts the libraries so that each
/// follows those that it looks into, and places the second-stage data.
class DWPackage {
public:
    /// The package's languages, in the order of the bits of its language masks.
    DWPackage& Languages(std::vector<Languages_e> languages);

    DWPackage& Add(DWResource resource);

    /// Adds a top-level chunk that is complete as it is.
    DWPackage& Add(DWChunk chunk);

    /// Adds a finished entry to a library, which counts it with its other entries.
    DWPackage& AddEntry(CMChunkTypes_e eLibrary, DWChunk entry);

    [[nodiscard]] DWBytes Bytes() const;

private:
    /// What the package holds under one top-level chunk type.
    struct Section {
        std::vector<DWResource> resources;
        std::vector<DWChunk> entries;
        std::vector<DWChunk> wholeChunks;
    };

    DWChunk Assemble(u64 uiSecondStageStart, DWChunk& secondStage) const;

    std::vector<Languages_e> mLanguages = {kLanguage_EnglishUS};
    std::map<u32, Section> mSections;
};
