#include "Engine/Audio2/ADWwiseFileReader.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSThread.h"

#include <cstring>

namespace {

constexpr u32 kUrgent = 6;
constexpr int kStreamingPriority = 15;
constexpr u32 kStreamingStackSize = 8192;
constexpr s64 kBusySleepMs = 5;
constexpr s64 kPollSleepMs = 10;
constexpr float kIdleGrace = 0.2f; ///< Seconds the thread keeps polling after the disc is idle.
constexpr u32 kExtraHeaderVersion2 = 2;
constexpr u32 kNoExtraHeader = 0xFFFFFFFF;
constexpr u32 kAnyPackage = 0xFFFF;

ADWwiseFileHandle* HandleOf(const AkFileDesc& desc)
{
    return static_cast<ADWwiseFileHandle*>(desc.hFile);
}

bool IsStreamed(const ADWwiseFileHandle& handle)
{
    return handle.uiFlags & (kFileHandleFlag_Streamed | kFileHandleFlag_Indirect);
}

} // namespace

u32 ADWwiseFileReaderStreamingThread::MainThreadEntryFn()
{
    while (!mbStop)
        mReader.ProcessStreaming();
    return 0;
}

ADWwiseFileReader::ADWwiseFileReader()
{
    for (BUHeapArray<u8>& buffer : mpLastBufferCache)
        buffer.AllocateUninitialised(kGranularity, kMemoryHeap_Custom);
}

ADWwiseFileReader::~ADWwiseFileReader()
{
    if (mbInited)
        Term();
    for (ADWwiseFileHandle* pHandle : mFileHandleOpenedHash) {
        mFileHandleOpenedHash.Remove(pHandle);
        DestroyHandle(pHandle);
    }
}

AKRESULT ADWwiseFileReader::Init(const AkDeviceSettings& settings, bool /*bUnused*/)
{
    mbInited = true;
    RegisterLoadingManagerNonBlocking();
    if (!mStreamingThread.StartThread(kStreamingPriority, kStreamingStackSize,
                                      "FileReaderStreaming"))
        return BUFail("the streamed sounds' reading thread could not be started"), AK_Fail;
    if (settings.uSchedulerTypeFlags != AK_SCHEDULER_DEFERRED_LINED_UP)
        return AK_Fail;
    AK::StreamMgr::SetFileLocationResolver(this);
    mDeviceID = AK::StreamMgr::CreateDevice(settings, this);
    return mDeviceID == AK_INVALID_DEVICE_ID ? AK_Fail : AK_Success;
}

AKRESULT ADWwiseFileReader::Term()
{
    UnregisterLoadingManagerNonBlocking();
    CancelAllPendingIO(true);
    mStreamingThread.StopThread();
    mStreamingEvent.Signal();
    mStreamingThread.JoinThread();
    AK::StreamMgr::SetFileLocationResolver(nullptr);
    mbInited = false;
    if (mDeviceID == AK_INVALID_DEVICE_ID)
        return AK_Success;
    return AK::StreamMgr::DestroyDevice(std::exchange(mDeviceID, AK_INVALID_DEVICE_ID));
}

AKRESULT ADWwiseFileReader::Open(const char* /*pszFileName*/, AkOpenMode, AkFileSystemFlags*,
                                 bool& bSyncOpen, AkFileDesc&)
{
    bSyncOpen = true;
    return AK_Fail;
}

AKRESULT ADWwiseFileReader::Open(AkFileID fileID, AkOpenMode, AkFileSystemFlags* pFlags,
                                 bool& bSyncOpen, AkFileDesc& outDesc)
{
    bSyncOpen = true;
    outDesc = {};
    outDesc.deviceID = mDeviceID;
    const AkUInt32 uCodec = pFlags ? pFlags->uCodecID : AKCODECID_BANK;
    // Banks reach the kit from memory, never through a file.
    if (uCodec == AKCODECID_BANK || uCodec > AKCODECID_TAG0002)
        return AK_Fail;
    return OpenStreamingFile(fileID, outDesc);
}

AKRESULT ADWwiseFileReader::OpenStreamingFile(AkFileID fileID, AkFileDesc& outDesc)
{
    ADWwiseFileHandle* pHandle = nullptr;
    if (const ADIndirectStreamInfos* pIndirect = gpAudioBankMgrPtr->GetIndirectStream(fileID)) {
        auto* pIndirectHandle = new ADWwiseIndirectStreamFileHandle;
        pIndirectHandle->uiFlags = kFileHandleFlag_Indirect;
        pIndirectHandle->indStreamInfos = pIndirect->indStreamInfos;
        pHandle = pIndirectHandle;
    } else {
        const BUScopedLock lock(gpAudioBankMgrPtr->GetCatalogueLock());
        const ADStreamFileOffset* pFile = gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(fileID);
        if (!pFile)
            return AK_Fail;
        auto* pStreamingHandle = new ADWwiseStreamingFileHandle;
        pStreamingHandle->streamingFileInfos = *pFile;
        pStreamingHandle->streamingFileInfos.SetNext(nullptr);
        pHandle = pStreamingHandle;
    }
    pHandle->uiFlags |= kFileHandleFlag_Streamed;
    outDesc.iFileSize = static_cast<AkInt64>(pHandle->GetSize());
    outDesc.hFile = pHandle;
    const BUScopedLock lock(mFileHandleOpenedHashCritical);
    mFileHandleOpenedHash.Insert(pHandle);
    return AK_Success;
}

AKRESULT ADWwiseFileReader::Read(AkFileDesc& desc, const AkIoHeuristics& /*heuristics*/,
                                 AkAsyncIOTransferInfo& transferInfo)
{
    ADWwiseFileHandle* pHandle = HandleOf(desc);
    if (!pHandle)
        return AK_Fail;
    if (pHandle->Has(kFileHandleFlag_Closed))
        return AK_Cancelled;

    // Cut at the file's end, and refuse what the staging buffer cannot take.
    AkAsyncIOTransferInfo transfer = transferInfo;
    const u64 uiSize = pHandle->GetSize();
    const u64 uiLeft = transfer.uFilePosition < uiSize ? uiSize - transfer.uFilePosition : 0;
    if (transfer.uRequestedSize > uiLeft)
        transfer.uRequestedSize = static_cast<AkUInt32>(uiLeft);
    if (transfer.uRequestedSize > kGranularity || transfer.uRequestedSize > transfer.uBufferSize)
        return AK_Fail;
    transferInfo.uRequestedSize = transfer.uRequestedSize;

    auto* pTask = new ADWwiseFileTask;
    pTask->pFileHandle = pHandle;
    pTask->muiFileStartPos = pHandle->GetStartPos();
    pTask->asyncWwiseTransferInfos = transfer;
    PushPendingFileTask(pTask, kUrgent);
    if (IsStreamed(*pHandle))
        mStreamingEvent.Signal();
    return AK_Success;
}

void ADWwiseFileReader::PushPendingFileTask(ADWwiseFileTask* pTask, u32 uiPriority)
{
    const BUScopedLock lock(mTasksListCritical);
    ++siTasksCount;
    ++pTask->pFileHandle->uiNbTasks;
    // Reads of one file set run in increasing order of their place in it.
    const u64 uiPos = pTask->muiFileStartPos + pTask->asyncWwiseTransferInfos.uFilePosition;
    BUDoubleList<ADWwiseFileTask>& list = mPendingTasksList[uiPriority];
    ADWwiseFileTask* pAfter = list.GetTail();
    for (ADWwiseFileTask* p = list.GetHead(); p; p = p->GetNext()) {
        if (IsStreamed(*p->pFileHandle) == IsStreamed(*pTask->pFileHandle) &&
            p->muiFileStartPos + p->asyncWwiseTransferInfos.uFilePosition >= uiPos) {
            pAfter = p->GetPrev();
            break;
        }
    }
    if (pAfter)
        list.InsertAfter(pAfter, pTask);
    else
        list.PushFront(pTask);
}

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
    if (bUnused)
        DestroyHandle(pHandle);
    desc.hFile = nullptr;
    return AK_Success;
}

void ADWwiseFileReader::DestroyHandle(ADWwiseFileHandle* pHandle)
{
    if (!pHandle->Has(kFileHandleFlag_Indirect)) {
        const auto* pStreaming = static_cast<ADWwiseStreamingFileHandle*>(pHandle);
        if (pStreaming->uiLoadedExtraHeaderCRC != kNoExtraHeader)
            gpAudioBankMgrPtr->UnloadExtraHeaderInfos(pStreaming->uiLoadedExtraHeaderCRC);
    }
    delete pHandle;
}

u32 ADWwiseFileReader::ProcessPriority(RZResDiscardablePriority_e ePriority,
                                       bool bCriticalProcessOnly)
{
    return bCriticalProcessOnly ? 0 : ProcessPendingTasks(ePriority, false);
}

u32 ADWwiseFileReader::ProcessPendingTasks(u32 uiPriority, bool bStreamed)
{
    u32 uiDone = 0;
    const BUScopedLock lock(mTasksListCritical);
    for (ADWwiseFileTask* p = mPendingTasksList[uiPriority].GetHead(); p; p = p->GetNext()) {
        if (p->mState != kFileTaskState_None || IsStreamed(*p->pFileHandle) != bStreamed)
            continue;
        p->mState = kFileTaskState_Reading;
        ++p->miRefCount;
        mTasksListCritical.Leave();
        const bool bFinished = ProcessTask(*p, bStreamed ? kADWwiseFileReaderTaskType_FromStreaming
                                                         : kADWwiseFileReaderTaskType_NotStreamed);
        mTasksListCritical.Enter();
        {
            const BUScopedLock taskLock(p->taskCritical);
            if (!bFinished && p->mState == kFileTaskState_Reading)
                p->mState = kFileTaskState_None; // Tried again at a later pass.
            else if (p->mState == kFileTaskState_Reading)
                p->mState = kFileTaskState_Done;
        }
        uiDone += bFinished ? 1 : 0;
        --p->miRefCount;
    }
    return uiDone;
}

bool ADWwiseFileReader::ProcessIndirectTask(ADWwiseFileTask& task)
{
    const auto& handle = static_cast<const ADWwiseIndirectStreamFileHandle&>(*task.pFileHandle);
    const ADIndirectStream& stream = handle.indStreamInfos;
    AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    const BUScopedLock lock(task.taskCritical);
    if (task.mState != kFileTaskState_Reading)
        return true;
    if (!stream.indirectStreamIsDataReadyFunc(stream.pUserData, stream.pUserArg, stream.uiStreamCRC,
                                              transfer.uFilePosition, transfer.uRequestedSize))
        return false;
    stream.getIndirectStreamAudioDataFunc(stream.pUserData, stream.pUserArg,
                                          static_cast<u8*>(transfer.pBuffer), stream.uiStreamCRC,
                                          transfer.uFilePosition, transfer.uRequestedSize);
    task.muiLastReadDoneSize = transfer.uRequestedSize;
    return true;
}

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
    if (extra.mChunk.uiType != kCMChunkType_WwiseStreamsExtraHeader)
        return true;

    CMExtraHeader header{};
    const bool bVersion2 = extra.mChunk.uiVers == kExtraHeaderVersion2;
    LDPayload in = extra.ReadPayload(stream, bVersion2 ? CMExtraHeader::kStoredSizeV2
                                                       : CMExtraHeader::kStoredSize);
    header.uiFileCRC = in.U32();
    header.uiAnimCRC = bVersion2 ? 0xFFFFFFFF : in.U32();
    header.uiDataExtraHeaderSize = in.U32();
    header.uiSubtitleDataSize = in.U32();
    header.uiPhonemeDataSize = in.U32();
    if (!in.Ok() || header.uiDataExtraHeaderSize > extra.Remaining(stream))
        return BUFail("the extra header of streamed sound %08x is cut short", file.uiCRC);
    // Another open of the same sound may have filed it already.
    if (gpAudioBankMgrPtr->GetExtraHeaderInfos(header.uiFileCRC))
        return true;
    if (!gpAudioBankMgrPtr->LoadExtraHeaderInfos(header, stream, kAnyPackage))
        return false;
    handle.uiLoadedExtraHeaderCRC = header.uiFileCRC;
    return true;
}

bool ADWwiseFileReader::ProcessTask(ADWwiseFileTask& task, ADWwiseFileReaderTaskType_e eType)
{
    if (!task.pFileHandle || task.mState != kFileTaskState_Reading)
        return true;
    if (task.pFileHandle->Has(kFileHandleFlag_Indirect))
        return ProcessIndirectTask(task);
    if (!task.pFileHandle->Has(kFileHandleFlag_Streamed)) {
        const BUScopedLock lock(task.taskCritical);
        task.mState = kFileTaskState_Error; // No bank file is ever opened.
        return true;
    }

    auto& handle = static_cast<ADWwiseStreamingFileHandle&>(*task.pFileHandle);
    AkAsyncIOTransferInfo& transfer = task.asyncWwiseTransferInfos;
    // The language may change under a playing sound: its file is looked for at every read, and
    // kept open while it is read.
    const BUScopedLock catalogueLock(gpAudioBankMgrPtr->GetCatalogueLock());
    STIOStream* pStream = gpAudioBankMgrPtr->GetIOStream(handle.streamingFileInfos.uiCRC);
    task.pStream = pStream;
    const u64 uiPos = handle.streamingFileInfos.uiWaveBinaryAbsOffset + transfer.uFilePosition;
    const u32 uiSize = transfer.uRequestedSize;

    bool bRead = pStream && pStream->IsOpen();
    if (bRead && transfer.uFilePosition == 0 && !ProcessStreamingFileFirstRead(handle, *pStream))
        HostWarn("streamed sound %08x plays without subtitles: %s", handle.streamingFileInfos.uiCRC,
                 BUTakeFailure());

    u8* pStaging = mpLastBufferCache[eType].data();
    const bool bReuse = bRead && mpLastBufferStream[eType] == pStream &&
                        muiLastBufferOffset[eType] == uiPos && muiLastBufferSize[eType] >= uiSize;
    if (bRead && !bReuse) {
        mpLastBufferStream[eType] = nullptr;
        pStream->SetPos(uiPos, BUStream::kFromStart);
        bRead = pStream->GetPos() == uiPos && pStream->Read(pStaging, uiSize) == uiSize &&
                !pStream->Fail();
        if (bRead) {
            mpLastBufferStream[eType] = pStream;
            muiLastBufferOffset[eType] = uiPos;
            muiLastBufferSize[eType] = uiSize;
        } else if (BUStream::FailCallback) {
            BUStream::FailCallback();
        }
    }

    const BUScopedLock lock(task.taskCritical);
    if (task.mState != kFileTaskState_Reading)
        return true; // Cancelled meanwhile: the data is dropped.
    if (!bRead) {
        task.mState = kFileTaskState_Error;
        return true;
    }
    std::memcpy(transfer.pBuffer, pStaging, uiSize);
    task.muiLastReadDoneSize = uiSize;
    return true;
}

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

void ADWwiseFileReader::ReleaseTask(ADWwiseFileTask* pTask)
{
    ADWwiseFileHandle* pHandle = pTask->pFileHandle;
    delete pTask;
    --siTasksCount;
    if (--pHandle->uiNbTasks == 0 && pHandle->Has(kFileHandleFlag_ClosedByKit))
        DestroyHandle(pHandle);
}

u32 ADWwiseFileReader::RunStreamedTasks()
{
    u32 uiDone = 0;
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
                const BUScopedLock taskLock(p->taskCritical);
                p->mState = kFileTaskState_Cancel;
            }
        }
    }
}

u32 ADWwiseFileReader::GetNbPendingTasks(u32 uiPriority) const
{
    const BUScopedLock lock(mTasksListCritical);
    return mPendingTasksList[uiPriority].GetCount();
}
