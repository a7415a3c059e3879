#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class BUStream;
class STIOStream;

/// A ring of equal buffers that hold consecutive bytes of a stream, so that consumers can take data
/// by position without waiting for the disc. A buffer is free again once it is read to its end.
///
/// Either the ring reads an IO stream by itself (managed), or a producer pushes data into it. One
/// thread produces; any others may consume.
class STStreamRingBuffer {
public:
    enum Flags_e : u32 {
        kFlag_Loop = 0x1,
        kFlag_FirstBufferOnly = 0x2,
        kFlag_EndOfStream = 0x4,
        kFlag_Started = 0x8, ///< A read or a push has been made.
        kFlag_StreamFailed = 0x10,
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    /// As an id to look for, it matches any buffer.
    static constexpr u32 kNoID = 0xFFFFFFFF;

    struct StreamBufferInfos {
        enum State_e : int { kReading = 0x1, kReady = 0x2, kConsuming = 0x4 };

        [[nodiscard]] bool DataNeeded() const { return iFlags == 0; }

        u64 uiFilePos = 0;
        int iFlags = 0; ///< State_e bits.
        u32 uiDataSize = 0;
        BUHeapArray<u8> pBuf; ///< Empty while the buffer is not part of the ring.
        u32 uiID = 0;
        u32 uiPrev = 0;
        u32 uiNext = 0;
        float fBufStartTimeDebug = 0.0f;
        u32 uiDataSizeConsumed = 0;
    };

    /// Managed: reads a range of an open stream, which must outlive the ring.
    STStreamRingBuffer(STIOStream* pStream, bool bLoop, u32 uiNbBuffers, u32 uiBuffersSize,
                       MemoryHeaps_e heap, u32 uiAlign, u64 uiStartPos, u64 uiEndPos,
                       bool bReadOnlyFirstBuf);

    /// For pushing: starts with one buffer, and adds the others as it needs them.
    STStreamRingBuffer(u32 uiNbMaxBuffers, u32 uiBuffersSize, MemoryHeaps_e heap, u32 uiAlign,
                       u32 uiTotalStreamSize);

    virtual ~STStreamRingBuffer();

    /// Managed: notes the reads that have landed, and starts others into the free buffers.
    void UpdateStreaming();

    /// Managed: lets the buffers grow, and enters or leaves first-buffer-only mode.
    void UpdateBufferingStatus(bool bReadOnlyFirstBuf, u32 uiBuffersSize);

    /// Copies as much as one buffer takes; the rest stays in the source. A new id starts a new
    /// stream of the given total size at position 0. False if the ring is full or the source fails.
    bool PushDataReady(BUStream& source, u32 uiDataSize, u32, float fBufStartTimeDebug,
                       u32 uiOptionalID, u32 uiTotalNextStreamSize);

    /// Copies from the one buffer that holds the position. Returns the bytes copied.
    u32 GetData(u64 uiPos, u32 uiSize, u8* pDest, u32 uiOptionalID = kNoID);

    /// Judges a range by the buffer in which it ends.
    [[nodiscard]] bool IsDataReadyFor(u64 uiPos, u32 uiSize, u32 uiOptionalID = kNoID);

    void ResetStream();
    void CancelStreamingByCRC(u32 uiID);

    /// Drops all data, and has the sounds that were streaming from it stopped.
    void ClearAll();

    [[nodiscard]] bool IsAllBuffersFilled() const;
    [[nodiscard]] bool EndOfFileReached() const { return muiFlags & kFlag_EndOfStream; }

    Flags_e muiFlags{};
    BUHeapArray<StreamBufferInfos> mpBuffers;
    u32 muiCurBufferToFill = 0;
    STIOStream* const mpStream = nullptr;

private:
    [[nodiscard]] u32 GetBufferCapacity() const;
    [[nodiscard]] u32 CountAllocated() const;
    u32 AddNewBuf(u32 uiPrev);
    void AddRemainingBuffers();
    void GrowBuffers();
    void StartReads();
    bool Advance(StreamBufferInfos& buffer, u32 uiSize);

    template <class Predicate>
    StreamBufferInfos* Find(u32 uiID, Predicate predicate);

    u32 muiBuffersSize;
    u32 muiBufAlign;
    MemoryHeaps_e mHeapToUse;
    u64 muiStreamStartPos = 0;
    u64 muiStreamEndPos;
    u64 muiNextReadPos = 0;
    u32 muiPrevBufUsed = 0; ///< Where the consumers' searches start.
    u32 muiPrevOptionalID = kNoID;
    BUCriticalSection mCriticalBufsIdx; ///< Guards the links and the consumers' searches.
};
