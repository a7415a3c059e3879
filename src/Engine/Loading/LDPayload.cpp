/*
 * Copies a chunk's bytes into the payload's own buffer, inline up to 512 bytes and allocated
 * beyond that, then points the reader at the copy.
 */
#include "Engine/Loading/LDPayload.h"

#include "Engine/Loading/LDChunk.h"

#include <new>

LDPayload::LDPayload(const LDChunk& chunk, BUStream& stream, size_t uiSize)
    : muiVersion(chunk.mChunk.uiVers)
{
    u8* pBytes = mSmall;
    if (uiSize > sizeof(mSmall))
        pBytes = mpLarge = new (std::nothrow) u8[uiSize];

    if (!pBytes)
        Require(BUFail("no memory for the %zu bytes of chunk %u", uiSize, chunk.mChunk.uiType));
    else if (Require(chunk.ReadBytes(stream, pBytes, uiSize)))
        BUByteReader::operator=(BUByteReader({pBytes, uiSize}));
}
