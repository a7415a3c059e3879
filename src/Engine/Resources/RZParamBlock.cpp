/*
 * Loads parameter blocks from the first sub-chunk; having none is no error.
 */
#include "Engine/Resources/RZParamBlock.h"

#include "Engine/Loading/LDChunk.h"

bool RZParamBlock::Load(LDChunk& chunk, BUStream& stream)
{
    if (LDChunk sub; chunk.ReadSub(sub, stream))
        LoadParamBlock(sub, stream);
    return !stream.Fail();
}
