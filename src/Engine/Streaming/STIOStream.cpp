/*
 * Opens and closes streams, hands their work to the manager's workers, and swaps the buffers that
 * are being written. An open is a task that reports the size straight into the stream;
 * FinishOpening waits for it and passes on its error. A buffer's event decides who may use it, so
 * Claim waits for and resets it before a new task gets the buffer. Failures go through TakeError,
 * which also drops the window on the data. Close ends all tasks before it gives back the buffers
 * and the file.
 */
#include "Engine/Streaming/STIOStream.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STIOTask.h"
#include "Engine/Streaming/STStreamMgr.h"

STIOStream::STIOStream(Priorities_e priority, u32 uiBufferCount)
    : BUStream(BUStreamType_Managed), muiBufferCount(uiBufferCount ? uiBufferCount : 1),
      muiPriority(priority)
{
    // IsOpen takes this value to mean that the size has not been reported yet.
    muiSize = kSTUnknown;
}

bool STIOStream::OpenStream(const char* pszPath, u32 uiOpenFlags, bool bLock, u32 uiWorker, u32,
                            const char*, u64, u64)
{
    if (mpFile)
        Close();
    EmptyWindow(0);
    mbFailed = false;
    muiLastError = STIOError_Success;
    muiSize = kSTUnknown;
    muiAccess = static_cast<u16>(uiOpenFlags);
    mpFile = gpStreamMgrPtr->RequestFileAccess(pszPath, uiOpenFlags, uiWorker);
    CreateBuffers();

    // Another stream may have opened the shared file already, in which case there is no task to
    // wait for.
    if (mpFile->IsOpen()) {
        muiSize = mpFile->GetUncompressedSize();
    } else {
        StartOpening(uiOpenFlags);
        if (bLock) {
            FinishOpening();
            // After a failure the file stays attached, so its path can still be asked for until
            // Close gives it back.
            if (!IsOpen())
                ReleaseBuffers();
            else if (mpFile->IsCompressed())
                miIOStreamFlags |= kFlag_UsesStaticBuffers;
            return IsOpen();
        }
    }

    if (uiOpenFlags & kFetchFirstData)
        ReadNextBufferOffset(0, 0, false);
    return true;
}

void STIOStream::StartOpening(u32 uiOpenFlags)
{
    // The task needs a buffer for its event, which FinishOpening and Close wait on.
    Claim(*mppBuffers[0]);
    mpAsyncOpenTask =
        new STIOTask(mpFile, muiPriority, STIOTask::kType_Opening, mppBuffers[0], uiOpenFlags);
    mpAsyncOpenTask->SetFinalTargetBuffer(reinterpret_cast<u8*>(&muiSize), sizeof(muiSize));
    // This reference is the stream's own, taken before the task is handed over, so that its result
    // can still be read after the workers are done with it.
    mpAsyncOpenTask->AddRef();
    gpStreamMgrPtr->RequestFileOperation(mpAsyncOpenTask);
}

void STIOStream::FinishOpening()
{
    if (!mpAsyncOpenTask)
        return;
    mpAsyncOpenTask->mpTargetIOBuffer->waitOperation.Wait();
    if (mpAsyncOpenTask->HasFailed())
        TakeError(mpAsyncOpenTask->muiError);
    std::exchange(mpAsyncOpenTask, nullptr)->Release();
}

void STIOStream::Close()
{
    if (mpWriteBuffer)
        FlushBuf(true);
    // The flush may have set up a fresh buffer, which is of no use to a closing stream.
    mpWriteBuffer = nullptr;

    // The open task writes to this stream, so it has to end; its outcome no longer matters.
    if (mpAsyncOpenTask) {
        mpAsyncOpenTask->mpTargetIOBuffer->waitOperation.Wait();
        std::exchange(mpAsyncOpenTask, nullptr)->Release();
    }
    AbortAllOperation();
    // The memory may be the target of an asynchronous read, so it is freed after the abort.
    BUFree(std::exchange(mpAsyncMemoryBuffer, nullptr));

    // This has to precede the clearing of the flags, which are the record that static buffers are
    // in use.
    if (miIOStreamFlags & kFlag_UsesStaticBuffers)
        gpStreamMgrPtr->ReleaseAnyStaticDecompBuf(this);
    miIOStreamFlags = 0;
    mPredictedOffsets = {};
    muiAccess = kNone;
    EmptyWindow(0);
    ReleaseBuffers();
    if (mpFile)
        gpStreamMgrPtr->UnregisterFileAccess(std::exchange(mpFile, nullptr));
}

bool STIOStream::IsOpen() const
{
    // Another stream's task may have opened the file before this one's has reported the size.
    return mpFile && mpFile->IsOpen() && muiSize != kSTUnknown;
}

bool STIOStream::Fail() const
{
    // A failed read-ahead does not count, as the caller did not ask for it; a failed read into the
    // caller's memory does.
    return mbFailed || (mpAsyncOpenTask && mpAsyncOpenTask->HasFailed()) ||
           (mpAsyncTask && mpAsyncTask->mbFillsCallerMemory && mpAsyncTask->HasFailed()) ||
           (mpEarlierAsyncTask && mpEarlierAsyncTask->HasFailed());
}

const char* STIOStream::GetFilePath() const
{
    return mpFile ? mpFile->mszFilePath : "";
}

// The stream must still have its file, whose stored text explains a failure that happened on a
// worker. A missing optional file marks the stream as failed but leaves no reason.
void STIOStream::TakeError(STIOErrors_e error)
{
    muiLastError = error;
    mbFailed = true;
    EmptyWindow(GetPos());
    if (error == STIOError_Cancelled)
        BUFail("the reading was cancelled");
    else if (error != STIOError_OptionalFileNotFound)
        BUFail("%s", mpFile->mszLastFailure);
}

void STIOStream::SetAsyncMemoryBuffer(u8* pMemory)
{
    mpAsyncMemoryBuffer = pMemory;
}

void STIOStream::CreateBuffers()
{
    mppBuffers.Allocate(muiBufferCount);
    for (STIOBuffer*& pBuffer : mppBuffers)
        pBuffer = new STIOBuffer;
}

void STIOStream::ReleaseBuffers()
{
    // This gives up the stream's reference; a buffer that is also referenced elsewhere lives on
    // until that one is released.
    for (STIOBuffer* pBuffer : mppBuffers)
        pBuffer->Release();
    mppBuffers.Destroy();
}

std::span<STIOBuffer*> STIOStream::GetBuffers()
{
    std::span<STIOBuffer*> lent;
    if (miIOStreamFlags & kFlag_UsesStaticBuffers)
        lent = gpStreamMgrPtr->AcquireStaticDecompBuf(this);
    // The stream falls back on its own buffers when the manager lends none.
    return lent.empty() ? mppBuffers.Span() : lent;
}

bool STIOStream::GetBufferWithOffsetOrLessUsed(STIOBuffer*& pOut, u64 uiPos)
{
    return STIOBuffer::FindOrLessUsed(GetBuffers(), mpFile, uiPos, pOut);
}

void STIOStream::Stamp(STIOBuffer& buffer)
{
    // Stamps start at 1, so a buffer that was emptied, with its count at 0, is chosen before any
    // that has been used.
    buffer.uiUsageCount = muiCurrentUsageCount++;
}

/// Takes a buffer for a new task, once the last one has finished with it.
void STIOStream::Claim(STIOBuffer& buffer)
{
    // The new task will change the contents, so a window that shows this buffer has to go first.
    if (mpCurBuf && mpCurBuf == buffer.pBuffer)
        EmptyWindow(GetPos());
    buffer.waitOperation.Wait();
    buffer.waitOperation.Reset();
    buffer.pOwner = mpFile;
    Stamp(buffer);
}

int STIOStream::OwnershipFlag(STStaticDecompThreadBuf_e kind)
{
    switch (kind) {
    case kStaticDecompThreadBuf_Package: return kFlag_OwnsPackageBuffers;
    case kStaticDecompThreadBuf_Discardable: return kFlag_OwnsDiscardableBuffers;
    default: return kFlag_OwnsUserBuffers;
    }
}

bool STIOStream::OwnsStaticDecompBuf(STStaticDecompThreadBuf_e kind) const
{
    return miIOStreamFlags & OwnershipFlag(kind);
}

void STIOStream::SetStaticDecompBufOwnerShip(bool bOwn, STStaticDecompThreadBuf_e kind)
{
    // The flags are read, changed and written back, and a loss of buffers also drops the window;
    // with interrupts off, no other thread can come in between. Giving up buffers that the stream
    // does not own leaves the window alone.
    const OSInterruptLock lock;
    if (bOwn) {
        miIOStreamFlags |= OwnershipFlag(kind);
    } else if (OwnsStaticDecompBuf(kind)) {
        miIOStreamFlags &= ~OwnershipFlag(kind);
        EmptyWindow(GetPos());
    }
}

void STIOStream::FlushBuf(bool bMore)
{
    // Taken out first, so that the early returns below leave no write buffer behind.
    STIOBuffer* pFull = std::exchange(mpWriteBuffer, nullptr);
    if (!PrepareToRead())
        return;

    if (pFull) {
        // The range is noted before Claim, which may empty the window that these two values
        // describe. A window that starts at 65536 with 1000 bytes written becomes a write of 1000
        // bytes at 65536.
        pFull->uiFilePos = muiBufStartPos;
        pFull->uiDataSize = muiCurBufPos;
        Claim(*pFull);
        gpStreamMgrPtr->RequestFileOperation(
            new STIOTask(mpFile, muiPriority, STIOTask::kType_Writing, pFull, pFull->uiFilePos));
    }

    STIOBuffer* pNext = nullptr;
    // No buffer holds the position kSTUnknown, so this picks the least used one.
    STIOBuffer::FindOrLessUsed(mppBuffers, mpFile, kSTUnknown, pNext);
    // Without bMore, the stream does not wait for a buffer that something else still refers to,
    // and goes on without a write buffer.
    if (!bMore && pNext->iRefCount > 1)
        return;
    pNext->waitOperation.Wait();
    if (pNext->uiLastError == STIOError_Undefined)
        return TakeError(pNext->uiLastError);

    pNext->Empty();
    pNext->Allocate(mpFile->muiNeededBufferSize);
    Stamp(*pNext);
    mpWriteBuffer = pNext;
    // The new window begins at the current position, so writing carries on where the full buffer
    // ended.
    ShowWindow(pNext->pBuffer, GetPos(), pNext->uiSize);
}
