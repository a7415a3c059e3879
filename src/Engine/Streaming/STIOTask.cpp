/*
 * Runs a task's steps on a worker and settles how it ends. A read takes one buffer-full per step
 * and returns to kState_Waiting while destinations remain, so the manager queues it again. For a
 * compressed file, each sector goes to a part, a task that shares the target buffer and reports
 * back to the read; miOpenParts counts what is still due, and the last to finish signals the
 * target. Cancel may come from another thread, so Read holds mTaskCritical around its state
 * changes but not during the file access.
 */
#include "Engine/Streaming/STIOTask.h"

#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STStreamMgr.h"

#include <algorithm>

STIOTask::STIOTask(STFile* pFile, STIOStream::Priorities_e priority, Types_e type,
                   STIOBuffer* pTarget, u64 uiArguments)
    : muiPriority(priority), muiType(type), mpTargetIOBuffer(pTarget), mpFile(pFile),
      muiTaskArguments(uiArguments)
{
    AtomicIncrement(&mpFile->miRefCount);
    if (pTarget)
        pTarget->AddRef();
    // A decompressing task shares the target with its read, so it must not place it here;
    // Decompress does that once the data is there.
    if (type != kType_Reading)
        return;

    if (mpFile->IsOpen()) {
        pTarget->Allocate(mpFile->muiNeededBufferSize);
        PlaceTarget();
    } else {
        // Without the header the block bounds are unknown, so the raw position is parked in
        // uiFilePos and Read works out the rest.
        pTarget->uiFilePos = std::exchange(muiTaskArguments, kSTUnknown);
        pTarget->uiDataSize = STIOBuffer::kPlaceholderSize;
    }
}

STIOTask::~STIOTask()
{
    for (STIOBuffer* pBuffer : {mpTargetIOBuffer, mpSourceIOBuffer}) {
        if (pBuffer)
            pBuffer->Release();
    }
    if (mpReadTask)
        mpReadTask->Release();
    if (mpFile)
        gpStreamMgrPtr->UnregisterFileAccess(mpFile);
}

void STIOTask::AddRef()
{
    AtomicIncrement(&miRefCount);
}

void STIOTask::Release()
{
    if (AtomicDecrement(&miRefCount) == 0)
        delete this;
}

u32 STIOTask::GetWorker() const
{
    switch (muiType) {
    case kType_Decompressing: return kSTWorker_Decompression;
    case kType_FlushCache: return kSTWorker_Disc;
    default: return mpFile->muiWorker;
    }
}

u64 STIOTask::GetPosition() const
{
    return muiTaskArguments == kSTUnknown ? mpTargetIOBuffer->uiFilePos : muiTaskArguments;
}

void STIOTask::SetFinalTargetBuffer(u8* pMemory, u32 uiSize)
{
    mDestinations.parts[mDestinations.uiCount++] = {pMemory, uiSize};
    mbFillsCallerMemory = true;
}

bool STIOTask::CanChain(u64 uiPos) const
{
    // A task at 1000 with parts of 200 and 300 bytes takes only a read at 1500, as the
    // destinations must stay one unbroken range of the file.
    u64 uiEnd = muiTaskArguments;
    for (u32 i = 0; i < mDestinations.uiCount; ++i)
        uiEnd += mDestinations.parts[i].size();
    return !mbQueued && mDestinations.uiCount < kMaxDestinations && uiPos == uiEnd;
}

STIOErrors_e STIOTask::ExecuteTask()
{
    switch (muiType) {
    case kType_Opening: return Open();
    case kType_Reading: return Read();
    case kType_Writing: return Write();
    case kType_Decompressing: return Decompress();
    case kType_Closing: return Close();
    default: return STIOError_Undefined;
    }
}

bool STIOTask::IsAbandoned() const
{
    return muiState == kState_Cancelled || muiError != STIOError_Success;
}

bool STIOTask::EnterState(States_e state)
{
    // Check and change share one lock, so a Cancel comes either before, and the step gives up, or
    // after, and finds the new state.
    const BUScopedLock lock(mTaskCritical);
    if (IsAbandoned())
        return false;
    muiState = state;
    return true;
}

STIOErrors_e STIOTask::Open()
{
    if (!EnterState(kState_WorkingOnIO))
        return STIOError_Cancelled;
    if (const STIOErrors_e error = mpFile->IsOpen() ? STIOError_Success : OpenFile())
        return error;

    const u64 uiSize = mpFile->GetUncompressedSize();
    STStreamMgr::MemCopy(mDestinations.parts[0].data(), &uiSize, sizeof(uiSize));
    // Set after OpenFile has succeeded, since readers of an open file use its block sizes at once.
    mpFile->mbIsOpen = true;
    return STIOError_Success;
}

STIOErrors_e STIOTask::OpenFile()
{
    const u32 uiFlags = static_cast<u32>(muiTaskArguments);
    const STIOErrors_e error = mpFile->Open(uiFlags);
    if (error != STIOError_Success || (uiFlags & BUStream::kSkipFileHeader))
        return error;
    if (!(uiFlags & BUStream::kIgnoreCompression))
        return mpFile->ReadFileHeader();
    mpFile->InitUncompressedFile();
    return STIOError_Success;
}

/// Gives the target buffer the range of the buffer-full that holds the task's position.
void STIOTask::PlaceTarget()
{
    mpTargetIOBuffer->uiFilePos = mpFile->GetReadOffset(muiTaskArguments);
    mpTargetIOBuffer->uiDataSize = mpFile->GetDataReadSize(mpTargetIOBuffer->uiFilePos);
}

/// The last block never goes straight to the caller, so the target ends up showing real data.
bool STIOTask::CanReadInPlace() const
{
    // The file read then writes straight to caller memory, so that must meet kDVDAlignment. The
    // size test is strict because exactly one block left is the last one.
    const std::span<u8> destination = mDestinations.parts[0];
    return mDestinations.uiCount == 1 && muiTaskArguments % kSTBlockSize == 0 &&
           destination.size() > kSTBlockSize &&
           BUAlignUp(destination.data(), kDVDAlignment) == destination.data();
}

STIOErrors_e STIOTask::Read()
{
    BUScopedLock startLock(mTaskCritical);
    // A read made ahead of an open may find that the file is missing, or has no bytes.
    if (IsAbandoned() || !mpFile->IsOpen() || GetPosition() >= mpFile->GetUncompressedSize())
        return STIOError_Cancelled;
    if (muiTaskArguments == kSTUnknown) {
        // Taken before PlaceTarget overwrites uiFilePos with the start of the buffer-full, which
        // would lose the exact position.
        muiTaskArguments = GetPosition();
        mpTargetIOBuffer->Allocate(mpFile->muiNeededBufferSize);
        PlaceTarget();
    }
    muiState = kState_WorkingOnIO;
    startLock.Release();

    const bool bCompressed = mpFile->IsCompressed();
    const bool bInPlace = !bCompressed && CanReadInPlace();
    u8* pBlock = bInPlace ? mDestinations.parts[0].data() : mpTargetIOBuffer->pBuffer;
    const STIOErrors_e error = bCompressed
                                   ? mpFile->ReadInternal(mpSourceIOBuffer, muiTaskArguments)
                                   : mpFile->ReadBlock(pBlock, muiTaskArguments);

    const BUScopedLock lock(mTaskCritical);
    if (IsAbandoned())
        return STIOError_Cancelled;
    // Leaving kState_WorkingOnIO, even after an error, keeps a late Cancel from breaking off a
    // read that by then is another task's.
    muiState = kState_CopyingBuffer;
    if (error != STIOError_Success)
        return error;

    // The part copies the position and destinations as they are now, so it is made before
    // UpdateFinalTargetBuffer moves them on.
    if (bCompressed)
        SubmitDecompressionTask();
    // Only an uncompressed block in the target needs copying here: one read in place is already
    // there, and a compressed one is copied by the part.
    UpdateFinalTargetBuffer(!bCompressed && !bInPlace);
    if (mDestinations.uiCount != 0) {
        muiState = kState_Waiting;
        if (!bCompressed)
            PlaceTarget();
    }
    return STIOError_Success;
}

/// The other worker inflates this sector, and fills its share of the destinations, while the next
/// one is being read.
void STIOTask::SubmitDecompressionTask()
{
    auto* pPart =
        new STIOTask(mpFile, muiPriority, kType_Decompressing, mpTargetIOBuffer, muiTaskArguments);
    pPart->mDestinations = mDestinations;
    pPart->mpSourceIOBuffer = std::exchange(mpSourceIOBuffer, nullptr);
    pPart->mpReadTask = this;
    AddRef();
    // Read holds mTaskCritical here, so FinishPart cannot lower the count before this raises it.
    ++miOpenParts;
    gpStreamMgrPtr->RequestFileOperation(pPart);
}

STIOErrors_e STIOTask::Decompress()
{
    if (mpReadTask->IsAbandoned())
        return STIOError_Cancelled;
    muiState = kState_CopyingBuffer;

    u32 uiSize = 0;
    if (const STIOErrors_e error =
            mpFile->DecompressBuffer(*mpSourceIOBuffer, mpTargetIOBuffer->pBuffer, uiSize))
        return error;

    // The read's lock, not this part's own, is the one its Cancel takes, so no copy to caller
    // memory can start after that has returned.
    const BUScopedLock lock(mpReadTask->mTaskCritical);
    if (mpReadTask->IsAbandoned())
        return STIOError_Cancelled;
    mpTargetIOBuffer->uiFilePos = mpFile->GetReadOffset(muiTaskArguments);
    mpTargetIOBuffer->uiDataSize = uiSize;
    UpdateFinalTargetBuffer(true);
    return STIOError_Success;
}

/// Moves the position and the destinations past the current buffer-full, copying it if asked.
void STIOTask::UpdateFinalTargetBuffer(bool bCopy)
{
    // Take a buffer-full from 32768 to 65536, a position of 40000 and parts of 10000 and 30000
    // bytes. The first part is filled from offset 7232 and dropped; the second gets 15536 bytes,
    // and its other 14464 wait for the next step.
    const u64 uiStart = mpFile->GetReadOffset(muiTaskArguments);
    const u64 uiEnd = uiStart + mpFile->GetDataReadSize(uiStart);
    auto& [parts, uiCount] = mDestinations;
    while (uiCount != 0 && muiTaskArguments < uiEnd) {
        const u32 uiSize =
            static_cast<u32>(std::min<u64>(parts[0].size(), uiEnd - muiTaskArguments));
        if (bCopy) {
            STStreamMgr::MemCopy(parts[0].data(),
                                 mpTargetIOBuffer->pBuffer + (muiTaskArguments - uiStart), uiSize);
        }
        muiTaskArguments += uiSize;
        parts[0] = parts[0].subspan(uiSize);
        if (parts[0].empty())
            std::shift_left(parts, parts + uiCount--, 1);
    }
}

STIOErrors_e STIOTask::Write()
{
    return EnterState(kState_WorkingOnIO) ? mpFile->WriteInternal(*mpTargetIOBuffer)
                                          : STIOError_Cancelled;
}

STIOErrors_e STIOTask::Close()
{
    // Moves off kState_Waiting, or OnTaskCompleted would queue the task again with its file gone.
    muiState = kState_WorkingOnIO;
    delete std::exchange(mpFile, nullptr);
    return STIOError_Success;
}

void STIOTask::Finish(STIOErrors_e error)
{
    if (mpSourceIOBuffer) {
        if (error != STIOError_Success)
            mpSourceIOBuffer->uiDataSize = 0;
        mpSourceIOBuffer->waitOperation.Signal();
    }
    (mpReadTask ? mpReadTask : this)->FinishPart(error);
}

void STIOTask::FinishPart(STIOErrors_e error)
{
    BUScopedLock lock(mTaskCritical);
    if (muiError == STIOError_Success)
        muiError = muiState == kState_Cancelled ? STIOError_Cancelled : error;
    // A read that handed out three sectors gets here four times, and only the fourth goes on to
    // signal.
    if (--miOpenParts != 0)
        return;

    if (muiState != kState_Cancelled)
        muiState = kState_Completed;
    if (!mpTargetIOBuffer)
        return;
    // Stored before the signal, because a waiter checks the size and the error as soon as it
    // wakes.
    mpTargetIOBuffer->uiLastError = muiError;
    if (muiError != STIOError_Success)
        mpTargetIOBuffer->uiDataSize = 0;
    lock.Release();
    mpTargetIOBuffer->waitOperation.Signal();
}

bool STIOTask::Cancel()
{
    // While this is held the worker cannot move on, so a read on the drive is this task's own.
    BUScopedLock lock(mTaskCritical);
    if (IsFinished())
        return false;

    const bool bOnDisc = std::exchange(muiState, kState_Cancelled) == kState_WorkingOnIO;
    mpTargetIOBuffer->uiDataSize = 0;
    if (bOnDisc)
        mpFile->CancelCurrentOperation();
    // Read needs this lock to reach the signal, so the wait below must come after the release.
    lock.Release();

    // Copies stop by themselves, but the worker may have been about to start a read in place.
    if (bOnDisc && mbFillsCallerMemory)
        mpTargetIOBuffer->waitOperation.Wait();
    return true;
}
