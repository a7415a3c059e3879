/*
 * Reads what package libraries share: a count, checked against the bytes that are left, and the
 * CRC that names each entry.
 */
#include "Engine/Package/PKLibrary.h"

#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResChunkHeader.h"

bool PKReadEntryCount(LDChunk& library, BUStream& stream, u32& uiCount)
{
    LDPayload in = library.ReadSubPayload(stream);
    uiCount = in.U32();
    if (!in.Ok())
        return BUFail("chunk %u has no count", library.mChunk.uiType);
    // Each entry needs at least a chunk header. Dividing the remaining bytes avoids the overflow
    // that multiplying a damaged count could cause.
    if (uiCount > kPKMaxLibraryEntries ||
        uiCount > library.Remaining(stream) / CMChunkHeader::kStoredSize)
        return BUFail("chunk %u cannot hold %u entries", library.mChunk.uiType, uiCount);
    return true;
}

bool PKReadEntryName(LDChunk& entry, BUStream& stream, const PKPackage& package, u32& uiCRC)
{
    LDChunk headerChunk;
    RZResChunkHeader header;
    if (!entry.RequireSub(headerChunk, stream) || !header.Load(headerChunk, stream, &package))
        return false;
    // On failure the caller's value is left untouched.
    uiCRC = header.mChunk.uiCRC;
    return true;
}
