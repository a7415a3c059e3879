/*
 * Builds nested chunks by serialising each child into its parent's payload as soon as it is added,
 * so a tree has to be completed from the leaves up.
 */
#include "DiscWriter/DWChunk.h"

#include "Platform/Assert.h"

#include <limits>

namespace {

constexpr u32 kStoredTypeBit = 0x80000000;

} // namespace

DWChunk::DWChunk(u32 uiType, std::span<const u8> payload) : muiType(uiType)
{
    mPayload.Bytes(payload);
}

DWChunk::DWChunk(u32 uiType, std::initializer_list<DWChunk> children) : muiType(uiType)
{
    for (const DWChunk& child : children)
        Add(child);
}

DWChunk DWChunk::Count(size_t uiCount)
{
    BUAssert(uiCount <= std::numeric_limits<u32>::max());
    return {kCMChunkType_GenSub_Count, DWBytes().U32(static_cast<u32>(uiCount))};
}

DWChunk& DWChunk::Version(u16 uiVersion)
{
    muiVersion = uiVersion;
    return *this;
}

DWChunk& DWChunk::DataType(u16 uiDataType)
{
    muiDataType = uiDataType;
    return *this;
}

DWChunk& DWChunk::Add(const DWChunk& child)
{
    child.AppendTo(mPayload);
    return *this;
}

DWChunk& DWChunk::Trailing(const DWBytes& bytes)
{
    mTrailing.Bytes(bytes);
    return *this;
}

void DWChunk::AppendTo(DWBytes& out) const
{
    BUAssert(!(muiType & kStoredTypeBit)); // The bit marks a type as stored; types leave it clear.
    // The 16 header bytes end with the payload's size alone. Trailing bytes come after the payload
    // uncounted, so skipping by that size lands on them, not on the next chunk.
    out.U32(muiType | kStoredTypeBit).U16(muiVersion).U16(muiDataType).U64(mPayload.Size());
    out.Bytes(mPayload).Bytes(mTrailing);
}

DWBytes DWChunk::Bytes() const
{
    DWBytes bytes;
    AppendTo(bytes);
    return bytes;
}
