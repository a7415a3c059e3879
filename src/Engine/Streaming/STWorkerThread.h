#pragma once

#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUSemaphore.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Streaming/STTypes.h"

class STFile;
class STIOTask;

/// Runs the steps of IO tasks: the highest priority first and, within one priority, first come
/// first served, unless a later task spares the drive a seek. Any thread may push tasks.
class STWorkerThread final : public BUThread {
public:
    u32 MainThreadEntryFn() override;

    void PushTask(STIOTask* pTask);
    [[nodiscard]] bool IsIdle() const { return mpFirstPriorityTask == nullptr; }

    /// Ends the thread, and with it whatever is queued.
    void Shutdown();

    /// Closes the files that wait for it and cancels every other task.
    void DiscardTasks();

private:
    void WaitForNewTask();
    void ProcessOptimalTask();
    STIOTask* PopOptimalTask();
    STIOTask* PopFirstTask();
    [[nodiscard]] bool ContinuesLastTask(const STIOTask& task) const;
    void RunTask(STIOTask* pTask);

    BUSemaphore mTasker; ///< Signalled once for each push, and at shutdown.
    BUCriticalSection mTaskCritical;
    STIOTask* mpFirstPriorityTask = nullptr;
    const STFile* mpLastFile = nullptr; ///< Only ever compared: the file may be gone.
    u64 muiLastFileReadPosition = 0;
};
