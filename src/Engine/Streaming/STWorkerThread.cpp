/*
 * Queues IO tasks in a linked list sorted by priority and runs them one at a time on a thread of
 * its own. PushTask inserts and signals; the thread wakes, picks a task from the top priority,
 * executes one step and reports the result to the stream manager. The file and position of the
 * last step are remembered, so that a task that carries on from there can be taken first. At
 * shutdown the rest of the queue is drained through DiscardTasks.
 */
#include "Engine/Streaming/STWorkerThread.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STIOTask.h"
#include "Engine/Streaming/STStreamMgr.h"

namespace {

constexpr s64 kPausedPollMs = 5;

/// Inflating for a stream of low priority gives way to the frame.
constexpr int kBackgroundDecompressionPriority = 17;

/// The thread that has read the streamed-sound catalogue has the processor until it ends.
bool AreWorkersPaused()
{
    constexpr u32 kPaused = kStreamMgrFlag_MainPackageLoaded | kStreamMgrFlag_StreamsFileParsed;
    // Flags of 0x5 pause the workers; 0x1 alone does not, and 0x15 lets them run again.
    return (gpStreamMgrPtr->muiStreamMgrLoadedFlags &
            (kPaused | kStreamMgrFlag_StreamsParsingEnded)) == kPaused;
}

bool MustYieldToPackages(const STIOTask& task)
{
    return task.muiPriority == STIOStream::kPriority_Caching && !gpEngineMgrPtr->mbQuit &&
           !gpPackageMgrPtr->IsIdle();
}

} // namespace

u32 STWorkerThread::MainThreadEntryFn()
{
    for (WaitForNewTask(); !mbStop; WaitForNewTask())
        ProcessOptimalTask();
    return 0;
}

void STWorkerThread::WaitForNewTask()
{
    // Tasks can be taken without a wait on the semaphore, so its count may exceed the queue. A
    // surplus signal just goes round this loop once more.
    while (IsIdle() && !mbStop)
        mTasker.Wait();
}

void STWorkerThread::PushTask(STIOTask* pTask)
{
    BUScopedLock lock(mTaskCritical);
    STIOTask** ppLink = &mpFirstPriorityTask;
    // Passing equal priorities keeps first come first served: a new 3 in the queue 5, 3, 3, 1
    // lands before the 1.
    while (*ppLink && (*ppLink)->muiPriority >= pTask->muiPriority)
        ppLink = &(*ppLink)->mpNext;
    pTask->mpNext = std::exchange(*ppLink, pTask);
    lock.Release();
    mTasker.Signal();
}

void STWorkerThread::ProcessOptimalTask()
{
    if (gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_ShuttingDown)
        return DiscardTasks();
    if (AreWorkersPaused())
        return OSSleepMilliseconds(kPausedPollMs);

    STIOTask* pTask = PopOptimalTask();
    if (!pTask)
        return;

    // A lower number is a more urgent thread, so one that already runs below the default is left
    // as it is.
    const bool bStepBack =
        pTask->muiType == STIOTask::kType_Decompressing &&
        pTask->muiPriority == STIOStream::kPriority_Low &&
        OSGetThreadPriority(mThread) <= STStreamMgr::kDecompressionWorkerPriority;
    if (bStepBack)
        SetPriority(kBackgroundDecompressionPriority);
    RunTask(pTask);
    // A movie that has started meanwhile has set a priority of its own.
    if (bStepBack && OSGetThreadPriority(mThread) == kBackgroundDecompressionPriority)
        SetPriority(STStreamMgr::kDecompressionWorkerPriority);
}

void STWorkerThread::RunTask(STIOTask* pTask)
{
    const STIOErrors_e result = pTask->ExecuteTask();
    mpLastFile = pTask->GetFile();
    muiLastFileReadPosition = mpLastFile ? mpLastFile->muiCurrentFilePos : 0;

    switch (result) {
    case STIOError_Success: return gpStreamMgrPtr->OnTaskCompleted(pTask);
    case STIOError_Cancelled: return gpStreamMgrPtr->OnTaskCancelled(pTask);
    default: return gpStreamMgrPtr->OnTaskFailed(pTask, result);
    }
}

STIOTask* STWorkerThread::PopOptimalTask()
{
    BUScopedLock lock(mTaskCritical);
    const STIOTask* pHead = mpFirstPriorityTask;
    if (pHead && MustYieldToPackages(*pHead)) {
        // PushTask needs this lock to add the task whose signal ends the wait. Checking the head
        // is enough, since anything more urgent would be there.
        lock.Release();
        mTasker.Wait();
        return nullptr;
    }

    for (STIOTask** ppLink = &mpFirstPriorityTask;
         *ppLink && (*ppLink)->muiPriority == pHead->muiPriority; ppLink = &(*ppLink)->mpNext) {
        if (ContinuesLastTask(**ppLink))
            return std::exchange(*ppLink, (*ppLink)->mpNext);
    }
    return PopFirstTask();
}

STIOTask* STWorkerThread::PopFirstTask()
{
    const BUScopedLock lock(mTaskCritical);
    // PopOptimalTask calls this with the lock held, so the critical section must allow the same
    // thread in twice.
    return IsIdle() ? nullptr : std::exchange(mpFirstPriorityTask, mpFirstPriorityTask->mpNext);
}

bool STWorkerThread::ContinuesLastTask(const STIOTask& task) const
{
    const STFile* pFile = task.GetFile();
    // The pointers are compared first, and only the task's own file is then dereferenced, because
    // mpLastFile may be gone.
    if (pFile != mpLastFile || !pFile->IsOpen())
        return false;

    const u64 uiPos = task.GetPosition();
    if (task.muiType == STIOTask::kType_Writing)
        return uiPos == muiLastFileReadPosition || task.mpTargetIOBuffer->uiDataSize == 0;
    if (task.muiType != STIOTask::kType_Reading || uiPos >= pFile->GetUncompressedSize())
        return false;

    const u64 uiDiscOffset = pFile->GetDiscOffset(uiPos);
    return uiDiscOffset == muiLastFileReadPosition || pFile->IsOffsetAvailable(uiDiscOffset);
}

void STWorkerThread::DiscardTasks()
{
    mpLastFile = nullptr;
    // The lock is free while a task is reported, so tasks pushed in response are queued and
    // drained here too.
    while (STIOTask* pTask = PopFirstTask()) {
        if (pTask->muiType == STIOTask::kType_Closing)
            RunTask(pTask);
        else
            gpStreamMgrPtr->OnTaskCancelled(pTask);
    }
}

void STWorkerThread::Shutdown()
{
    // The stop request precedes the signal, or a woken worker could find no task and wait again.
    // The queue is drained after the join, when the worker no longer touches it.
    StopThread();
    mTasker.Signal();
    JoinThread();
    DiscardTasks();
}
