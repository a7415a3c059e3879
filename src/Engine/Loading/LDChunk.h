#pragma once

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDPayload.h"

struct CMChunkHeader {
    static constexpr u32 kStoredSize = 16;
    static constexpr u32 kStoredTypeBit = 0x80000000; ///< Set in files, cleared when read.

    CMChunkTypes_e uiType;
    u16 uiVers;
    u16 uiDataType;
    u64 uiSize; ///< Of the payload alone.
};

/// A cursor on one chunk of a stream: a header, then a payload that may be a run of sub-chunks.
/// Belongs to the stream's thread.
///
///     for (LDChunk sub; chunk.ReadSub(sub, stream);) {
///         LDPayload in = sub.ReadPayload(stream);
///         if (!Decode(in, record))
///             return BUFail("a light record is cut short");
///     }
///     return !stream.Fail();
///
/// A chunk that does not fit its parent fails the stream, with a reason, so one question after the
/// walk tells a damaged file from the end of the children.
class LDChunk {
public:
    enum Result_e : u32 {
        kResult_AtEnd = 0,
        kResult_Skipped = 1,
        kResult_Moved = 2,
        kResult_Failed = 3, ///< The stream did not reach the chunk's end.
    };

    /// Reads a header at the stream's position. Does not ask whether the payload fits the stream.
    bool Read(BUStream& stream);

    /// Opens the next sub-chunk, however much was read of the last. False when there is none.
    bool ReadSub(LDChunk& sub, BUStream& stream);

    /// ReadSub for a sub-chunk that has to be there: its absence fails the stream.
    [[nodiscard]] bool RequireSub(LDChunk& sub, BUStream& stream);

    /// What is left of the payload, or just its next `uiSize` bytes, ready for decoding.
    [[nodiscard]] LDPayload ReadPayload(BUStream& stream) const;
    [[nodiscard]] LDPayload ReadPayload(BUStream& stream, u64 uiSize) const;

    /// The whole payload of the next sub-chunk, whatever its type. Failed if there is none.
    [[nodiscard]] LDPayload ReadSubPayload(BUStream& stream);

    /// Copies the next bytes of the payload into memory that keeps them, such as texels.
    /// False, with a reason, if the payload has fewer or the stream fails.
    [[nodiscard]] bool ReadBytes(BUStream& stream, void* pDest, u64 uiSize) const;

    /// Payload bytes between the stream's position and the end of the chunk, or of the stream if
    /// that comes first. Ask before allocating for a size that the file gives.
    [[nodiscard]] u64 Remaining(const BUStream& stream) const;

    /// Moves the stream, forward or back, to the chunk's end.
    Result_e Close(BUStream& stream);

    /// Moves the stream to the chunk's end, unless it is already beyond it.
    Result_e Skip(BUStream& stream);

    /// Rebases the chunk for reading its data from another stream at another offset.
    void ChangeOffset(u64 uiOldBase, u64 uiNewBase);

    CMChunkHeader mChunk{};
    bool mbClosed = true; ///< The stream has been placed at or beyond the chunk's end.
    u64 muiClosePos = 0;  ///< Where the payload ends.
    u64 muiWantedPos = 0; ///< Where the next sub-chunk's header is expected.

private:
    bool MoveToEnd(BUStream& stream);
    bool RequireBytes(BUStream& stream, u64 uiSize) const;
};
