/*
 * Reads a height map in two stages, first the record with its position and dimensions, then the
 * samples, which can be dropped and loaded again while the record stays.
 */
#include "Engine/Resources/RZHeightMap.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"

bool RZHeightMap::Load(LDChunk& chunk, BUStream& stream)
{
    return LoadDataChunk(&mData, chunk, stream);
}

bool RZHeightMap::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 /*uiDataOffset*/)
{
    return LoadDiscardableDataChunk(&mData, chunk, stream);
}

bool RZHeightMap::UnloadDiscardableData()
{
    mData.pData.Destroy();
    return true;
}

bool RZHeightMap::LoadDataChunk(RZHeightMapData* pData, LDChunk& chunk, BUStream& stream)
{
    // A record may end early, which leaves zeros, or go on with words that mean nothing here.
    LDPayload in = chunk.ReadSubPayload(stream);
    // Tested before the fields are read and not after, so that a short record is accepted.
    if (!in.Ok())
        return false;
    pData->vPosition = ReadVector3(in);
    pData->vDimensions = ReadVector3(in);
    pData->uiWidth = in.U32();
    pData->uiHeight = in.U32();
    pData->uiPixelType = in.U32();
    pData->uiBufferSize = in.U32();
    pData->uiSplitWidth = in.U32();
    pData->uiSplitHeight = in.U32();
    return true;
}

bool RZHeightMap::LoadDiscardableDataChunk(RZHeightMapData* pData, LDChunk& chunk, BUStream& stream)
{
    LDChunk samples;
    if (!chunk.RequireSub(samples, stream))
        return false;
    const u64 uiSize = samples.mChunk.uiSize;
    // The size must lie within the chunk and fit 32 bits; cut to 32 bits, 0x100000010 would
    // allocate 16 bytes for a far longer read.
    if (uiSize > samples.Remaining(stream) || uiSize != static_cast<u32>(uiSize))
        return BUFail("the height map's samples are cut short");

    pData->pData.AllocateUninitialised(static_cast<u32>(uiSize));
    return samples.ReadBytes(stream, pData->pData.data(), uiSize);
}
