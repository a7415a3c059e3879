/*
 * Walks nested chunks by absolute stream positions. Read takes the 16-byte header and sets where
 * the payload ends and where the first child is wanted. ReadSub moves there, opens the child and
 * advances that mark to the child's end, so how far a child was read makes no difference to its
 * parent. Payload reads go through RequireBytes, which checks chunk and stream before anything is
 * allocated or copied.
 */
#include "Engine/Loading/LDChunk.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

namespace {

/// The reason is given first, by BUFail, whose `false` this passes on.
bool FailStream(BUStream& stream, bool bResult)
{
    stream.mbFailed = true;
    return bResult;
}

bool MoveTo(BUStream& stream, u64 uiPos)
{
    return stream.GetPos() == uiPos || stream.SetPos(uiPos, BUStream::kFromStart) == uiPos;
}

bool ReadHeader(BUStream& stream, CMChunkHeader& out)
{
    u8 bytes[CMChunkHeader::kStoredSize];
    const u32 uiRead = stream.Read(bytes, sizeof(bytes));
    if (stream.mbFailed && BUStream::FailCallback)
        BUStream::FailCallback();
    if (uiRead != sizeof(bytes))
        return false;

    BUByteReader in(bytes);
    out.uiType = CMChunkTypes_e(in.U32() & ~CMChunkHeader::kStoredTypeBit);
    out.uiVers = in.U16();
    out.uiDataType = in.U16();
    out.uiSize = in.U64();
    return true;
}

} // namespace

bool LDChunk::Read(BUStream& stream)
{
    if (!ReadHeader(stream, mChunk))
        return false;

    const u64 uiStart = stream.GetPos();
    // Compared by subtraction because the sum could wrap: a payload at 16 with size 2^64 - 1 would
    // seem to end at 15.
    if (mChunk.uiSize > std::numeric_limits<u64>::max() - uiStart)
        return FailStream(stream, BUFail("chunk %u has an impossible size", mChunk.uiType));

    muiWantedPos = uiStart;
    muiClosePos = uiStart + mChunk.uiSize;
    mbClosed = false;
    return true;
}

bool LDChunk::ReadSub(LDChunk& sub, BUStream& stream)
{
    // The last sub-chunk ends where the next one is wanted, so one move serves both.
    if (!MoveTo(stream, muiWantedPos))
        return FailStream(stream, BUFail("chunk %u is cut short", mChunk.uiType));
    sub.mbClosed = true;
    // A 40-byte payload at 100 with one child of size 24 puts the child's payload at 116 and its
    // end at 140, so the second call stops here.
    if (muiWantedPos >= muiClosePos)
        return false;

    if (!sub.Read(stream))
        return FailStream(stream, BUFail("chunk %u is cut short", mChunk.uiType));
    // This also catches a tail too short for a header: with 8 bytes left, the 16-byte header alone
    // ends past the parent.
    if (sub.muiClosePos > muiClosePos) {
        sub.mbClosed = true;
        return FailStream(stream, BUFail("chunk %u passes the end of chunk %u, which holds it",
                                         sub.mChunk.uiType, mChunk.uiType));
    }
    muiWantedPos = sub.muiClosePos;
    return true;
}

bool LDChunk::RequireSub(LDChunk& sub, BUStream& stream)
{
    return ReadSub(sub, stream) ||
           FailStream(stream, BUFail("chunk %u has too few sub-chunks", mChunk.uiType));
}

u64 LDChunk::Remaining(const BUStream& stream) const
{
    const u64 uiEnd = std::min(muiClosePos, stream.muiSize);
    // With the end at 120 and the stream at 130 this gives 0, where a plain subtraction would wrap
    // to a huge count.
    return uiEnd - std::min(stream.GetPos(), uiEnd);
}

bool LDChunk::RequireBytes(BUStream& stream, u64 uiSize) const
{
    if (uiSize <= Remaining(stream) && uiSize <= std::numeric_limits<u32>::max())
        return true;
    return FailStream(stream,
                      BUFail("chunk %u has %" PRIu64 " bytes left where %" PRIu64 " are needed",
                             mChunk.uiType, Remaining(stream), uiSize));
}

bool LDChunk::ReadBytes(BUStream& stream, void* pDest, u64 uiSize) const
{
    if (!RequireBytes(stream, uiSize))
        return false;
    if (uiSize == 0 || stream.Read(pDest, static_cast<u32>(uiSize)) == uiSize)
        return true;
    return FailStream(stream, BUFail("chunk %u could not be read", mChunk.uiType));
}

LDPayload LDChunk::ReadPayload(BUStream& stream) const
{
    // Asks for what the header promises, not for Remaining, so a payload that the stream cuts
    // short fails instead of coming back shorter.
    return ReadPayload(stream, muiClosePos - std::min(stream.GetPos(), muiClosePos));
}

LDPayload LDChunk::ReadPayload(BUStream& stream, u64 uiSize) const
{
    return RequireBytes(stream, uiSize) ? LDPayload(*this, stream, uiSize) : LDPayload();
}

LDPayload LDChunk::ReadSubPayload(BUStream& stream)
{
    LDChunk sub;
    return RequireSub(sub, stream) ? sub.ReadPayload(stream) : LDPayload();
}

bool LDChunk::MoveToEnd(BUStream& stream)
{
    mbClosed = MoveTo(stream, muiClosePos);
    return mbClosed;
}

LDChunk::Result_e LDChunk::Close(BUStream& stream)
{
    mbClosed |= stream.GetPos() == muiClosePos;
    if (mbClosed)
        return kResult_AtEnd;
    return MoveToEnd(stream) ? kResult_Moved : kResult_Failed;
}

LDChunk::Result_e LDChunk::Skip(BUStream& stream)
{
    // A stream already past the end stays there, whereas Close would move it back.
    mbClosed |= stream.GetPos() > muiClosePos;
    return mbClosed || MoveToEnd(stream) ? kResult_Skipped : kResult_Failed;
}

void LDChunk::ChangeOffset(u64 uiOldBase, u64 uiNewBase)
{
    // With a lower new base the difference wraps, and the addition wraps it back: 1140 rebased
    // from 1000 to 0 becomes 140.
    muiClosePos += uiNewBase - uiOldBase;
    muiWantedPos += uiNewBase - uiOldBase;
}
