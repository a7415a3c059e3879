#pragma once

#include "Platform/Types.h"

class BUStream;
class LDChunk;
class PKPackage;

/// What precedes every named entry of a library.
struct CMChunkResourceHeader {
    static constexpr u32 kStoredSize = 96;

    u32 uiCRC = 0;
    u32 uiResourceType = 0;          ///< Not relied on: the library decides the type.
    u32 uiLanguageMask = 0xFFFFFFFF; ///< Bit n: it belongs to the package's nth language.
    u32 uiQualityLevel = 0;
    u64 uiDataOffset = 0;      ///< Of its second-stage chunk in the file; 0 for none.
    u32 uiPostLoadDataCRC = 0; ///< Equal in packages that hold the same second-stage data.
    char zName[64] = {};
};

class RZResChunkHeader {
public:
    /// Reads the payload of `chunk`. False if the entry is to be passed over, or if the header is
    /// cut short, which fails the stream.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream, const PKPackage* pPackage);
    void Load(const CMChunkResourceHeader& header) { mChunk = header; }

    /// Whether the entry is for other languages than the one the package has chosen.
    [[nodiscard]] bool ShouldSkip(const PKPackage* pPackage) const;

    CMChunkResourceHeader mChunk;
};
