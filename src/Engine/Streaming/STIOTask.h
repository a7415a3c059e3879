#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Streaming/STIOStream.h"

/// One piece of work for the stream manager's workers, done in steps: opening a file, reading a
/// buffer-full, inflating a sector, writing a buffer, closing a file.
///
/// The creator resets the event of the target buffer, which is signalled exactly once, when the
/// task has finished, however it ended. A read of a compressed file hands each sector to a task of
/// its own on the other worker, and has not finished before the last of those has.
class STIOTask {
public:
    BU_POOLED(STIOTask, 16, 32, 16, kMemoryHeap_Main);

    /// The three cache types are never made on this console.
    enum Types_e : u32 {
        kType_Opening,
        kType_Reading,
        kType_Writing,
        kType_Decompressing,
        kType_Caching,
        kType_WritingCache,
        kType_FlushCache,
        kType_Closing,
        kType_Count,
    };

    enum States_e : u32 {
        kState_Waiting,
        kState_WorkingOnIO,
        kState_CopyingBuffer,
        kState_Completed,
        kState_Cancelled,
        kState_Count,
    };

    /// `uiArguments` is an uncompressed position, or the Acc bits of an open. The task starts with
    /// one reference, and holds a count of the file and of the buffer.
    STIOTask(STFile* pFile, STIOStream::Priorities_e priority, Types_e type, STIOBuffer* pTarget,
             u64 uiArguments);

    void AddRef();
    void Release();

    /// Adds caller memory for the bytes that come next. An open stores the file's size there.
    void SetFinalTargetBuffer(u8* pMemory, u32 uiSize);

    /// True if the task is still held back, and a read at this position could join it.
    [[nodiscard]] bool CanChain(u64 uiPos) const;

    /// Runs the next step, on a worker. A task that wants another is left in kState_Waiting.
    [[nodiscard]] STIOErrors_e ExecuteTask();

    /// Called once, after the last step or in place of it.
    void Finish(STIOErrors_e error);

    /// Makes the task give up and empties its target; it still has to reach a worker to finish.
    /// Caller memory is left alone from the return on. False if the task had finished.
    bool Cancel();

    [[nodiscard]] STFile* GetFile() const { return mpFile; }
    [[nodiscard]] u32 GetWorker() const;
    [[nodiscard]] u64 GetPosition() const;
    [[nodiscard]] bool IsFinished() const { return miOpenParts == 0; }
    [[nodiscard]] bool HasFailed() const { return IsFinished() && muiError != STIOError_Success; }

    const STIOStream::Priorities_e muiPriority;
    const Types_e muiType;
    STIOBuffer* const mpTargetIOBuffer;
    States_e muiState = kState_Waiting;
    STIOErrors_e muiError = STIOError_Success; ///< The first that any of its parts met.
    bool mbQueued = false;                     ///< At least once.
    bool mbFillsCallerMemory = false;
    STIOTask* mpNext = nullptr; ///< In a worker's queue.

private:
    static constexpr u32 kMaxDestinations = 5;

    /// The caller memory that is still to be filled, in order.
    struct Destinations {
        std::span<u8> parts[kMaxDestinations];
        u32 uiCount = 0;
    };

    ~STIOTask();

    STIOErrors_e Open();
    STIOErrors_e Read();
    STIOErrors_e Decompress();
    STIOErrors_e Write();
    STIOErrors_e Close();

    [[nodiscard]] bool IsAbandoned() const;
    [[nodiscard]] bool EnterState(States_e state);
    STIOErrors_e OpenFile();
    void PlaceTarget();
    [[nodiscard]] bool CanReadInPlace() const;
    void SubmitDecompressionTask();
    void UpdateFinalTargetBuffer(bool bCopy);
    void FinishPart(STIOErrors_e error);

    int miRefCount = 1;
    int miOpenParts = 1;             ///< The task itself, and each of its sectors not yet inflated.
    BUCriticalSection mTaskCritical; ///< Keeps a cancellation out of the middle of a change.
    STFile* mpFile;
    STIOTask* mpReadTask = nullptr;         ///< The read that a decompressing task is part of.
    STIOBuffer* mpSourceIOBuffer = nullptr; ///< The file's buffer with a compressed sector.
    Destinations mDestinations;
    u64 muiTaskArguments; ///< kSTUnknown while a read waits for its file's header.
};
