#include "Engine/Streaming/STIOStream.h"

#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STIOTask.h"
#include "Engine/Streaming/STStreamMgr.h"

#include <algorithm>

/// Lets what is pending come to an end, all but a read-ahead and, if told, an asynchronous read
/// that was set aside. False if nothing can be read.
bool STIOStream::PrepareToRead(bool bKeepEarlier)
{
    FinishOpening();
    if (!bKeepEarlier)
        FinishEarlierAsyncRead();
    FinishAsyncRead();
    mbFailed |= !IsOpen();
    return IsOpen() && muiLastError == STIOError_Success;
}

/// Makes a task, not yet queued, that reads the buffer-full at a position.
STIOTask* STIOStream::NewRead(STIOBuffer& buffer, u64 uiPos)
{
    Claim(buffer);
    return new STIOTask(mpFile, muiPriority, STIOTask::kType_Reading, &buffer, uiPos);
}

/// Waits for a buffer that is to hold a position, and fails the stream if it does not.
bool STIOStream::Await(STIOBuffer& buffer, u64 uiPos)
{
    buffer.waitOperation.Wait();
    if (buffer.Holds(mpFile, uiPos))
        return true;
    TakeError(buffer.uiLastError ? buffer.uiLastError : STIOError_OperationFailed);
    return false;
}

void STIOStream::Show(STIOBuffer& buffer, u64 uiPos)
{
    Stamp(buffer);
    ShowWindow(buffer.pBuffer, buffer.uiFilePos, buffer.uiDataSize,
               static_cast<u32>(uiPos - buffer.uiFilePos));
}

void STIOStream::UpdateBuf(bool bBlock, u64 uiPos)
{
    if (uiPos == kCurrentPos)
        uiPos = GetPos();
    if (!PrepareToRead() || uiPos >= muiSize)
        return;

    STIOBuffer* pBuffer = nullptr;
    const bool bHeld = GetBufferWithOffsetOrLessUsed(pBuffer, uiPos);
    if (bHeld) {
        Stamp(*pBuffer);
    } else {
        CancelAsyncRead(nullptr);
        gpStreamMgrPtr->RequestFileOperation(NewRead(*pBuffer, uiPos));
    }

    EmptyWindow(uiPos);
    ReadAheadAfter(uiPos);
    if ((bHeld || bBlock) && Await(*pBuffer, uiPos))
        Show(*pBuffer, uiPos);
}

u64 STIOStream::SetPos(u64 uiPos)
{
    if (!Fail() && PrepareToRead()) {
        EmptyWindow(uiPos);
        ReadNextBufferOffset(uiPos, 0, true);
    }
    return 0;
}

u32 STIOStream::ReadNotInline(void* pDest, u32 uiSize)
{
    const u64 uiPos = GetPos();
    if (!PrepareToRead() || uiPos >= muiSize || uiSize > muiSize - uiPos)
        return 0;

    const u32 uiBuffered = uiSize < Remaining() ? uiSize : CountBufferedBytes(uiPos, uiSize);
    if (uiBuffered == uiSize)
        return BUStream::ReadNotInline(pDest, uiSize);
    if (pDest)
        return ReadLarge(static_cast<u8*>(pDest), uiSize, uiBuffered);
    SetPos(uiPos + uiSize);
    return uiSize;
}

/// How many bytes from a position on the buffers hold, or soon will.
u32 STIOStream::CountBufferedBytes(u64 uiPos, u32 uiLimit)
{
    u64 uiEnd = uiPos;
    STIOBuffer* pBuffer = nullptr;
    while (uiEnd - uiPos < uiLimit && GetBufferWithOffsetOrLessUsed(pBuffer, uiEnd)) {
        if (pBuffer->uiDataSize == STIOBuffer::kPlaceholderSize)
            pBuffer->waitOperation.Wait();
        uiEnd = std::max(uiEnd, pBuffer->uiFilePos + pBuffer->uiDataSize);
    }
    return static_cast<u32>(std::min<u64>(uiEnd - uiPos, uiLimit));
}

/// Returns the number of bytes copied: 0 only if the stream has failed.
u32 STIOStream::CopyFromBuffer(STIOBuffer& buffer, u64 uiPos, u8* pDest, u32 uiLimit)
{
    if (!Await(buffer, uiPos))
        return 0;
    const u32 uiOffset = static_cast<u32>(uiPos - buffer.uiFilePos);
    const u32 uiCount = std::min(uiLimit, buffer.uiDataSize - uiOffset);
    STStreamMgr::MemCopy(pDest, buffer.pBuffer + uiOffset, uiCount);
    return uiCount;
}

/// One task brings all that is not buffered to the caller's memory, while the rest is copied here.
u32 STIOStream::ReadLarge(u8* pDest, u32 uiSize, u32 uiBuffered)
{
    const u64 uiPos = GetPos();
    const u64 uiLast = uiPos + uiSize - 1;

    // The task takes the first buffer as soon as that is copied, and so runs beside the others.
    STIOBuffer* pTarget = nullptr;
    GetBufferWithOffsetOrLessUsed(pTarget, uiPos);
    u32 uiCopied = uiBuffered ? CopyFromBuffer(*pTarget, uiPos, pDest, uiBuffered) : 0;
    if (muiLastError != STIOError_Success)
        return 0;
    CancelAsyncRead(pTarget);
    STIOTask* pTask = NewRead(*pTarget, uiPos + uiBuffered);
    pTask->SetFinalTargetBuffer(pDest + uiBuffered, uiSize - uiBuffered);
    gpStreamMgrPtr->RequestFileOperation(pTask);

    while (uiCopied < uiBuffered && muiLastError == STIOError_Success) {
        STIOBuffer* pBuffer = nullptr;
        GetBufferWithOffsetOrLessUsed(pBuffer, uiPos + uiCopied);
        uiCopied +=
            CopyFromBuffer(*pBuffer, uiPos + uiCopied, pDest + uiCopied, uiBuffered - uiCopied);
    }
    ReadAheadAfter(uiLast);

    // Even a read that has failed must wait, as the task writes to the caller's memory.
    if (!Await(*pTarget, uiLast) || muiLastError != STIOError_Success)
        return 0;
    Show(*pTarget, uiLast + 1);
    return uiSize;
}

/// Reads ahead beyond the buffer-full that holds a position.
void STIOStream::ReadAheadAfter(u64 uiPos)
{
    const u64 uiStart = mpFile->GetReadOffset(uiPos);
    ReadNextBufferOffset(uiStart, mpFile->GetDataReadSize(uiStart), false);
}

void STIOStream::ReadNextBufferOffset(u64 uiOffset, u32 uiSize, bool bDiscardAll)
{
    if (uiOffset + uiSize >= muiSize || muiBufferCount < 2)
        return;

    const u64 uiTarget = IsOpen() ? ValidatePredictedOffset(uiOffset + uiSize) : uiOffset + uiSize;
    STIOBuffer* pBuffer = nullptr;
    if (uiTarget >= muiSize || GetBufferWithOffsetOrLessUsed(pBuffer, uiTarget))
        return;

    // After a seek no buffer is needed any more, so there is no call to wait for a cancelled one.
    if (CancelAsyncRead(pBuffer) && bDiscardAll) {
        Stamp(*pBuffer);
        GetBufferWithOffsetOrLessUsed(pBuffer, uiTarget);
    }
    DropAsyncTask();
    mpAsyncTask = NewRead(*pBuffer, uiTarget);
    QueueAsyncTask();
}

void STIOStream::SetPredictedOffsets(OffsetAndSize* pOffsets, u32 uiCount)
{
    mPredictedOffsets = {pOffsets, pOffsets ? uiCount : 0};
}

u64 STIOStream::ValidatePredictedOffset(u64 uiPos) const
{
    const u64 uiStart = mpFile->GetReadOffset(uiPos);
    const auto next =
        std::ranges::upper_bound(mPredictedOffsets, uiStart, {}, &OffsetAndSize::uiOffset);
    if (next == mPredictedOffsets.end())
        return uiStart;

    const OffsetAndSize previous = next == mPredictedOffsets.begin() ? OffsetAndSize{} : next[-1];
    const bool bPreviousNeedsIt =
        uiStart == previous.uiOffset ||
        (previous.uiOffset != 0 && uiStart < previous.uiOffset + previous.uiSize);
    const bool bNextNeedsIt = next->uiOffset < uiStart + mpFile->GetDataReadSize(uiStart);
    return bPreviousNeedsIt || bNextNeedsIt ? uiStart : mpFile->GetReadOffset(next->uiOffset);
}

u32 STIOStream::ReadAsync(void* pDest, u32 uiSize, u64 uiOffset, bool bMore)
{
    FinishOpening();
    const bool bAccepted = uiSize != 0 && uiOffset <= muiSize && uiSize <= muiSize - uiOffset &&
                           AddAsyncRead(static_cast<u8*>(pDest), uiSize, uiOffset);
    if (!bMore)
        QueueAsyncTask();
    return bAccepted ? uiSize : 0;
}

bool STIOStream::AddAsyncRead(u8* pDest, u32 uiSize, u64 uiOffset)
{
    if (!mpAsyncTask || !mpAsyncTask->CanChain(uiOffset)) {
        SetAsideAsyncRead();
        if (!PrepareToRead(true))
            return false;

        STIOBuffer* pBuffer = nullptr;
        while (GetBufferWithOffsetOrLessUsed(pBuffer, uiOffset)) {
            // A read into caller memory moves its buffer on block by block, so the buffer that
            // was to hold the offset may show a later block once the read has ended.
            pBuffer->waitOperation.Wait();
            if (!pBuffer->Holds(mpFile, uiOffset) && pBuffer->uiLastError == STIOError_Success)
                continue;
            const u32 uiCopied = CopyFromBuffer(*pBuffer, uiOffset, pDest, uiSize);
            if (uiCopied == 0 || uiCopied == uiSize)
                return uiCopied != 0;
            pDest += uiCopied;
            uiOffset += uiCopied;
            uiSize -= uiCopied;
        }
        CancelAsyncRead(pBuffer);
        DropAsyncTask();
        mpAsyncTask = NewRead(*pBuffer, uiOffset);
    }
    mpAsyncTask->SetFinalTargetBuffer(pDest, uiSize);
    return true;
}

bool STIOStream::IsOperationCompleted() const
{
    return (!mpAsyncOpenTask || mpAsyncOpenTask->IsFinished()) &&
           (!mpAsyncTask || mpAsyncTask->IsFinished()) &&
           (!mpEarlierAsyncTask || mpEarlierAsyncTask->IsFinished());
}

void STIOStream::QueueAsyncTask()
{
    if (mpAsyncTask && !mpAsyncTask->mbQueued) {
        mpAsyncTask->AddRef();
        gpStreamMgrPtr->RequestFileOperation(mpAsyncTask);
    }
}

/// Waits for a pending read into caller memory, which the next read must not cancel or hide.
void STIOStream::FinishAsyncRead()
{
    if (!mpAsyncTask || !mpAsyncTask->mbFillsCallerMemory)
        return;
    QueueAsyncTask();
    mpAsyncTask->mpTargetIOBuffer->waitOperation.Wait();
    if (mpAsyncTask->HasFailed())
        TakeError(mpAsyncTask->muiError);
    DropAsyncTask();
}

void STIOStream::FinishEarlierAsyncRead()
{
    if (!mpEarlierAsyncTask)
        return;
    mpEarlierAsyncTask->mpTargetIOBuffer->waitOperation.Wait();
    if (mpEarlierAsyncTask->HasFailed())
        TakeError(mpEarlierAsyncTask->muiError);
    std::exchange(mpEarlierAsyncTask, nullptr)->Release();
}

/// Lets a queued read into caller memory go on beside the next one, which would otherwise wait
/// for it. One such read is kept at a time.
void STIOStream::SetAsideAsyncRead()
{
    if (!mpAsyncTask || !mpAsyncTask->mbFillsCallerMemory || !mpAsyncTask->mbQueued)
        return;
    FinishEarlierAsyncRead();
    mpEarlierAsyncTask = std::exchange(mpAsyncTask, nullptr);
}

/// Cancels the pending task if it reads into that buffer, or in any case if given none.
bool STIOStream::CancelAsyncRead(const STIOBuffer* pTarget)
{
    if (!mpAsyncTask || (pTarget && pTarget != mpAsyncTask->mpTargetIOBuffer))
        return false;
    const bool bCancelled = mpAsyncTask->Cancel();
    QueueAsyncTask(); // One that was held back has yet to give up its buffer.
    DropAsyncTask();
    return bCancelled;
}

void STIOStream::AbortAllOperation()
{
    if (STIOTask* pEarlier = std::exchange(mpEarlierAsyncTask, nullptr)) {
        static_cast<void>(pEarlier->Cancel());
        pEarlier->Release();
    }
    CancelAsyncRead(nullptr);
}

void STIOStream::DropAsyncTask()
{
    if (mpAsyncTask)
        std::exchange(mpAsyncTask, nullptr)->Release();
}
