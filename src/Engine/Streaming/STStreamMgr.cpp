/*
 * Routes tasks to the worker that serves them and takes each back after a step, to queue it again,
 * or to finish it and drop the worker's reference.
 */
#include "Engine/Streaming/STStreamMgr.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STIOTask.h"

bool STStreamMgr::Init()
{
    STIOTask::StaticInit();
    STFile::StaticInit();
    return STStreamMgrImp::Init();
}

bool STStreamMgr::IsIdle() const
{
    return mWorkerThread[kSTWorker_Disc].IsIdle() &&
           mWorkerThread[kSTWorker_Decompression].IsIdle();
}

void STStreamMgr::RequestFileOperation(STIOTask* pTask)
{
    // Set first, because once pushed the task may run and be released on the worker at any moment.
    pTask->mbQueued = true;
    mWorkerThread[pTask->GetWorker()].PushTask(pTask);
}

void STStreamMgr::OnTaskCompleted(STIOTask* pTask)
{
    // The same reference goes back to the queue.
    if (pTask->muiState == STIOTask::kState_Waiting)
        return RequestFileOperation(pTask);
    pTask->Finish(STIOError_Success);
    pTask->Release();
}

void STStreamMgr::OnTaskFailed(STIOTask* pTask, STIOErrors_e error)
{
    pTask->GetFile()->NoteFailure(error);
    pTask->Finish(error);
    pTask->Release();
}

void STStreamMgr::OnTaskCancelled(STIOTask* pTask)
{
    // The step may have met an error before it saw the cancellation; nobody is to hear of it.
    BUTakeFailure();
    pTask->Finish(STIOError_Cancelled);
    pTask->Release();
}
