#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/Streaming/STTypes.h"

#include <span>

class STFile;
class STIOTask;
struct STIOBuffer;

/// Reads a disc file, compressed or not, through buffers that the stream manager's workers fill
/// ahead of the reader. Belongs to one thread at a time, and can be opened again once closed.
///
/// Positions and `muiSize` are those of the uncompressed data. A block read that would pass the end
/// reads nothing. A read that fails leaves its reason with BUFail on the reader's thread.
class STIOStream final : public BUStream {
public:
    enum Priorities_e : u32 {
        kPriority_Caching = 0,
        kPriority_Low = 10,
        kPriority_Medium = 20,
        kPriority_High = 30,
        kPriority_Uninterruptible = 40,
        kPriority_Reserved = 50,
    };

    static constexpr u32 kDefaultCachePriority = 100;

    /// Reading ahead takes at least two buffers.
    STIOStream(Priorities_e priority, u32 uiBufferCount);
    ~STIOStream() override { Close(); }

    /// `uiOpenFlags` are Acc bits. With `bLock` it waits, and a false result has a reason unless an
    /// optional file is merely missing. Without, it returns true at once: poll IsOpen and Fail.
    /// The last four arguments describe a cached copy, which this console never makes.
    bool OpenStream(const char* pszPath, u32 uiOpenFlags, bool bLock, u32 uiWorker = kSTWorker_Any,
                    u32 uiCachePriority = kDefaultCachePriority, const char* pszContainer = nullptr,
                    u64 uiCacheOffset = 0, u64 uiCachedSize = kSTUnknown);
    void Close() override;

    [[nodiscard]] bool IsOpen() const;
    void SetPriority(Priorities_e priority) { muiPriority = priority; }

    /// Also tells of an asynchronous open or read that has failed.
    [[nodiscard]] bool Fail() const override;

    /// The path on the disc, which ends in ".pkz" if the compressed twin is what was opened.
    [[nodiscard]] const char* GetFilePath() const;

    void UpdateBuf(bool bBlock, u64 uiPos) override;
    void FlushBuf(bool bMore) override;
    void SetPredictedOffsets(OffsetAndSize* pOffsets, u32 uiCount) override;
    u64 SetPos(u64 uiPos) override;
    using BUStream::SetPos;
    u32 ReadNotInline(void* pDest, u32 uiSize) override;

    /// Starts a read into the caller's memory, and returns the bytes accepted: none if the range
    /// passes the end. With `bMore` the read is held back, to go out as one task with those that
    /// follow it in the file. The stream's position does not move.
    u32 ReadAsync(void* pDest, u32 uiSize, u64 uiOffset, bool bMore);

    /// True once the pending asynchronous read has ended, well or badly.
    [[nodiscard]] bool IsOperationCompleted() const;

    /// Cancels the pending read. From its return nothing more is written to the caller's memory.
    void AbortAllOperation();

    /// Hands over a block of the heaps, to be freed when the stream is closed.
    void SetAsyncMemoryBuffer(u8* pMemory);

    /// A stream that loses buffers loses its window, but keeps its position.
    void SetStaticDecompBufOwnerShip(bool bOwn, STStaticDecompThreadBuf_e kind);
    [[nodiscard]] bool OwnsStaticDecompBuf(STStaticDecompThreadBuf_e kind) const;

    /// Where reading ahead goes for a position: its buffer start, or on to the next predicted read.
    [[nodiscard]] u64 ValidatePredictedOffset(u64 uiPos) const;

    /// Would copy a range into the file's cached twin; no file has one on this console.
    void StartCache(u64 /*uiOffset*/, u64 /*uiSize*/) {}

    STFile* mpFile = nullptr; ///< Shared with the other streams on the same path.
    STIOErrors_e muiLastError = STIOError_Success;

private:
    enum Flags_e : int {
        kFlag_UsesStaticBuffers = 0x1,
        kFlag_OwnsPackageBuffers = 0x2,
        kFlag_OwnsDiscardableBuffers = 0x4,
        kFlag_OwnsUserBuffers = 0x8,
    };

    static int OwnershipFlag(STStaticDecompThreadBuf_e kind);

    void CreateBuffers();
    void ReleaseBuffers();
    void StartOpening(u32 uiOpenFlags);
    void FinishOpening();
    void FinishAsyncRead();
    void FinishEarlierAsyncRead();
    void SetAsideAsyncRead();
    bool PrepareToRead(bool bKeepEarlier = false);
    void TakeError(STIOErrors_e error);

    std::span<STIOBuffer*> GetBuffers();
    bool GetBufferWithOffsetOrLessUsed(STIOBuffer*& pOut, u64 uiPos);
    void Stamp(STIOBuffer& buffer);
    void Claim(STIOBuffer& buffer);
    STIOTask* NewRead(STIOBuffer& buffer, u64 uiPos);
    bool Await(STIOBuffer& buffer, u64 uiPos);
    void Show(STIOBuffer& buffer, u64 uiPos);

    u32 CountBufferedBytes(u64 uiPos, u32 uiLimit);
    u32 CopyFromBuffer(STIOBuffer& buffer, u64 uiPos, u8* pDest, u32 uiLimit);
    u32 ReadLarge(u8* pDest, u32 uiSize, u32 uiBuffered);
    void ReadAheadAfter(u64 uiPos);
    void ReadNextBufferOffset(u64 uiOffset, u32 uiSize, bool bDiscardAll);
    bool AddAsyncRead(u8* pDest, u32 uiSize, u64 uiOffset);
    void QueueAsyncTask();
    bool CancelAsyncRead(const STIOBuffer* pTarget);
    void DropAsyncTask();

    int miIOStreamFlags = 0;
    BUHeapArray<STIOBuffer*> mppBuffers;
    u32 muiBufferCount;
    u32 muiCurrentUsageCount = 1;
    STIOTask* mpAsyncTask = nullptr; ///< The latest read-ahead or asynchronous read.
    /// An asynchronous read that a later one took the place of, while it still fills the
    /// caller's memory; the operation is complete only once it is.
    STIOTask* mpEarlierAsyncTask = nullptr;
    STIOTask* mpAsyncOpenTask = nullptr;
    STIOBuffer* mpWriteBuffer = nullptr;
    std::span<const OffsetAndSize> mPredictedOffsets;
    u8* mpAsyncMemoryBuffer = nullptr;
    Priorities_e muiPriority;
};
