#pragma once

#include "BaseUtils/BUTimer.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Engine/Audio2/ADWwiseFileHandle.h"
#include "Engine/Audio2/ADWwiseFileTask.h"
#include "Engine/Resources/RZLoadingManager.h"
#include "Platform/Sound/AKStreamMgr.h"

#include <cstdint>

class STIOStream;

enum ADWwiseFileReaderTaskType_e : u32 {
    kADWwiseFileReaderTaskType_FromStreaming = 0,
    kADWwiseFileReaderTaskType_NotStreamed = 1,
    kADWwiseFileReaderTaskType_Count = 2,
};

class ADWwiseFileReader;

/// Runs the streamed and indirect reads.
class ADWwiseFileReaderStreamingThread final : public BUThread {
public:
    explicit ADWwiseFileReaderStreamingThread(ADWwiseFileReader& reader) : mReader(reader) {}
    ~ADWwiseFileReaderStreamingThread() override { JoinThread(); }
    u32 MainThreadEntryFn() override;

private:
    ADWwiseFileReader& mReader;
};

/// The sound kit's access to files: it finds the engine's file for each kit file, queues each read
/// the kit asks for in one of seven priority lists, runs streamed reads on a thread of its own and
/// the others on the resource loading thread, and hands finished reads back to the kit once a
/// frame on the main thread, at most 16 of them.
///
/// Streamed sounds come from the streamed-sound file through the bank manager's catalogue;
/// indirect streams from their feeder's callbacks. Banks reach the kit from memory, so bank files
/// are not opened here. Owned by the audio manager.
///
/// Threads: the kit's calls (`Open`, `Read`, `Cancel`, `Close`) come from the kit's thread; reads
/// run on "FileReaderStreaming" and the resource loading thread; completions, `Init` and `Term`
/// on the main thread. Positions and sizes are in bytes.
class ADWwiseFileReader final : public AK::StreamMgr::IAkFileLocationResolver,
                                public AK::StreamMgr::IAkIOHookDeferred,
                                public RZLoadingManager {
public:
    static constexpr u32 kNbPriorities = 7;
    static constexpr u32 kGranularity = 49152; ///< The largest read.
    static constexpr u32 kBlockSize = 512;
    static constexpr u32 kMaxCompletionsPerFrame = 16;

    ADWwiseFileReader();
    ~ADWwiseFileReader() override;

    // The sound kit's side.

    AKRESULT Open(const char* pszFileName, AkOpenMode eOpenMode, AkFileSystemFlags* pFlags,
                  bool& bSyncOpen, AkFileDesc& outDesc) override;
    AKRESULT Open(AkFileID fileID, AkOpenMode eOpenMode, AkFileSystemFlags* pFlags, bool& bSyncOpen,
                  AkFileDesc& outDesc) override;
    AKRESULT Close(AkFileDesc& desc) override;
    AkUInt32 GetBlockSize(AkFileDesc&) override { return kBlockSize; }
    void GetDeviceDesc(AkDeviceDesc&) override {}
    AkUInt32 GetDeviceData() override { return static_cast<AkUInt32>(siTasksCount); }
    AKRESULT Read(AkFileDesc& desc, const AkIoHeuristics& heuristics,
                  AkAsyncIOTransferInfo& transferInfo) override;
    AKRESULT Write(AkFileDesc&, const AkIoHeuristics&, AkAsyncIOTransferInfo&) override
    {
        return AK_Fail;
    }
    void Cancel(AkFileDesc& desc, AkAsyncIOTransferInfo& transferInfo,
                bool& bCancelAllTransfersForThisFile) override;

    // The engine's side.

    /// Starts the streaming thread and makes the kit's device over the reader. Only the deferred
    /// lined-up scheduler is supported.
    AKRESULT Init(const AkDeviceSettings& settings, bool bUnused);
    /// Cancels all reads and waits for them, then stops the thread and ends the device.
    AKRESULT Term();

    /// Runs the reads of one priority that are not streamed, on the resource loading thread.
    u32 ProcessPriority(RZResDiscardablePriority_e ePriority, bool bCriticalProcessOnly) override;
    /// One pass of the streaming thread: runs what it can, else waits for work.
    void ProcessStreaming();
    /// Runs the streamed and indirect reads that are queued, most urgent first. Returns how many
    /// finished.
    u32 RunStreamedTasks();
    /// Main thread, once a frame: completes at most kMaxCompletionsPerFrame finished reads.
    void UpdatePendingFileTasks();

    void CancelAllPendingIO(bool bWait);
    void CancelIndirectStreamCRC(u32 uiStreamCRC);

    [[nodiscard]] u32 GetNbPendingTasks(u32 uiPriority) const;
    [[nodiscard]] AkDeviceID GetDeviceID() const { return mDeviceID; }

    static inline int siTasksCount = 0; ///< Live tasks.

private:
    friend class ADWwiseFileReaderStreamingThread;

    AKRESULT OpenStreamingFile(AkFileID fileID, AkFileDesc& outDesc);
    void PushPendingFileTask(ADWwiseFileTask* pTask, u32 uiPriority);
    u32 ProcessPendingTasks(u32 uiPriority, bool bStreamed);
    bool ProcessTask(ADWwiseFileTask& task, ADWwiseFileReaderTaskType_e eType);
    bool ProcessIndirectTask(ADWwiseFileTask& task);
    /// Where the sound's wave data starts, after filing its extra header on the first read.
    bool ProcessStreamingFileFirstRead(ADWwiseStreamingFileHandle& handle, STIOStream& stream);
    void ReleaseTask(ADWwiseFileTask* pTask);
    void DestroyHandle(ADWwiseFileHandle* pHandle);
    bool CachingStep();

    AkDeviceID mDeviceID = AK_INVALID_DEVICE_ID;
    BUDoubleList<ADWwiseFileTask> mPendingTasksList[kNbPriorities];
    mutable BUCriticalSection mTasksListCritical{"FileReaderTasks"};

    BUHeapArray<u8> mpLastBufferCache[kADWwiseFileReaderTaskType_Count];
    u64 muiLastBufferOffset[kADWwiseFileReaderTaskType_Count] = {~u64{0}, ~u64{0}};
    u32 muiLastBufferSize[kADWwiseFileReaderTaskType_Count] = {};
    STIOStream* mpLastBufferStream[kADWwiseFileReaderTaskType_Count] = {};

    ADWwiseFileReaderStreamingThread mStreamingThread{*this};
    BUWaitableEvent mStreamingEvent;
    bool mbInited = false;

    BUCriticalSection mFileHandleOpenedHashCritical{"FileReaderHandles"};
    BUHashBase<ADWwiseFileHandle, uintptr_t> mFileHandleOpenedHash{23};

    BUTimer mIdleClock{true};
    float mfLastIdleTime = 0.0f;
};
