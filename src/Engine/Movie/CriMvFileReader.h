#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Streaming/STStreamRingBuffer.h"
#include "Platform/Movie/CriMv.h"

#include <memory>

class RZBinaryData;
class STIOStream;

/// The movie kit's heap: its allocations go to the Custom heap. One per movie.
struct CriCustomHeapObj : CriHeapObj {
    CriCustomHeapObj();
    BUCriticalSection mCritical{"CriMov"};
};

/// The read-ahead ring of a movie on the disc: five buffers over the whole file. While any exist,
/// the stream manager's decompression worker yields to the movie's decoder.
class MVMovieBuffers : public STStreamRingBuffer {
public:
    static constexpr u32 kBufferCount = 5;

    MVMovieBuffers(STIOStream* pStream, bool bLooping, u32 uiBufferSize, MemoryHeaps_e heap,
                   bool bReadOnlyFirstBuf);
    ~MVMovieBuffers() override;

    /// Starts the next disc reads.
    void UpdateBuffers();
    /// The bytes copied from position `uiPos`: 0 while they are not read yet.
    u32 GetData(u64 uiPos, u32 uiSize, u8* pDestBuf);
    void SetHeaderDecoded(u32 uiBufferSize);
    void SlowSeek(u64) {}

private:
    BUCriticalSection mCritical;
};

/// Buffers that hold a file in five: 32 KiB at least, each a multiple of 32 KiB.
[[nodiscard]] u32 GetRoundedMaxBuffersSize(u64 uiFileSize);
[[nodiscard]] constexpr u32 RoundUpTo32KiB(u64 uiSize)
{
    return static_cast<u32>((uiSize + 32767) & ~u64{32767});
}

/// Reads a movie for the kit's player, from the disc through the streaming layer into the ring, or
/// from a binary-data resource in memory. Owned by its movie; the player calls it from the main
/// and the decoding thread, and no call waits. Positions are bytes from the file's start.
class CriMvFileReader final : public CriMvFileReaderInterface {
public:
    enum Flags_e : u32 {
        kFlag_Looping = 0x2,
        kFlag_FromMemory = 0x10000,
        kFlag_HeaderOnly = 0x20000,      ///< Until the header is decoded.
        kFlag_WaitingForData = 0x100000, ///< A read found nothing yet.
        kFlag_Killed = 0x200000,         ///< The movie is being destroyed.
    };
    API_FRIEND_FLAG_OPERATORS(Flags_e)

    CriMvFileReader(bool bFromMemory, bool bLooping, MemoryHeaps_e heap, RZBinaryData* pBinData,
                    bool bDecodeOnlyHeader);
    ~CriMvFileReader() override;

    void Open(char* pszFileName) override;
    void Close() override;
    void Read(u8* pBuffer, s64 iRequestSize) override;
    AsyncStatus GetOpenStatus() override;
    AsyncStatus GetCloseStatus() override;
    AsyncStatus GetReadStatus() override;
    s64 GetReadSize() override { return muiLastReadSize; }
    s64 Seek(s64 iPosition, SeekOrigin eOrigin) override;
    s64 GetFileSize() override;

    void Kill() { muiFlags |= kFlag_Killed; }
    /// Grows the ring to hold `fBufferingTime` seconds at `uiBitRate` bits per second.
    void SetHeaderDecoded(u32 uiBitRate, float fBufferingTime);
    [[nodiscard]] bool IsWaitingForData() const { return muiFlags & kFlag_WaitingForData; }
    [[nodiscard]] MVMovieBuffers* GetBuffers() const { return mpMovieBuffers.get(); }

private:
    std::unique_ptr<STIOStream> mpManagedStream;
    AsyncStatus mOpenStatus = kCriMvAsync_Stop;
    AsyncStatus mCloseStatus = kCriMvAsync_Stop;
    AsyncStatus mReadStatus = kCriMvAsync_Stop;
    u64 muiCurrentFileOffset = 0;
    u32 muiLastReadSize = 0;
    std::unique_ptr<MVMovieBuffers> mpMovieBuffers;
    Flags_e muiFlags{};
    RZBinaryData* mpBinData = nullptr;
    char mpszFileToOpen[260] = {}; ///< As long as a translated path can be.
    s64 mReqSize = 0;
    u8* mBufferToFill = nullptr;
    MemoryHeaps_e mHeapToUse;
};

/// The player's clock. The movie steers it by its sound (`muiTimerCount / muiTimerUnit`), or,
/// with the unit 0, by its own float time. Main thread.
class CriMvSystemTimer final : public CriMvSystemTimerInterface {
public:
    enum TimerState_e : u32 { TimerStateStopped = 0, TimerStatePaused = 1, TimerStateRunning = 2 };
    static constexpr u64 kOwnUnit = 60;

    void Start() override;
    void Stop() override { muiState = TimerStateStopped; }
    void Pause(long iSwitch) override;
    void GetTime(u64& uiCount, u64& uiUnit) override;

    TimerState_e muiState = TimerStateStopped;
    float mfTime = 0.0f; ///< Seconds.
    u64 muiTimerCount = 0;
    u64 muiTimerUnit = 0;
};
