/*
 * Keeps the size of a block of bytes from the first stage on, and the bytes themselves only
 * between LoadDiscardableData and UnloadDiscardableData.
 */
#include "Engine/Resources/RZBinaryData.h"

#include "Engine/Loading/LDChunk.h"

#include <utility>

namespace {

constexpr size_t kDataAlignment = 32;

} // namespace

bool RZBinaryData::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    mData.uiDataSize = in.U32();
    return in.Ok() || BUFail("binary data has no size");
}

bool RZBinaryData::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 /*uiDataOffset*/)
{
    LDChunk sub;
    if (!chunk.RequireSub(sub, stream) || sub.Remaining(stream) < mData.uiDataSize)
        return BUFail("binary data is shorter than its %u bytes", mData.uiDataSize);

    // A size of 33 allocates 64 bytes, of which only the first 33 are read from the stream.
    const size_t uiPaddedSize = BUAlignUp(size_t{mData.uiDataSize}, kDataAlignment);
    mData.pData = static_cast<char*>(BUAlloc(uiPaddedSize, kDataAlignment, mHeap));
    return sub.ReadBytes(stream, mData.pData, mData.uiDataSize);
}

bool RZBinaryData::UnloadDiscardableData()
{
    // The pointer is cleared as it is freed, so none to freed memory stays behind.
    BUFree(std::exchange(mData.pData, nullptr));
    return true;
}
