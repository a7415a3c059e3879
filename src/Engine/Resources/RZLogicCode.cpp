/*
 * Reads a class name of 60 bytes, refusing one without a terminator, and allocates the shared
 * state table once, ignoring the counts of later calls.
 */
#include "Engine/Resources/RZLogicCode.h"

#include "Engine/Loading/LDChunk.h"

LogicState* RZLogicCodeBC::GetStatePointers(u32 uiStateCount)
{
    if (mpStates.IsEmpty())
        mpStates.Allocate(uiStateCount);
    return mpStates.data();
}

bool RZLogicCodeImp::Load(LDChunk& chunk, BUStream& stream)
{
    if (!chunk.ReadBytes(stream, mszClassName, kClassNameSize))
        return false;
    return std::memchr(mszClassName, '\0', kClassNameSize) ||
           BUFail("the class name is not terminated");
}
