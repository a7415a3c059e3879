#pragma once

#include "DiscWriter/DWBytes.h"
#include "Engine/Loading/CMChunkTypes.h"

#include <initializer_list>

/// One chunk of a package: a type, a version and a payload of fields or of further chunks.
///
///     DWChunk(kCMChunkType_Curve, {DWChunk(kInfo, DWBytes().U32(uiCount)), samples}).Version(2)
class DWChunk {
public:
    static constexpr size_t kHeaderSize = 16;

    explicit DWChunk(u32 uiType = kCMChunkType_Invalid) : muiType(uiType) {}
    DWChunk(u32 uiType, std::span<const u8> payload);
    DWChunk(u32 uiType, std::initializer_list<DWChunk> children);

    /// The sub-chunk with which a library begins.
    static DWChunk Count(size_t uiCount);

    DWChunk& Version(u16 uiVersion);
    DWChunk& DataType(u16 uiDataType);

    /// Appends a sub-chunk, as it is now, to the payload.
    DWChunk& Add(const DWChunk& child);
    /// Bytes that follow the payload in the parent without counting in this chunk's size, as the
    /// further key buffers of an animation do.
    DWChunk& Trailing(const DWBytes& bytes);

    [[nodiscard]] u32 Type() const { return muiType; }
    [[nodiscard]] DWBytes& Payload() { return mPayload; }

    /// In bytes, with the header and what trails it.
    [[nodiscard]] size_t Size() const { return kHeaderSize + mPayload.Size() + mTrailing.Size(); }

    void AppendTo(DWBytes& out) const;
    [[nodiscard]] DWBytes Bytes() const;

private:
    u32 muiType;
    u16 muiVersion = 1;
    u16 muiDataType = 0;
    DWBytes mPayload;
    DWBytes mTrailing;
};
