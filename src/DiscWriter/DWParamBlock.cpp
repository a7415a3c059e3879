/*
 * Turns parameter blocks into chunks, each with its owner CRC, type CRC and flags ahead of the
 * body, in the given order.
 */
#include "DiscWriter/DWParamBlock.h"

DWChunk DWParamBlock::Chunk() const
{
    return {kCMChunkType_GenSub_ParamBlock,
            DWBytes().U32(uiOwnerDataCRC).U32(uiCRC).U32(uiFlags).Bytes(body)};
}

DWChunk DWParamBlockArray(const std::vector<DWParamBlock>& blocks)
{
    DWChunk array(kCMChunkType_ParamBlock_Data);
    for (const DWParamBlock& block : blocks)
        array.Add(block.Chunk());
    return array;
}
