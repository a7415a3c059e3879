/*
 * Feeds a movie player from a file on disc or from a binary resource in memory, and gives it a
 * heap and a clock. Open, Read and Close return at once; the player then polls the matching status
 * call, and the poll takes up work that could not finish. For a disc movie, Open makes the stream
 * first and then a ring of buffers on top of it, and Read copies out of that ring. A ring made for
 * the header alone starts small and is resized once SetHeaderDecoded is given the bit rate.
 */
#include "Engine/Movie/CriMvFileReader.h"

#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/Streaming/STStreamMgr.h"

#include <algorithm>
#include <cstring>

// ---- Heap ---------------------------------------------------------------------------------------

namespace {

// Serves the three allocation slots of the table below. An alignment of 0 is replaced by 16; other
// values are passed on as they are.
void* CustomHeapAllocFn(void*, u32 uiSize, const char*, u32 uiAlignment)
{
    return gpMemoryMgr->Alloc(uiSize, uiAlignment == 0 ? 16 : uiAlignment, kMemoryHeap_Custom, 0);
}

s32 CustomHeapFreeFn(void*, void* pMemory)
{
    MMMemoryMgr::Free(pMemory);
    return 0;
}

constexpr CriHeapVFunctionTable custom_heap_vtbl{&CustomHeapAllocFn, &CustomHeapAllocFn,
                                                 &CustomHeapAllocFn, &CustomHeapFreeFn};

constexpr u32 kHeaderBufferSize = 32768;
constexpr u32 kOpenFlags = BUStream::kR | BUStream::kFetchFirstData;

void SetDecompressionWorkerPriority(int iPriority)
{
    if (gpStreamMgrPtr != nullptr)
        gpStreamMgrPtr->mWorkerThread[kSTWorker_Decompression].SetPriority(iPriority);
}

// Counts the rings alive now. Only the first one made and the last one destroyed touch the
// worker's priority, so movies that overlap do not undo each other's setting.
u32 sMovieBuffersCount = 0;

} // namespace

CriCustomHeapObj::CriCustomHeapObj()
{
    vtbl = &custom_heap_vtbl;
}

// ---- Ring ---------------------------------------------------------------------------------------

u32 GetRoundedMaxBuffersSize(u64 uiFileSize)
{
    // The cap of 2 GiB keeps the result within u32: a fifth of it, rounded up to 32 KiB, is
    // 429522944 bytes.
    const u64 s = std::min<u64>(uiFileSize, 0x80000000);
    // A file of 1000000 bytes gives 200000 per buffer, which rounds up to seven times 32 KiB,
    // 229376. A file of 32 KiB or less, even an empty one, gets the smallest buffer.
    return s <= 32768 ? 32768 : RoundUpTo32KiB(s / MVMovieBuffers::kBufferCount);
}

MVMovieBuffers::MVMovieBuffers(STIOStream* pStream, bool bLooping, u32 uiBufferSize,
                               MemoryHeaps_e heap, bool bReadOnlyFirstBuf)
    : STStreamRingBuffer(pStream, bLooping, kBufferCount, uiBufferSize, heap, 32, 0, ~u64{0},
                         bReadOnlyFirstBuf)
{
    // The decoder, which is less urgent than the decompression worker, must not wait for it.
    if (sMovieBuffersCount++ == 0)
        SetDecompressionWorkerPriority(19);
}

MVMovieBuffers::~MVMovieBuffers()
{
    if (--sMovieBuffersCount == 0)
        SetDecompressionWorkerPriority(STStreamMgr::kDecompressionWorkerPriority);
}

void MVMovieBuffers::UpdateBuffers()
{
    BUScopedLock lock(mCritical);
    UpdateStreaming();
}

// Moves the streaming on before copying, so a read attempt also drives the read-ahead. The lock is
// shared with UpdateBuffers and SetHeaderDecoded, since the player calls from two threads.
u32 MVMovieBuffers::GetData(u64 uiPos, u32 uiSize, u8* pDestBuf)
{
    BUScopedLock lock(mCritical);
    UpdateStreaming();
    return STStreamRingBuffer::GetData(uiPos, uiSize, pDestBuf, kNoID);
}

void MVMovieBuffers::SetHeaderDecoded(u32 uiBufferSize)
{
    BUScopedLock lock(mCritical);
    UpdateBufferingStatus(false, uiBufferSize);
}

// ---- Reader -------------------------------------------------------------------------------------

CriMvFileReader::CriMvFileReader(bool bFromMemory, bool bLooping, MemoryHeaps_e heap,
                                 RZBinaryData* pBinData, bool bDecodeOnlyHeader)
    : mpBinData(pBinData), mHeapToUse(heap)
{
    // Memory wins over header-only: such a movie has no ring to keep small, and SetHeaderDecoded
    // then returns at once.
    muiFlags = bFromMemory ? kFlag_FromMemory : bDecodeOnlyHeader ? kFlag_HeaderOnly : Flags_e{};
    if (bLooping)
        muiFlags |= kFlag_Looping;
}

CriMvFileReader::~CriMvFileReader()
{
    Close();
}

// One step of an open that is polled: GetOpenStatus calls it again while the status is busy. Each
// call goes as far as it can, from the stream to the ring to the first data. While a stream exists
// the name is ignored, so another file needs a Close first.
void CriMvFileReader::Open(char* pszFileName)
{
    mOpenStatus = kCriMvAsync_Busy;
    mBufferToFill = nullptr;
    muiFlags &= ~kFlag_WaitingForData;
    if (muiFlags & kFlag_FromMemory) {
        mOpenStatus = kCriMvAsync_Complete;
        return;
    }
    if (mpManagedStream == nullptr) {
        // GetOpenStatus passes this very array back in, and strncpy must not copy a buffer onto
        // itself. The last byte stays zero, so a longer path is cut to 259 characters.
        if (pszFileName != mpszFileToOpen)
            std::strncpy(mpszFileToOpen, pszFileName, sizeof(mpszFileToOpen) - 1);
        mpManagedStream = std::make_unique<STIOStream>(STIOStream::kPriority_Uninterruptible, 1);
        mpManagedStream->OpenStream(mpszFileToOpen, kOpenFlags, false, kSTWorker_Any,
                                    STIOStream::kDefaultCachePriority, nullptr, 0, kSTUnknown);
    }
    STIOStream& stream = *mpManagedStream;
    if (!stream.IsOpen()) {
        if (stream.Fail() || stream.muiLastError != STIOError_Success)
            mOpenStatus = kCriMvAsync_Error;
        return;
    }
    if (mpMovieBuffers == nullptr) {
        const bool bHeaderOnly = muiFlags & kFlag_HeaderOnly;
        const u32 uiSize =
            bHeaderOnly ? kHeaderBufferSize : GetRoundedMaxBuffersSize(stream.muiSize);
        BUScopedHeap heap(mHeapToUse);
        mpMovieBuffers = std::make_unique<MVMovieBuffers>(&stream, muiFlags & kFlag_Looping, uiSize,
                                                          mHeapToUse, bHeaderOnly);
    }
    MVMovieBuffers& ring = *mpMovieBuffers;
    // The end of the file counts as ready too, because a file with nothing more to give would
    // otherwise keep the open busy for ever.
    const bool bReady =
        (ring.mpBuffers[ring.muiCurBufferToFill].uiDataSize > 0 || ring.EndOfFileReached()) &&
        stream.IsOperationCompleted();
    if (!bReady) {
        // Until the header is decoded the ring reads its first buffer only.
        ring.UpdateBuffers();
        return;
    }
    mOpenStatus = kCriMvAsync_Complete;
}

AsyncStatus CriMvFileReader::GetOpenStatus()
{
    if (mOpenStatus == kCriMvAsync_Busy)
        Open(mpszFileToOpen);
    // A failed open stays failed: the movie must not take it for a file that opened.
    return mOpenStatus == kCriMvAsync_Error ? kCriMvAsync_Error : mOpenStatus;
}

void CriMvFileReader::Close()
{
    mCloseStatus = kCriMvAsync_Busy;
    mReadStatus = kCriMvAsync_Complete;
    muiFlags &= ~kFlag_WaitingForData;
    muiLastReadSize = 0;
    mBufferToFill = nullptr;
    mReqSize = 0;
    if (!(muiFlags & kFlag_FromMemory)) {
        // The ring was built on a plain pointer to the stream, so it has to go before the stream
        // does.
        mpMovieBuffers.reset();
        if (mpManagedStream != nullptr)
            mpManagedStream->Close();
        mpManagedStream.reset();
    }
    mCloseStatus = kCriMvAsync_Complete;
    // Ends an open that was still busy; otherwise the next GetOpenStatus would open the file
    // again. An error is kept for the movie to see.
    if (mOpenStatus != kCriMvAsync_Error)
        mOpenStatus = kCriMvAsync_Complete;
}

AsyncStatus CriMvFileReader::GetCloseStatus()
{
    if (mCloseStatus == kCriMvAsync_Busy)
        Close();
    return kCriMvAsync_Complete;
}

// Either completes, perhaps with fewer bytes than asked, or stays busy. When the ring has nothing
// yet, the buffer and the size are remembered and GetReadStatus repeats the call.
void CriMvFileReader::Read(u8* pBuffer, s64 iRequestSize)
{
    mReadStatus = kCriMvAsync_Busy;
    mBufferToFill = nullptr;
    if (muiFlags & kFlag_FromMemory) {
        if (mpBinData == nullptr || mpBinData->mData.pData == nullptr)
            return; // Not loaded yet: stays busy.
        const u64 uiSize = mpBinData->mData.uiDataSize;
        // A position past the end reads nothing, however it got there.
        const u64 uiLeft = uiSize - std::min(uiSize, muiCurrentFileOffset);
        // With 1000 bytes in all, the offset at 900 and 200 asked, 100 are copied. A negative
        // request counts as 0.
        const u64 n = std::min<u64>(static_cast<u64>(std::max<s64>(iRequestSize, 0)), uiLeft);
        std::memcpy(pBuffer, mpBinData->mData.pData + muiCurrentFileOffset, n);
        muiCurrentFileOffset += n;
        muiLastReadSize = static_cast<u32>(n);
        mReadStatus = kCriMvAsync_Complete;
        return;
    }
    // Without a working ring no data can come, so the read ends with 0 bytes and does not leave
    // the player polling.
    if (mpMovieBuffers == nullptr ||
        (mpMovieBuffers->muiFlags & STStreamRingBuffer::kFlag_StreamFailed)) {
        muiLastReadSize = 0;
        mReadStatus = kCriMvAsync_Complete;
        return;
    }
    const u32 n =
        mpMovieBuffers->GetData(muiCurrentFileOffset, static_cast<u32>(iRequestSize), pBuffer);
    muiLastReadSize = n;
    if (n == 0) {
        mBufferToFill = pBuffer;
        mReqSize = iRequestSize;
        return;
    }
    // Moves on by what was delivered only, so a repeated read asks for the same position again.
    muiCurrentFileOffset += n;
    mReadStatus = kCriMvAsync_Complete;
}

AsyncStatus CriMvFileReader::GetReadStatus()
{
    if (mBufferToFill != nullptr)
        Read(mBufferToFill, mReqSize);
    if (mReadStatus == kCriMvAsync_Busy) {
        // The retry above has found nothing and the movie is going away, so the read ends empty.
        // Dropping the buffer keeps later polls from writing into it.
        if (muiFlags & kFlag_Killed) {
            mBufferToFill = nullptr;
            muiLastReadSize = 0;
            mReadStatus = kCriMvAsync_Complete;
        } else {
            muiFlags |= kFlag_WaitingForData;
        }
    }
    if (mReadStatus != kCriMvAsync_Busy)
        muiFlags &= ~kFlag_WaitingForData;
    return mReadStatus;
}

s64 CriMvFileReader::Seek(s64 iPosition, SeekOrigin)
{
    // Only stores the position; the ring learns of it at the next Read. The origin is ignored, and
    // a position past the end is accepted here.
    muiCurrentFileOffset = static_cast<u64>(std::max<s64>(iPosition, 0));
    return static_cast<s64>(muiCurrentFileOffset);
}

s64 CriMvFileReader::GetFileSize()
{
    if (muiFlags & kFlag_FromMemory)
        return mpBinData != nullptr ? mpBinData->mData.uiDataSize : 0;
    return mpManagedStream != nullptr && mpManagedStream->IsOpen()
               ? static_cast<s64>(mpManagedStream->muiSize)
               : 0;
}

void CriMvFileReader::SetHeaderDecoded(u32 uiBitRate, float fBufferingTime)
{
    if (!(muiFlags & kFlag_HeaderOnly))
        return;
    // At 8000000 bits per second and 2 seconds, each of the five buffers needs 400000 bytes,
    // rounded up below to 425984. The limit for the file's size then applies, so a short file does
    // not get more than it can use.
    const u64 uiWanted = BUFloatToInt<u64>(static_cast<double>(uiBitRate / 8) * fBufferingTime /
                                           MVMovieBuffers::kBufferCount);
    if (mpMovieBuffers != nullptr && mpManagedStream != nullptr) {
        const u32 uiSize =
            std::min(RoundUpTo32KiB(uiWanted), GetRoundedMaxBuffersSize(mpManagedStream->muiSize));
        mpMovieBuffers->SetHeaderDecoded(uiSize);
    }
    // Cleared even when no ring exists yet, so that a later Open makes one of full size.
    muiFlags &= ~kFlag_HeaderOnly;
}

// ---- Timer --------------------------------------------------------------------------------------

void CriMvSystemTimer::Start()
{
    mfTime = 0.0f;
    muiTimerCount = 0;
    // A paused timer is set back to zero but stays paused.
    if (muiState == TimerStateStopped)
        muiState = TimerStateRunning;
}

void CriMvSystemTimer::Pause(long iSwitch)
{
    if (muiState == TimerStateRunning && iSwitch != 0)
        muiState = TimerStatePaused;
    else if (muiState == TimerStatePaused && iSwitch == 0)
        muiState = TimerStateRunning;
}

void CriMvSystemTimer::GetTime(u64& uiCount, u64& uiUnit)
{
    // With no sound to follow, 1.5 seconds are reported as 90 units of a sixtieth.
    if (muiTimerUnit == 0) {
        uiUnit = kOwnUnit;
        uiCount = BUFloatToInt<u64>(static_cast<double>(kOwnUnit) * mfTime);
        return;
    }
    uiUnit = muiTimerUnit;
    uiCount = muiTimerCount;
    // Keeps the float time in step with the sound, so a later switch to unit 0 goes on from here:
    // 72000 / 48000 gives 1.5.
    mfTime = static_cast<float>(static_cast<double>(uiCount) / static_cast<double>(uiUnit));
}
