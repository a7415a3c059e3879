/*
 * Reads the header of a library entry into mChunk and decides from its language mask whether the
 * package wants the entry.
 */
#include "Engine/Resources/RZResChunkHeader.h"

#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"

bool RZResChunkHeader::Load(LDChunk& chunk, BUStream& stream, const PKPackage* pPackage)
{
    // The fields below take 92 of the 96 bytes: 28 of numbers, then 64 of name.
    LDPayload in = chunk.ReadPayload(stream, CMChunkResourceHeader::kStoredSize);
    mChunk.uiCRC = in.U32();
    mChunk.uiResourceType = in.U32();
    mChunk.uiLanguageMask = in.U32();
    mChunk.uiQualityLevel = in.U32();
    mChunk.uiDataOffset = in.U64();
    mChunk.uiPostLoadDataCRC = in.U32();
    in.Array(mChunk.zName);
    mChunk.zName[sizeof(mChunk.zName) - 1] = '\0';
    return in.Ok() && !ShouldSkip(pPackage);
}

bool RZResChunkHeader::ShouldSkip(const PKPackage* pPackage) const
{
    return (mChunk.uiLanguageMask & pPackage->muiActiveLanguageMask) == 0;
}
