/*
 * Keeps consecutive bytes of a stream in buffers linked by index into a ring, and hands them out
 * by position. The producer fills the buffer at muiCurBufferToFill, either through
 * UpdateStreaming, which issues chained asynchronous reads, or through PushDataReady, which copies
 * from a source. Both account for the bytes in Advance, and GetData can use a buffer once
 * MarkReady has set kReady. Consuming its last byte clears the flags, which offers it to the
 * producer again. The flags thus pass a buffer between threads, while mCriticalBufsIdx protects
 * the links and searches.
 */
#include "Engine/Streaming/STStreamRingBuffer.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Platform/OS/OSThread.h"

#include <algorithm>

namespace {

using Buffer = STStreamRingBuffer::StreamBufferInfos;

constexpr u32 kMinBuffers = 2;

void MarkReady(Buffer& buffer)
{
    // Both bits change in one step. If kReading were cleared on its own first, the flags could be
    // seen as 0, and DataNeeded would offer a full buffer for refilling.
    const OSInterruptLock lock;
    buffer.iFlags = (buffer.iFlags & ~Buffer::kReading) | Buffer::kReady;
}

void Empty(Buffer& buffer)
{
    // The sizes are reset before the flags, as a producer may claim the buffer the moment its
    // flags are 0. kReading is left alone, so a buffer with a read under way does not count as
    // free.
    buffer.uiDataSize = 0;
    buffer.uiDataSizeConsumed = 0;
    AtomicAnd(&buffer.iFlags, ~(Buffer::kReady | Buffer::kConsuming));
}

u32 GetRoom(const Buffer& buffer)
{
    BUAssert(buffer.uiDataSize <= buffer.pBuf.GetCount());
    return buffer.pBuf.GetCount() - buffer.uiDataSize;
}

} // namespace

STStreamRingBuffer::STStreamRingBuffer(STIOStream* pStream, bool bLoop, u32 uiNbBuffers,
                                       u32 uiBuffersSize, MemoryHeaps_e heap, u32 uiAlign,
                                       u64 uiStartPos, u64 uiEndPos, bool bReadOnlyFirstBuf)
    : mpBuffers(std::max(uiNbBuffers, kMinBuffers)), mpStream(pStream),
      muiBuffersSize(uiBuffersSize), muiBufAlign(uiAlign), mHeapToUse(heap),
      muiStreamEndPos(std::min(uiEndPos, pStream->muiSize))
{
    // The range must be set before the first AddNewBuf, which sizes the buffer by it.
    muiNextReadPos = muiStreamStartPos = std::min(uiStartPos, muiStreamEndPos);
    if (bLoop)
        muiFlags |= kFlag_Loop;

    AddNewBuf(0);
    if (bReadOnlyFirstBuf)
        muiFlags |= kFlag_FirstBufferOnly;
    else
        AddRemainingBuffers();
}

STStreamRingBuffer::STStreamRingBuffer(u32 uiNbMaxBuffers, u32 uiBuffersSize, MemoryHeaps_e heap,
                                       u32 uiAlign, u32 uiTotalStreamSize)
    : mpBuffers(std::max(uiNbMaxBuffers, kMinBuffers)), muiBuffersSize(uiBuffersSize),
      muiBufAlign(uiAlign), mHeapToUse(heap), muiStreamEndPos(uiTotalStreamSize)
{
    AddNewBuf(0);
}

STStreamRingBuffer::~STStreamRingBuffer()
{
    // A chained read may be filling any number of the buffers that are about to be freed.
    if (mpStream)
        mpStream->AbortAllOperation();
}

u32 STStreamRingBuffer::GetBufferCapacity() const
{
    // A managed range of 0x1000 bytes with 0x8000-byte buffers needs 0x1000 in each. A pushed ring
    // keeps the full size, because a later id can bring a longer stream.
    const u64 uiRange = muiStreamEndPos - muiStreamStartPos;
    return mpStream ? static_cast<u32>(std::min<u64>(muiBuffersSize, uiRange)) : muiBuffersSize;
}

u32 STStreamRingBuffer::CountAllocated() const
{
    // Buffers get their memory in index order and keep some until the ring is destroyed, so the
    // first one without any marks the count.
    const auto isUnused = [](const Buffer& buffer) { return buffer.pBuf.IsEmpty(); };
    return static_cast<u32>(std::ranges::find_if(mpBuffers, isUnused) - mpBuffers.begin());
}

/// Links the first unused buffer in after another and returns it; the last one if all are in use.
u32 STStreamRingBuffer::AddNewBuf(u32 uiPrev)
{
    const BUScopedLock lock(mCriticalBufsIdx);
    const u32 uiIndex = CountAllocated();
    // The new buffer goes in after one that is on the ring already; the first makes a ring alone.
    BUAssert(uiIndex == 0 ? uiPrev == 0 : uiPrev < uiIndex);
    if (uiIndex == mpBuffers.GetCount())
        return uiIndex - 1;

    Buffer& buffer = mpBuffers[uiIndex];
    buffer.pBuf.AllocateUninitialised(GetBufferCapacity(), mHeapToUse, muiBufAlign);
    buffer.uiPrev = uiPrev;
    // Adding buffer 2 after 1 in the ring 0, 1 gives it 1's old link to 0, and 0 then points back
    // to 2. Buffer 0 is added after itself, so its links stay 0.
    buffer.uiNext = std::exchange(mpBuffers[uiPrev].uiNext, uiIndex);
    mpBuffers[buffer.uiNext].uiPrev = uiIndex;
    return uiIndex;
}

void STStreamRingBuffer::AddRemainingBuffers()
{
    // The predecessor of buffer 0 is the tail of the ring, so each new buffer joins at the end.
    for (u32 i = CountAllocated(); i < mpBuffers.GetCount(); ++i)
        AddNewBuf(mpBuffers[0].uiPrev);
}

void STStreamRingBuffer::UpdateBufferingStatus(bool bReadOnlyFirstBuf, u32 uiBuffersSize)
{
    if (uiBuffersSize > muiBuffersSize) {
        muiBuffersSize = uiBuffersSize;
        GrowBuffers();
    }

    if (bReadOnlyFirstBuf) {
        // Clearing kFlag_Started permits one more read, after which UpdateStreaming starts no
        // other until the next call here.
        muiFlags = (muiFlags | kFlag_FirstBufferOnly) & ~kFlag_Started;
    } else if (muiFlags & kFlag_FirstBufferOnly) {
        AddRemainingBuffers();
        muiFlags &= ~kFlag_FirstBufferOnly;
    }
}

/// The buffers keep their data: the ring never goes back to read it again.
void STStreamRingBuffer::GrowBuffers()
{
    // A read under way writes to the old memory, so it must land before that is freed. The lock
    // below likewise keeps GetData from copying out of memory that is being replaced.
    while (mpStream && !mpStream->IsOperationCompleted())
        OSSleepMilliseconds(1);

    const BUScopedLock lock(mCriticalBufsIdx);
    for (Buffer& buffer : mpBuffers.Span().first(CountAllocated())) {
        BUHeapArray<u8> larger;
        larger.AllocateUninitialised(GetBufferCapacity(), mHeapToUse, muiBufAlign);
        std::copy_n(buffer.pBuf.data(), buffer.uiDataSize, larger.data());
        buffer.pBuf = std::move(larger);
    }
}

/// Accounts for bytes added to a buffer. True if they end the range.
bool STStreamRingBuffer::Advance(Buffer& buffer, u32 uiSize)
{
    // Its callers size the read to the room left in the buffer.
    BUAssert(uiSize <= GetRoom(buffer));
    buffer.uiFilePos = muiNextReadPos;
    buffer.uiDataSize += uiSize;
    muiNextReadPos += uiSize;
    muiFlags |= kFlag_Started;
    if (muiNextReadPos < muiStreamEndPos)
        return false;

    if (muiFlags & kFlag_Loop)
        muiNextReadPos = muiStreamStartPos;
    else
        muiFlags |= kFlag_EndOfStream;
    return true;
}

void STStreamRingBuffer::UpdateStreaming()
{
    if (mpStream->Fail()) {
        muiFlags |= kFlag_StreamFailed;
        return;
    }
    muiFlags &= ~kFlag_StreamFailed;
    if (!mpStream->IsOperationCompleted())
        return;

    // Completion covers the whole chain of reads, so its buffers become ready together. If the
    // entire ring was being read, the walk ends back at its start, where kReading is already
    // cleared.
    while (mpBuffers[muiCurBufferToFill].iFlags & Buffer::kReading) {
        MarkReady(mpBuffers[muiCurBufferToFill]);
        muiCurBufferToFill = mpBuffers[muiCurBufferToFill].uiNext;
    }

    constexpr u32 kFirstBufferDone = kFlag_FirstBufferOnly | kFlag_Started;
    if (muiStreamStartPos == muiStreamEndPos)
        muiFlags |= kFlag_EndOfStream;
    if (!EndOfFileReached() && (muiFlags & kFirstBufferDone) != kFirstBufferDone)
        StartReads();
}

/// Reads that follow each other in the file are chained, and so go to the disc as one task.
void STStreamRingBuffer::StartReads()
{
    const bool bJustOne = muiFlags & kFlag_FirstBufferOnly;
    for (Buffer* pBuffer = &mpBuffers[muiCurBufferToFill]; pBuffer->DataNeeded();
         pBuffer = &mpBuffers[pBuffer->uiNext]) {
        // Kept because Advance moves muiNextReadPos before the read is issued.
        const u64 uiPos = muiNextReadPos;
        const u32 uiSize =
            static_cast<u32>(std::min<u64>(GetRoom(*pBuffer), muiStreamEndPos - uiPos));
        u8* pDest = pBuffer->pBuf.data() + pBuffer->uiDataSize;

        AtomicOr(&pBuffer->iFlags, Buffer::kReading);
        const bool bEndOfRange = Advance(*pBuffer, uiSize);
        // Promises the stream that the following bytes come next. Only the producer claims
        // buffers, so one found free here is still free on the next pass. At the end of a looping
        // range the next read jumps back to the start, and so cannot belong to this chain.
        const bool bMore = !bJustOne && !bEndOfRange && mpBuffers[pBuffer->uiNext].DataNeeded();
        if (mpStream->ReadAsync(pDest, uiSize, uiPos, bMore) != uiSize || bJustOne ||
            EndOfFileReached())
            return;
    }
}

bool STStreamRingBuffer::PushDataReady(BUStream& source, u32 uiDataSize, u32,
                                       float fBufStartTimeDebug, u32 uiOptionalID,
                                       u32 uiTotalNextStreamSize)
{
    // Buffers of the previous stream keep their data and id, by which consumers tell equal
    // positions in two streams apart.
    if (uiOptionalID != muiPrevOptionalID && uiOptionalID != kNoID) {
        ResetStream();
        muiStreamEndPos = uiTotalNextStreamSize;
    }
    muiPrevOptionalID = uiOptionalID;

    const Buffer& next = mpBuffers[muiCurBufferToFill];
    // If the buffer due next still holds data, an unused one goes in just before it, which keeps
    // stream order: the ring 0, 1 with 0 due becomes 0, 1, 2, and filling then continues at 0.
    Buffer& buffer = mpBuffers[next.DataNeeded() ? muiCurBufferToFill : AddNewBuf(next.uiPrev)];
    if (!buffer.DataNeeded())
        return false;

    // A buffer with no data could never be read to its end, and so never be freed.
    const u32 uiSize = std::min(uiDataSize, GetRoom(buffer));
    if (uiSize == 0)
        return true;
    if (source.Read(buffer.pBuf.data() + buffer.uiDataSize, uiSize) != uiSize)
        return false;

    buffer.fBufStartTimeDebug = fBufStartTimeDebug;
    buffer.uiID = uiOptionalID;
    Advance(buffer, uiSize);
    muiCurBufferToFill = buffer.uiNext;
    // Consumers ignore the buffer until this point, so its id, position and size have to be set by
    // now.
    MarkReady(buffer);
    return true;
}

/// Goes once round the ring from the buffer used last.
template <class Predicate>
Buffer* STStreamRingBuffer::Find(u32 uiID, Predicate predicate)
{
    u32 uiIndex = muiPrevBufUsed;
    do {
        Buffer& buffer = mpBuffers[uiIndex];
        if ((uiID == kNoID || uiID == buffer.uiID) && predicate(buffer))
            return &buffer;
        uiIndex = buffer.uiNext;
    } while (uiIndex != muiPrevBufUsed);
    return nullptr;
}

u32 STStreamRingBuffer::GetData(u64 uiPos, u32 uiSize, u8* pDest, u32 uiOptionalID)
{
    const BUScopedLock lock(mCriticalBufsIdx);
    Buffer* pBuffer = Find(uiOptionalID, [&](const Buffer& buffer) {
        return (buffer.iFlags & Buffer::kReady) && uiPos >= buffer.uiFilePos &&
               uiPos - buffer.uiFilePos < buffer.uiDataSize;
    });
    if (!pBuffer)
        return 0;

    muiPrevBufUsed = static_cast<u32>(pBuffer - mpBuffers.data());
    AtomicOr(&pBuffer->iFlags, Buffer::kConsuming);
    // For a buffer of 0x8000 bytes at 0x8000, a request for 0x8000 bytes at 0x9000 has offset
    // 0x1000 and gets 0x7000. That reaches the end and frees the buffer; the end decides this, not
    // uiDataSizeConsumed.
    const u32 uiOffset = static_cast<u32>(uiPos - pBuffer->uiFilePos);
    const u32 uiCount = std::min(uiSize, pBuffer->uiDataSize - uiOffset);
    std::copy_n(&pBuffer->pBuf[uiOffset], uiCount, pDest);
    pBuffer->uiDataSizeConsumed += uiCount;
    if (uiOffset + uiCount == pBuffer->uiDataSize)
        Empty(*pBuffer);
    return uiCount;
}

bool STStreamRingBuffer::IsDataReadyFor(u64 uiPos, u32 uiSize, u32 uiOptionalID)
{
    const BUScopedLock lock(mCriticalBufsIdx);
    // With full 0x8000-byte buffers at 0 and 0x8000, a range of 0x2000 bytes at 0x7000 ends at
    // 0x9000, so the second buffer answers. GetData then needs two calls to copy it.
    const Buffer* pBuffer = Find(uiOptionalID, [&](const Buffer& buffer) {
        return buffer.uiFilePos + buffer.uiDataSize >= uiPos + uiSize;
    });
    return pBuffer && (pBuffer->iFlags & Buffer::kReady);
}

void STStreamRingBuffer::ResetStream()
{
    muiPrevOptionalID = kNoID;
    muiFlags &= ~kFlag_EndOfStream;
    muiNextReadPos = 0;
}

void STStreamRingBuffer::CancelStreamingByCRC(u32 uiID)
{
    const BUScopedLock lock(mCriticalBufsIdx);
    for (Buffer& buffer : mpBuffers) {
        if (buffer.uiID == uiID)
            Empty(buffer);
    }
}

void STStreamRingBuffer::ClearAll()
{
    for (const Buffer& buffer : mpBuffers) {
        // Several buffers can carry one id: for the ids 7, 7, 0 and 9, the calls are for 7 and 9.
        const bool bFirstWithID =
            std::ranges::find(mpBuffers, buffer.uiID, &Buffer::uiID) == &buffer;
        if (bFirstWithID && buffer.uiID != 0 && buffer.uiID != kNoID)
            gpAudio2MgrPtr->CancelAllStreamingFromIndirectStreamCRC(buffer.uiID);
    }

    const BUScopedLock lock(mCriticalBufsIdx);
    std::ranges::for_each(mpBuffers, Empty);
    muiCurBufferToFill = 0;
}

bool STStreamRingBuffer::IsAllBuffersFilled() const
{
    // Filling goes round in order, so the ring counts as full when the buffer due next is taken.
    // It is taken from the start of its read, hence the check that the stream has finished.
    return (!mpBuffers[muiCurBufferToFill].DataNeeded() || EndOfFileReached()) &&
           (!mpStream || mpStream->IsOperationCompleted());
}
