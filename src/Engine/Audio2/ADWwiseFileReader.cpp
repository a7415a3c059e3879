/*
 * Serves the sound kit's file requests from banks, streamed sounds and indirect feeders. Opening a
 * file builds a handle; a read on it becomes a task in a priority list, which the streaming thread
 * or the resource loading thread picks up and runs. Data passes through a staging buffer, or comes
 * straight from a feeder's callback, and UpdatePendingFileTasks later reports the result and frees
 * the task. A task moves from None to Reading, then to Done, Error or Cancel, or back to None for
 * another try. mTasksListCritical guards the lists and task counts; where a task's own lock is
 * needed too, it is taken second.
 */
#include "Engine/Audio2/ADWwiseFileReader.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZDiscardablePriority.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSThread.h"

#include <cstring>
#include <string_view>

namespace {

constexpr u32 kUrgent = kResDiscardablePriority_Urgent;
constexpr u32 kMedium = kResDiscardablePriority_Medium;
// Used both for a bank that has no package reference and as the shared ordering key of streamed
// reads. As the largest u32 it also fails the range test against kMaxPackages, so such a bank
// cannot be opened.
constexpr u32 kNoPackageKey = 0xFFFFFFFF;
constexpr int kStreamingPriority = 15;
constexpr u32 kStreamingStackSize = 8192;
// Pause between passes when tasks are queued but the last pass finished none of them.
constexpr s64 kBusySleepMs = 5;
constexpr s64 kPollSleepMs = 10;
constexpr float kIdleGrace = 0.2f; ///< Seconds the thread keeps polling after the disc is idle.
constexpr u32 kNoExtraHeader = 0xFFFFFFFF;
constexpr u32 kAnyPackage = 0xFFFF;

ADWwiseFileHandle* HandleOf(const AkFileDesc& desc)
{
    return static_cast<ADWwiseFileHandle*>(desc.hFile);
}

/// Keeps the audio manager's frame and any rebuild of the device out while a file is opened or a
/// read queued; the audio manager's lock always comes before the reader's own.
class StreamingDeviceLock {
public:
    StreamingDeviceLock()
    {
        if (gpAudio2MgrPtr)
            gpAudio2MgrPtr->EnterStreamingDeviceCritical();
    }
    ~StreamingDeviceLock()
    {
        if (gpAudio2MgrPtr)
            gpAudio2MgrPtr->LeaveStreamingDeviceCritical();
    }
    StreamingDeviceLock(const StreamingDeviceLock&) = delete;
    StreamingDeviceLock& operator=(const StreamingDeviceLock&) = delete;
};

// An indirect handle carries both flags, so this tells bank files from the rest; code that must
// tell indirect from streamed tests the Indirect flag first.
bool IsStreamed(const ADWwiseFileHandle& handle)
{
    return handle.uiFlags & (kFileHandleFlag_Streamed | kFileHandleFlag_Indirect);
}

/// Reads of one package run in the order of their places in its file; streamed reads all share
/// one key.
u32 OrderKey(const ADWwiseFileHandle& handle)
{
    return IsStreamed(handle) ? kNoPackageKey
                              : static_cast<const ADWwiseInMemoryFileHandle&>(handle).uiPakId;
}

// Takes the package from the first entry of the bank's reference list.
u32 BankPackageId(const RZAudioBankBase& bank)
{
    return bank.mpRefList ? bank.mpRefList->uiPakID : kNoPackageKey;
}

} // namespace

// A pass can block on the streaming event, so raising mbStop alone does not end the loop: Term
// signals the event as well.
u32 ADWwiseFileReaderStreamingThread::MainThreadEntryFn()
{
    while (!mbStop)
        mReader.ProcessStreaming();
    return 0;
}

ADWwiseFileReader::ADWwiseFileReader()
{
    // One staging buffer per task type, each as large as the largest read that Read accepts.
    // Streamed and bank reads run on different threads, so neither overwrites the other's staged
    // bytes.
    for (BUHeapArray<u8>& buffer : mpLastBufferCache)
        buffer.AllocateUninitialised(kGranularity, kMemoryHeap_Custom);
}

ADWwiseFileReader::~ADWwiseFileReader()
{
    // Term empties the task lists first, so no task still points at the handles destroyed below,
    // which are those the kit left open.
    if (mbInited)
        Term();
    for (ADWwiseFileHandle* pHandle : mFileHandleOpenedHash) {
        mFileHandleOpenedHash.Remove(pHandle);
        DestroyHandle(pHandle);
    }
}

AKRESULT ADWwiseFileReader::Init(const AkDeviceSettings& settings, bool /*bUnused*/)
{
    // Set before the steps that can fail, so that the destructor still runs Term after a partial
    // Init and stops a thread that was already started.
    mbInited = true;
    RegisterLoadingManagerNonBlocking();
    if (!mStreamingThread.StartThread(kStreamingPriority, kStreamingStackSize,
                                      "FileReaderStreaming")) {
        BUFail("its file reading thread could not be started");
        return AK_Fail;
    }
    if (settings.uSchedulerTypeFlags != AK_SCHEDULER_DEFERRED_LINED_UP)
        return AK_Fail;
    AK::StreamMgr::SetFileLocationResolver(this);
    mDeviceID = AK::StreamMgr::CreateDevice(settings, this);
    return mDeviceID == AK_INVALID_DEVICE_ID ? AK_Fail : AK_Success;
}

AKRESULT ADWwiseFileReader::Term()
{
    UnregisterLoadingManagerNonBlocking();
    // Must come before the thread is stopped: the wait ends only when each read in progress has
    // dropped its reference to its task, and the streaming thread has to run on to do that.
    CancelAllPendingIO(true);
    mStreamingThread.StopThread();
    // Wakes a thread that is blocked in ProcessStreaming; without it JoinThread could wait for
    // ever.
    mStreamingEvent.Signal();
    mStreamingThread.JoinThread();
    AK::StreamMgr::SetFileLocationResolver(nullptr);
    mbInited = false;
    // Init may have failed before the device was made. The exchange below clears the ID, so a
    // second Term does not destroy the device twice.
    if (mDeviceID == AK_INVALID_DEVICE_ID)
        return AK_Success;
    return AK::StreamMgr::DestroyDevice(std::exchange(mDeviceID, AK_INVALID_DEVICE_ID));
}

// Opening by name is refused at once; files are found by ID in the other overload.
AKRESULT ADWwiseFileReader::Open(const char* /*pszFileName*/, AkOpenMode, AkFileSystemFlags*,
                                 bool& bSyncOpen, AkFileDesc&)
{
    bSyncOpen = true;
    return AK_Fail;
}

AKRESULT ADWwiseFileReader::Open(AkFileID fileID, AkOpenMode, AkFileSystemFlags* pFlags,
                                 bool& bSyncOpen, AkFileDesc& outDesc)
{
    const StreamingDeviceLock deviceLock;
    bSyncOpen = true;
    // Cleared first, so that a failed open leaves hFile null, which Read and Close answer with
    // AK_Fail and Cancel ignores.
    outDesc = {};
    outDesc.deviceID = mDeviceID;
    // A request without flags is taken as one for a bank.
    const AkUInt32 uCodec = pFlags ? pFlags->uCodecID : AKCODECID_BANK;
    if (uCodec == AKCODECID_BANK)
        return OpenFileInBank(fileID, outDesc);
    if (uCodec > AKCODECID_TAG0002)
        return AK_Fail;
    return OpenStreamingFile(fileID, outDesc);
}

// Finds the bank's data inside its package file. The handle takes two holds, a stream usage count
// on the package and a reference on the bank, and DestroyHandle gives both back.
AKRESULT ADWwiseFileReader::OpenFileInBank(AkFileID fileID, AkFileDesc& outDesc)
{
    RZAudioBankBase* pBank = gpAudioBankMgrPtr->mHashBanks.Get(fileID);
    // An offset of zero means there is no data in the package to read, so the open fails.
    if (!pBank || pBank->muiDiscardableRealDataOffset == 0)
        return AK_Fail;
    const u32 uiPakId = BankPackageId(*pBank);
    PKPackage* pPackage = nullptr;
    {
        // The killed test, the lookup and the usage count share one hold of the lock, so the
        // package cannot be killed under that lock between the test and the count.
        const BUScopedLock lock(gpPackageMgrPtr->mDeletionCS);
        if (uiPakId >= kMaxPackages || gpPackageMgrPtr->IsPackageKilled(uiPakId))
            return AK_Fail;
        pPackage = gpPackageMgrPtr->GetPackage(uiPakId);
        if (!pPackage)
            return AK_Fail;
        pPackage->IncLockStreamUsageCount();
    }
    pBank->Get();

    auto* pHandle = new ADWwiseInMemoryFileHandle;
    pHandle->pBank = pBank;
    pHandle->pPackage = pPackage;
    pHandle->uiPakId = uiPakId;
    pHandle->uiDataSize = pBank->GetRezDataSize();
    pHandle->muiFileOffset = pBank->muiDiscardableRealDataOffset;
    outDesc.iFileSize = static_cast<AkInt64>(pHandle->GetSize());
    outDesc.hFile = pHandle;
    const BUScopedLock lock(mFileHandleOpenedHashCritical);
    mFileHandleOpenedHash.Insert(pHandle);
    return AK_Success;
}

// Tries the indirect streams first, then the catalogue of streamed sounds, so an ID known to both
// opens as indirect. Either way the handle keeps its own copy of the description.
AKRESULT ADWwiseFileReader::OpenStreamingFile(AkFileID fileID, AkFileDesc& outDesc)
{
    ADWwiseFileHandle* pHandle = nullptr;
    if (const ADIndirectStreamInfos* pIndirect = gpAudioBankMgrPtr->GetIndirectStream(fileID)) {
        auto* pIndirectHandle = new ADWwiseIndirectStreamFileHandle;
        pIndirectHandle->uiFlags = kFileHandleFlag_Indirect;
        pIndirectHandle->indStreamInfos = pIndirect->indStreamInfos;
        pHandle = pIndirectHandle;
    } else {
        // Held until the entry has been copied, since pFile points into the catalogue.
        const BUScopedLock lock(gpAudioBankMgrPtr->GetCatalogueLock());
        const ADStreamFileOffset* pFile = gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(fileID);
        if (!pFile)
            return AK_Fail;
        auto* pStreamingHandle = new ADWwiseStreamingFileHandle;
        pStreamingHandle->streamingFileInfos = *pFile;
        // The copy must not keep the catalogue's link to its next entry.
        pStreamingHandle->streamingFileInfos.SetNext(nullptr);
        pHandle = pStreamingHandle;
    }
    // Set on indirect handles too, so that their reads also go to the streaming thread. This is
    // why ProcessTask and DestroyHandle have to look at the Indirect flag separately.
    pHandle->uiFlags |= kFileHandleFlag_Streamed;
    outDesc.iFileSize = static_cast<AkInt64>(pHandle->GetSize());
    outDesc.hFile = pHandle;
    const BUScopedLock lock(mFileHandleOpenedHashCritical);
    mFileHandleOpenedHash.Insert(pHandle);
    return AK_Success;
}

// Only queues the read; the result reaches the kit through the transfer's callback. A refused read
// returns here with no task made, so no callback follows it.
AKRESULT ADWwiseFileReader::Read(AkFileDesc& desc, const AkIoHeuristics& /*heuristics*/,
                                 AkAsyncIOTransferInfo& transferInfo)
{
    const StreamingDeviceLock deviceLock;
    ADWwiseFileHandle* pHandle = HandleOf(desc);
    if (!pHandle)
        return AK_Fail;
    if (pHandle->Has(kFileHandleFlag_Closed))
        return AK_Cancelled;

    // Cut at the file's end, and refuse what the staging buffer cannot take.
    AkAsyncIOTransferInfo transfer = transferInfo;
    const u64 uiSize = pHandle->GetSize();
    // A position at or past the end leaves 0 bytes rather than wrapping round. In a file of 100000
    // bytes, a read of 49152 at 98304 is cut to 1696.
    const u64 uiLeft = transfer.uFilePosition < uiSize ? uiSize - transfer.uFilePosition : 0;
    if (transfer.uRequestedSize > uiLeft)
        transfer.uRequestedSize = static_cast<AkUInt32>(uiLeft);
    // Tested after the cut, so a request that is too large still passes if the file's end brings
    // it within both limits.
    if (transfer.uRequestedSize > kGranularity || transfer.uRequestedSize > transfer.uBufferSize)
        return AK_Fail;
    // Tells the caller the shortened size as well, not just the queued copy.
    transferInfo.uRequestedSize = transfer.uRequestedSize;

    auto* pTask = new ADWwiseFileTask;
    pTask->pFileHandle = pHandle;
    pTask->muiFileStartPos = pHandle->GetStartPos();
    pTask->asyncWwiseTransferInfos = transfer;
    // Streamed sounds starve audibly; banks only delay a load.
    PushPendingFileTask(pTask, IsStreamed(*pHandle) ? kUrgent : kMedium);
    // Signalled after the task is in the list. ProcessStreaming resets the event before it scans,
    // so a signal lost to that reset belongs to a task the scan will find. Bank reads need no
    // signal, as ProcessPriority runs them.
    if (IsStreamed(*pHandle))
        mStreamingEvent.Signal();
    return AK_Success;
}

// Counts the task on its handle, which keeps the handle alive until ReleaseTask takes the count
// back, then links it in at its sorted place.
void ADWwiseFileReader::PushPendingFileTask(ADWwiseFileTask* pTask, u32 uiPriority)
{
    const BUScopedLock lock(mTasksListCritical);
    ++siTasksCount;
    ++pTask->pFileHandle->uiNbTasks;
    // Reads of one package run in increasing order of their place in its file.
    const u32 uiKey = OrderKey(*pTask->pFileHandle);
    const u64 uiPos = pTask->muiFileStartPos + pTask->asyncWwiseTransferInfos.uFilePosition;
    BUDoubleList<ADWwiseFileTask>& list = mPendingTasksList[uiPriority];
    // Starts from the tail, so a read with no later one of its own key goes last. With reads of
    // one package queued at 100 and 300, a new one at 200 stops at 300 and is linked after 100.
    ADWwiseFileTask* pAfter = list.GetTail();
    for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
        if (OrderKey(*p->pFileHandle) == uiKey &&
            p->muiFileStartPos + p->asyncWwiseTransferInfos.uFilePosition >= uiPos) {
            pAfter = p->GetPrev();
            break;
        }
    }
    // Null when the list is empty or when the read belongs before the head.
    if (pAfter)
        list.InsertAfter(pAfter, pTask);
    else
        list.PushFront(pTask);
}

// Marks tasks without unlinking them. Each stays queued until UpdatePendingFileTasks reports it as
// AK_Cancelled, so the kit still gets its callback.
void ADWwiseFileReader::Cancel(AkFileDesc& desc, AkAsyncIOTransferInfo& transferInfo,
                               bool& bCancelAllTransfersForThisFile)
{
    ADWwiseFileHandle* pHandle = HandleOf(desc);
    if (!pHandle || pHandle->Has(kFileHandleFlag_Closed))
        return;
    const BUScopedLock lock(mTasksListCritical);
    for (BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList) {
        for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
            if (p->pFileHandle != pHandle ||
                (!bCancelAllTransfersForThisFile &&
                 p->asyncWwiseTransferInfos.uFilePosition != transferInfo.uFilePosition))
                continue;
            // Waits for a copy into the kit's buffer that is under way. Once the state is no
            // longer Reading, FinishTask and ProcessIndirectTask leave that buffer alone.
            const BUScopedLock taskLock(p->taskCritical);
            p->mState = kFileTaskState_Cancel;
            if (!bCancelAllTransfersForThisFile)
                break;
        }
    }
}

AKRESULT ADWwiseFileReader::Close(AkFileDesc& desc)
{
    ADWwiseFileHandle* pHandle = HandleOf(desc);
    if (!pHandle)
        return AK_Fail;
    {
        const BUScopedLock lock(mFileHandleOpenedHashCritical);
        mFileHandleOpenedHash.Remove(pHandle);
    }
    bool bUnused = false;
    {
        const BUScopedLock lock(mTasksListCritical);
        // ClosedByKit gives the handle up for destruction, while Closed alone only refuses further
        // reads.
        pHandle->uiFlags |= kFileHandleFlag_Closed | kFileHandleFlag_ClosedByKit;
        for (BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList) {
            for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
                if (p->pFileHandle == pHandle) {
                    const BUScopedLock taskLock(p->taskCritical);
                    p->mState = kFileTaskState_Cancel;
                }
            }
        }
        // Queued reads still point at the handle: the last of them to complete frees it.
        bUnused = pHandle->uiNbTasks == 0;
    }
    // Decided under the lock but done outside it. With no tasks left, ReleaseTask cannot reach
    // this handle, so it is destroyed once; otherwise the last ReleaseTask does it.
    if (bUnused)
        DestroyHandle(pHandle);
    desc.hFile = nullptr;
    return AK_Success;
}

// Gives back what the open, or the first read, took for this kind of handle. An indirect handle
// holds nothing beyond itself.
void ADWwiseFileReader::DestroyHandle(ADWwiseFileHandle* pHandle)
{
    if (!IsStreamed(*pHandle)) {
        auto* pBankFile = static_cast<ADWwiseInMemoryFileHandle*>(pHandle);
        pBankFile->pPackage->DecLockStreamUsageCount();
        pBankFile->pBank->Release();
    } else if (!pHandle->Has(kFileHandleFlag_Indirect)) {
        const auto* pStreaming = static_cast<ADWwiseStreamingFileHandle*>(pHandle);
        // The CRC is set only after the header was loaded, so a sound whose header was absent or
        // failed to load unloads nothing.
        if (pStreaming->uiLoadedExtraHeaderCRC != kNoExtraHeader)
            gpAudioBankMgrPtr->UnloadExtraHeaderInfos(pStreaming->uiLoadedExtraHeaderCRC);
    }
    delete pHandle;
}

u32 ADWwiseFileReader::ProcessPriority(RZResDiscardablePriority_e ePriority,
                                       bool bCriticalProcessOnly)
{
    // Bank reads are left out of a critical-only pass and stay queued for a later one.
    return bCriticalProcessOnly ? 0 : ProcessPendingTasks(ePriority, false);
}

// Walks one list and drops its lock during each read, so the kit can queue and cancel meanwhile.
// The count returned covers tasks that need no further try, failed and cancelled ones included.
u32 ADWwiseFileReader::ProcessPendingTasks(u32 uiPriority, bool bStreamed)
{
    u32 uiDone = 0;
    const BUScopedLock lock(mTasksListCritical);
    for (ADWwiseFileTask* p = mPendingTasksList[uiPriority].GetHead(); p; p = p->GetNext()) {
        if (p->mState != kFileTaskState_None || IsStreamed(*p->pFileHandle) != bStreamed)
            continue;
        p->mState = kFileTaskState_Reading;
        // The reference stops UpdatePendingFileTasks from removing the task while the lock is
        // dropped, which also keeps GetNext valid when the loop goes on.
        ++p->miRefCount;
        mTasksListCritical.Leave();
        const bool bFinished = ProcessTask(*p, uiPriority,
                                           bStreamed ? kADWwiseFileReaderTaskType_FromStreaming
                                                     : kADWwiseFileReaderTaskType_NotStreamed);
        mTasksListCritical.Enter();
        {
            const BUScopedLock taskLock(p->taskCritical);
            // Only a task still in Reading changes state here, so a Cancel or Error set during the
            // read is kept.
            if (!bFinished && p->mState == kFileTaskState_Reading)
                p->mState = kFileTaskState_None; // Tried again at a later pass.
            else if (p->mState == kFileTaskState_Reading)
                p->mState = kFileTaskState_Done;
        }
        uiDone += bFinished ? 1 : 0;
        BUAssert(p->miRefCount > 0);
        --p->miRefCount;
    }
    return uiDone;
}

bool ADWwiseFileReader::ProcessIndirectTask(ADWwiseFileTask& task)
{
    const auto& handle = static_cast<const ADWwiseIndirectStreamFileHandle&>(*task.pFileHandle);
    const ADIndirectStream& stream = handle.indStreamInfos;
    AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    // Held through the feeder's callbacks, so a cancel cannot return while the feeder is still
    // writing to the kit's buffer.
    const BUScopedLock lock(task.taskCritical);
    if (task.mState != kFileTaskState_Reading)
        return true;
    // Data not ready is no error: the task goes back to None and a later pass asks again.
    if (!stream.indirectStreamIsDataReadyFunc(stream.pUserData, stream.pUserArg, stream.uiStreamCRC,
                                              transfer.uFilePosition, transfer.uRequestedSize))
        return false;
    stream.getIndirectStreamAudioDataFunc(stream.pUserData, stream.pUserArg,
                                          static_cast<u8*>(transfer.pBuffer), stream.uiStreamCRC,
                                          transfer.uFilePosition, transfer.uRequestedSize);
    task.muiLastReadDoneSize = transfer.uRequestedSize;
    return true;
}

// Loads the sound's extra header once per handle. It moves the stream, which does no harm because
// ReadStaged sets the position itself. After a failure the CRC stays unset, so another read at
// position 0 tries again.
bool ADWwiseFileReader::ProcessStreamingFileFirstRead(ADWwiseStreamingFileHandle& handle,
                                                      STIOStream& stream)
{
    const ADStreamFileOffset& file = handle.streamingFileInfos;
    if (file.uiExtraHeaderSize == 0 || handle.uiLoadedExtraHeaderCRC != kNoExtraHeader)
        return true;
    stream.SetPos(file.uiFileOffset, BUStream::kFromStart);
    LDChunk data;
    LDChunk extra;
    if (!data.Read(stream) || !data.ReadSub(extra, stream))
        return BUFail("streamed sound %08x has no chunks", file.uiCRC);
    // A sound whose first sub-chunk is of another type simply has no extra header.
    if (extra.mChunk.uiType != kCMChunkType_WwiseStreamsExtraHeader)
        return true;

    CMExtraHeader header{};
    if (!ReadExtraHeader(extra, stream, header))
        return BUFail("the extra header of streamed sound %08x is cut short", file.uiCRC);
    // Each open file keeps a record of its own, even when another open of the same sound or a
    // bank filed one already: its close must not take subtitles from a sound still playing.
    if (!gpAudioBankMgrPtr->LoadExtraHeaderInfos(header, stream, kAnyPackage))
        return false;
    handle.uiLoadedExtraHeaderCRC = header.uiFileCRC;
    return true;
}

bool ADWwiseFileReader::ProcessTask(ADWwiseFileTask& task, u32 uiPriority,
                                    ADWwiseFileReaderTaskType_e eType)
{
    if (!task.pFileHandle || task.mState != kFileTaskState_Reading)
        return true;
    // Tested before Streamed because indirect handles carry both flags; in the other order they
    // would be cast to the wrong handle type.
    if (task.pFileHandle->Has(kFileHandleFlag_Indirect))
        return ProcessIndirectTask(task);
    if (task.pFileHandle->Has(kFileHandleFlag_Streamed))
        return ProcessStreamedTask(task, eType);
    return ProcessBankTask(task, uiPriority, eType);
}

bool ADWwiseFileReader::ProcessStreamedTask(ADWwiseFileTask& task,
                                            ADWwiseFileReaderTaskType_e eType)
{
    auto& handle = static_cast<ADWwiseStreamingFileHandle&>(*task.pFileHandle);
    const AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    // The language may change under a playing sound: its file is looked for at every read, and
    // kept open while it is read.
    const BUScopedLock catalogueLock(gpAudioBankMgrPtr->GetCatalogueLock());
    STIOStream* pStream = gpAudioBankMgrPtr->GetIOStream(handle.streamingFileInfos.uiCRC);
    task.pStream = pStream;
    bool bRead = pStream && pStream->IsOpen();
    // A header failure is only logged, and the audio is read all the same.
    if (bRead && transfer.uFilePosition == 0 && !ProcessStreamingFileFirstRead(handle, *pStream))
        HostWarn("streamed sound %08x plays without subtitles: %s", handle.streamingFileInfos.uiCRC,
                 BUTakeFailure());
    // Every read, the first too, is placed from where the wave data starts.
    const u64 uiPos = handle.streamingFileInfos.uiWaveBinaryAbsOffset + transfer.uFilePosition;
    bRead = bRead && ReadStaged(*pStream, uiPos, transfer.uRequestedSize, eType);
    return FinishTask(task, bRead, eType);
}

bool ADWwiseFileReader::ProcessBankTask(ADWwiseFileTask& task, u32 uiPriority,
                                        ADWwiseFileReaderTaskType_e eType)
{
    const auto& handle = static_cast<const ADWwiseInMemoryFileHandle&>(*task.pFileHandle);
    bool bTryLater = false;
    PKPackage* pPackage = AcquireTaskPackage(handle.uiPakId, uiPriority, bTryLater);
    // False sends the task back to None. A null package without bTryLater means it is gone, and
    // the read then ends as an error.
    if (bTryLater)
        return false;
    STIOStream* pStream = pPackage ? pPackage->mpLoadingStream : nullptr;
    task.pStream = pStream;
    const AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    const u64 uiPos = task.muiFileStartPos + transfer.uFilePosition;
    const bool bRead =
        pStream && pStream->IsOpen() && ReadStaged(*pStream, uiPos, transfer.uRequestedSize, eType);
    // Undoes the stream lock and usage count taken by AcquireTaskPackage. The handle's own count
    // on the package remains until the handle is destroyed.
    if (pPackage) {
        pPackage->UnlockStream();
        pPackage->DecLockStreamUsageCount();
    }
    return FinishTask(task, bRead, eType);
}

// On success returns the package with its stream locked and one more usage count, both of which
// the caller must give back. Null means either that the package is gone or, with bTryLater set,
// that it is still loading.
PKPackage* ADWwiseFileReader::AcquireTaskPackage(u32 uiPakId, u32 uiPriority, bool& bTryLater)
{
    bTryLater = false;
    BUScopedLock lock(gpPackageMgrPtr->mDeletionCS);
    if (uiPakId >= kMaxPackages || gpPackageMgrPtr->IsPackageKilled(uiPakId))
        return nullptr;
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPakId);
    if (!pPackage)
        return nullptr;
    // A package still loading has its stream to itself, until it lets others use it.
    if (pPackage->HasFlag(kPKFlag_Loading) && (pPackage != gpPackageMgrPtr->mpLoadingPackage ||
                                               !pPackage->HasFlag(kPKFlag_WaitingSecondStage))) {
        bTryLater = true;
        return nullptr;
    }
    // Counted before the deletion lock is dropped, so the package stays held while this thread
    // waits for its stream, and that wait does not block others needing the deletion lock.
    pPackage->IncLockStreamUsageCount();
    lock.Release();

    pPackage->LockStream();
    STIOStream& stream = *pPackage->mpLoadingStream;
    stream.SetPriority(ResDiscardablePriorityToStreamPriority(
        static_cast<RZResDiscardablePriority_e>(uiPriority)));
    if (!stream.IsOpen()) {
        const bool bCached = std::string_view(pPackage->GetName()).starts_with("L:") &&
                             (pPackage->muiLoadFlags & kPKLoadFlag_Cache);
        (void)stream.OpenStream(pPackage->GetName(), bCached ? BUStream::kRCache : BUStream::kR,
                                true);
    }
    pPackage->mfUnusedStreamTime = 0.0f;
    return pPackage;
}

// Fills the staging buffer of this task type, and relies on Read having limited uiSize to
// kGranularity. Only FinishTask copies the bytes on to the kit.
bool ADWwiseFileReader::ReadStaged(STIOStream& stream, u64 uiPos, u32 uiSize,
                                   ADWwiseFileReaderTaskType_e eType)
{
    // The same bytes again, as a kit asks when it re-reads a block, come from the staging buffer.
    if (mpLastBufferStream[eType] == &stream && muiLastBufferOffset[eType] == uiPos &&
        muiLastBufferSize[eType] >= uiSize)
        return true;
    // Forgotten before the buffer is overwritten, so that a failed or short read cannot be taken
    // for valid staged data later.
    mpLastBufferStream[eType] = nullptr;
    stream.SetPos(uiPos, BUStream::kFromStart);
    const bool bRead = stream.GetPos() == uiPos &&
                       stream.Read(mpLastBufferCache[eType].data(), uiSize) == uiSize &&
                       !stream.Fail();
    if (!bRead) {
        if (BUStream::FailCallback)
            BUStream::FailCallback();
        return false;
    }
    mpLastBufferStream[eType] = &stream;
    muiLastBufferOffset[eType] = uiPos;
    muiLastBufferSize[eType] = uiSize;
    return true;
}

bool ADWwiseFileReader::FinishTask(ADWwiseFileTask& task, bool bRead,
                                   ADWwiseFileReaderTaskType_e eType)
{
    AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    // The state test and the copy share one hold of the lock, so a cancel comes either before the
    // copy, which is then skipped, or after it has ended.
    const BUScopedLock lock(task.taskCritical);
    if (task.mState != kFileTaskState_Reading)
        return true; // Cancelled meanwhile: the data is dropped.
    if (!bRead) {
        task.mState = kFileTaskState_Error;
        return true;
    }
    std::memcpy(transfer.pBuffer, mpLastBufferCache[eType].data(), transfer.uRequestedSize);
    task.muiLastReadDoneSize = transfer.uRequestedSize;
    return true;
}

// Collects results under the list lock, then calls the kit back without it. With 20 reads
// finished, 16 are reported in this call and 4 stay queued for the next.
void ADWwiseFileReader::UpdatePendingFileTasks()
{
    struct Completion {
        AkAsyncIOTransferInfo transfer;
        AKRESULT eResult;
    };
    Completion completions[kMaxCompletionsPerFrame];
    u32 uiCount = 0;
    {
        const BUScopedLock lock(mTasksListCritical);
        for (u32 p = 0; p < kNbPriorities && uiCount < kMaxCompletionsPerFrame; ++p) {
            for (ADWwiseFileTask* pTask = mPendingTasksList[p].GetHead();
                 pTask && uiCount < kMaxCompletionsPerFrame;) {
                ADWwiseFileTask* pNext = pTask->GetNext();
                const bool bClosed = pTask->pFileHandle->Has(kFileHandleFlag_Closed);
                AKRESULT eResult = AK_Success;
                // A cancelled or failed task may still be in use by the thread that was reading
                // it, so it waits for a later call until its reference is dropped.
                bool bFinished = pTask->miRefCount == 0;
                if (pTask->mState == kFileTaskState_Cancel || bClosed)
                    eResult = AK_Cancelled; // Nothing was copied for a cancelled read.
                else if (pTask->mState == kFileTaskState_Done)
                    eResult = AK_Success;
                else if (pTask->mState == kFileTaskState_Error)
                    eResult = AK_Fail;
                else
                    bFinished = false;
                if (bFinished) {
                    // The transfer is copied because ReleaseTask deletes the task before the
                    // callback runs.
                    completions[uiCount++] = {pTask->asyncWwiseTransferInfos, eResult};
                    mPendingTasksList[p].Remove(pTask);
                    ReleaseTask(pTask);
                }
                pTask = pNext;
            }
        }
    }
    for (Completion& completion : std::span(completions, uiCount)) {
        if (completion.transfer.pCallback)
            completion.transfer.pCallback(&completion.transfer, completion.eResult);
    }
}

// Called with mTasksListCritical held, which guards both counts. The handle pointer is saved first
// since the task is deleted before its handle is looked at.
void ADWwiseFileReader::ReleaseTask(ADWwiseFileTask* pTask)
{
    ADWwiseFileHandle* pHandle = pTask->pFileHandle;
    delete pTask;
    BUAssert(siTasksCount > 0 && pHandle->uiNbTasks > 0);
    --siTasksCount;
    // Tests ClosedByKit, not Closed: a handle marked by CancelAllPendingIO or
    // CancelIndirectStreamCRC still belongs to the kit, which has yet to close it.
    if (--pHandle->uiNbTasks == 0 && pHandle->Has(kFileHandleFlag_ClosedByKit))
        DestroyHandle(pHandle);
}

u32 ADWwiseFileReader::RunStreamedTasks()
{
    u32 uiDone = 0;
    // Runs from the highest index down to 0; the decrement inside the test keeps the unsigned
    // counter from wrapping inside the body.
    for (u32 p = kNbPriorities; p-- > 0;)
        uiDone += ProcessPendingTasks(p, true);
    return uiDone;
}

void ADWwiseFileReader::ProcessStreaming()
{
    mStreamingEvent.Reset();
    const u32 uiDone = RunStreamedTasks();
    bool bPending = false;
    {
        const BUScopedLock lock(mTasksListCritical);
        // Counts whatever is queued, including bank reads and finished tasks not yet reported. The
        // thread therefore polls instead of waiting, which an indirect read needs, as nothing
        // signals when its data becomes ready.
        for (const BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList)
            bPending = bPending || !list.IsEmpty();
    }
    if (bPending) {
        mfLastIdleTime = mIdleClock.GetTime();
        if (uiDone == 0)
            OSSleepMilliseconds(kBusySleepMs);
    } else if (!CachingStep() && !mStreamingThread.mbStop) {
        // Term stops the thread before it signals, so no signal is lost to the reset above.
        mStreamingEvent.Wait();
    }
}

// Returns true to keep the thread polling and false to let it wait for the event. If the last
// activity was at 10.0 s, a check at 10.15 s sleeps and polls again, and one at 10.25 s lets the
// thread wait.
bool ADWwiseFileReader::CachingStep()
{
    // No streamed file is ever cached here; the thread only keeps polling while the disc works.
    const float fNow = mIdleClock.GetTime();
    if (!gpStreamMgrPtr->IsIdle()) {
        OSSleepMilliseconds(kPollSleepMs);
        mfLastIdleTime = fNow;
        return true;
    }
    if (fNow - mfLastIdleTime <= kIdleGrace) {
        OSSleepMilliseconds(kPollSleepMs);
        return true;
    }
    mfLastIdleTime = fNow;
    return false;
}

// Cancels the queued reads and closes their handles to new ones, without destroying the handles.
// With bWait it returns only once the lists are empty.
void ADWwiseFileReader::CancelAllPendingIO(bool bWait)
{
    {
        const BUScopedLock lock(mTasksListCritical);
        for (BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList) {
            for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
                const BUScopedLock taskLock(p->taskCritical);
                p->mState = kFileTaskState_Cancel;
                p->pFileHandle->uiFlags |= kFileHandleFlag_Closed;
            }
        }
    }
    mStreamingEvent.Reset();
    while (bWait) {
        // Completes the cancelled tasks itself, since the caller is blocked here; each pass sends
        // at most one frame's worth of callbacks.
        UpdatePendingFileTasks();
        bool bEmpty = true;
        {
            const BUScopedLock lock(mTasksListCritical);
            for (const BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList)
                bEmpty = bEmpty && list.IsEmpty();
        }
        if (bEmpty)
            break;
        OSSleepMilliseconds(kPollSleepMs);
    }
}

// Ends the reads of one indirect stream in two steps: open handles are closed so that new reads
// get AK_Cancelled, then queued tasks are cancelled. The second step also reaches handles the kit
// has closed, which are no longer in the hash but still have tasks.
void ADWwiseFileReader::CancelIndirectStreamCRC(u32 uiStreamCRC)
{
    const auto matches = [uiStreamCRC](const ADWwiseFileHandle& handle) {
        return handle.Has(kFileHandleFlag_Indirect) &&
               static_cast<const ADWwiseIndirectStreamFileHandle&>(handle)
                       .indStreamInfos.uiStreamCRC == uiStreamCRC;
    };
    {
        const BUScopedLock lock(mFileHandleOpenedHashCritical);
        for (ADWwiseFileHandle* pHandle : mFileHandleOpenedHash) {
            if (matches(*pHandle))
                pHandle->uiFlags |= kFileHandleFlag_Closed;
        }
    }
    const BUScopedLock lock(mTasksListCritical);
    for (BUDoubleList<ADWwiseFileTask>& list : mPendingTasksList) {
        for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
            if (matches(*p->pFileHandle)) {
                // Waits for a feeder callback that is running for this task before marking it.
                const BUScopedLock taskLock(p->taskCritical);
                p->mState = kFileTaskState_Cancel;
            }
        }
    }
}

// Includes finished and cancelled tasks not yet reported to the kit. The priority must be below
// kNbPriorities, as it indexes the array directly.
u32 ADWwiseFileReader::GetNbPendingTasks(u32 uiPriority) const
{
    const BUScopedLock lock(mTasksListCritical);
    return mPendingTasksList[uiPriority].GetCount();
}
