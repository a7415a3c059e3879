/*
 * Saves or loads one whole file at a time as a chain of asynchronous storage commands. Start
 * claims gNANDCritical, and each command is issued with Await, which notes the operation in
 * progress. Update finds the command block no longer busy and passes the result to StepSaving or
 * StepLoading, which issues the next command. Every chain ends in EndOperation, which closes an
 * open file before it gives the semaphore back.
 */
#include "Engine/wii/GENANDFileMgr.h"

#include "Engine/SaveGame/wii/SGBanner_wii.h"
#include "Engine/wii/GENANDAccess.h"

#include <algorithm>
#include <cstring>

namespace {

NANDFileResults_e ConvertError(s32 iResult)
{
    switch (iResult) {
    case kNANDResult_Access: return kNANDFileResult_PermissionDenied;
    case kNANDResult_Authentication:
    case kNANDResult_Unreadable: return kNANDFileResult_CorruptedFile;
    case kNANDResult_Corrupt: return kNANDFileResult_MemoryCorrupted;
    case kNANDResult_MaxBlocks: return kNANDFileResult_MaxBlocks;
    case kNANDResult_MaxFiles: return kNANDFileResult_MaxFiles;
    default: return kNANDFileResult_Failure;
    }
}

} // namespace

bool GENANDFileMgr::StartSaving(const char* pszName, std::span<const u8> data)
{
    // Start comes last in the test: once it has succeeded the semaphore is held, and returning
    // false would leave it so.
    if (data.size() > kNANDMaxFileSize || !Start(kNANDFileTask_Saving, pszName))
        return false;
    // The whole padded buffer is written, so the file's length is a multiple of the alignment. If
    // that were 32, 100 bytes would make a file of 128, and loading it would need a destination of
    // 128. The data is copied, so the caller's may go after this call.
    mBuffer.Allocate(BUAlignUp<u32>(data.size(), kNANDAlignment), kMemoryHeap_All, kNANDAlignment);
    std::ranges::copy(data, mBuffer.data());
    NANDCreateAsync(GENANDPath(kNANDTempDir, pszName), Await(kNANDFileOperation_CreateFile));
    return true;
}

bool GENANDFileMgr::StartLoading(const char* pszName, std::span<u8> dest)
{
    if (!Start(kNANDFileTask_Loading, pszName))
        return false;
    // Only a view is kept: the destination must stay valid until the load has ended.
    mDest = dest;
    muiFileSize = 0;
    NANDOpenAsync(GENANDPath(mszHomeDir, pszName), &mFileInfo, kNANDAccess_Read,
                  Await(kNANDFileOperation_OpenFile));
    return true;
}

bool GENANDFileMgr::Start(NANDFileTasks_e eTask, const char* pszName)
{
    // TryWait is the last test, so a refused name never takes the semaphore. It does not block: if
    // another service holds the storage, the request simply fails.
    if (!GENANDIsValidName(pszName, kNANDMaxName) ||
        std::strcmp(pszName, SGBanner::kFileName) == 0 || !gNANDCritical.TryWait())
        return false;
    std::strcpy(mszFilename, pszName);
    miTask = eTask;
    return true;
}

NANDCommandBlock* GENANDFileMgr::Await(NANDFileOperations_e eOperation)
{
    // This runs as an argument is evaluated, so the operation is noted before its command starts.
    miPendingOperation = eOperation;
    return &mCommandBlock;
}

void GENANDFileMgr::Update()
{
    if (miTask == kNANDFileTask_Idle || mCommandBlock.bBusy)
        return;
    // None marks the close that EndOperation issued; calling it again with the kept result
    // finishes the task.
    if (miPendingOperation == kNANDFileOperation_None)
        EndOperation(miResult);
    else if (miTask == kNANDFileTask_Saving)
        StepSaving(miPendingOperation, mCommandBlock.iResult);
    else
        StepLoading(miPendingOperation, mCommandBlock.iResult);
}

void GENANDFileMgr::StepSaving(NANDFileOperations_e eDone, s32 iResult)
{
    // A write succeeds with its byte count, the other steps with zero. A temporary file left by an
    // earlier save is no error: it is opened and written like a new one.
    const s32 iExpected = eDone == kNANDFileOperation_WriteToFile ? mBuffer.GetCount() : 0;
    const bool bLeftOver = eDone == kNANDFileOperation_CreateFile && iResult == kNANDResult_Exists;
    const GENANDPath path(kNANDTempDir, mszFilename);
    switch (eDone) {
    case kNANDFileOperation_GetFileType:
        // The temporary file is gone only if the rename was made: then the file is saved.
        return iResult == kNANDResult_NotFound ? EndOperation(kNANDFileResult_Success)
                                               : FailSaving(kNANDFileResult_Failure);
    // The results of closing and deleting after a fault are ignored, so the caller learns of the
    // first fault, kept in miResult.
    case kNANDFileOperation_CloseAfterFault:
        return NANDDeleteAsync(path, Await(kNANDFileOperation_DeleteFile));
    case kNANDFileOperation_DeleteFile: return EndOperation(miResult);
    default: break;
    }
    if (iResult == iExpected || bLeftOver)
        return ContinueSaving(eDone);

    // The rename may have been made although flushing the folder then failed.
    if (eDone == kNANDFileOperation_MoveFile && iResult != kNANDResult_MaxBlocks &&
        iResult != kNANDResult_MaxFiles)
        return NANDGetTypeAsync(path, &meTempFileType, Await(kNANDFileOperation_GetFileType));
    FailSaving(ConvertError(iResult));
}

void GENANDFileMgr::FailSaving(NANDFileResults_e eResult)
{
    // The result must be stored before the cleanup, which takes one or two more commands: an open
    // file is closed first, and StepSaving then deletes it.
    miResult = eResult;
    if (mFileInfo.IsOpen())
        return NANDCloseAsync(&mFileInfo, Await(kNANDFileOperation_CloseAfterFault));
    NANDDeleteAsync(GENANDPath(kNANDTempDir, mszFilename), Await(kNANDFileOperation_DeleteFile));
}

// The order is create, open, write, close, move. The file reaches its home directory only after it
// has been written in full and closed; the default case is the finished move.
void GENANDFileMgr::ContinueSaving(NANDFileOperations_e eDone)
{
    const GENANDPath path(kNANDTempDir, mszFilename);
    switch (eDone) {
    case kNANDFileOperation_CreateFile:
        NANDOpenAsync(path, &mFileInfo, kNANDAccess_Write, Await(kNANDFileOperation_OpenFile));
        break;
    case kNANDFileOperation_OpenFile:
        NANDWriteAsync(&mFileInfo, mBuffer.data(), mBuffer.GetCount(),
                       Await(kNANDFileOperation_WriteToFile));
        break;
    case kNANDFileOperation_WriteToFile:
        NANDCloseAsync(&mFileInfo, Await(kNANDFileOperation_CloseFile));
        break;
    case kNANDFileOperation_CloseFile:
        NANDMoveAsync(path, mszHomeDir, Await(kNANDFileOperation_MoveFile));
        break;
    default: EndOperation(kNANDFileResult_Success); break;
    }
}

void GENANDFileMgr::StepLoading(NANDFileOperations_e eDone, s32 iResult)
{
    switch (eDone) {
    case kNANDFileOperation_OpenFile:
        // Any failure to open is reported as a missing file, whatever the storage's own code was.
        if (iResult < 0)
            return EndOperation(kNANDFileResult_FileNotFound);
        NANDGetLengthAsync(&mFileInfo, &muiFileSize, Await(kNANDFileOperation_GetFileSize));
        break;
    case kNANDFileOperation_GetFileSize:
        if (iResult < 0)
            return EndOperation(kNANDFileResult_Failure);
        if (muiFileSize > mDest.size())
            return EndOperation(kNANDFileResult_DataBufferTooSmall);
        // The buffer is kept from one operation to the next and allocated anew only when the
        // rounded size differs.
        if (const u32 uiSize = BUAlignUp(muiFileSize, kNANDAlignment); uiSize != mBuffer.GetCount())
            mBuffer.Allocate(uiSize, kMemoryHeap_All, kNANDAlignment);
        NANDReadAsync(&mFileInfo, mBuffer.data(), mBuffer.GetCount(),
                      Await(kNANDFileOperation_ReadFile));
        break;
    default:
        if (iResult != static_cast<s32>(mBuffer.GetCount()))
            return EndOperation(kNANDFileResult_Failure);
        // Only the file's own length is copied, not the rounding, so the check against the
        // destination's size above holds.
        std::copy_n(mBuffer.data(), muiFileSize, mDest.data());
        EndOperation(kNANDFileResult_Success);
        break;
    }
}

void GENANDFileMgr::EndOperation(NANDFileResults_e eResult)
{
    miResult = eResult;
    // With a file open this only starts the close, and the task stays busy; the semaphore is
    // released on the second call, from Update, once the file is closed.
    if (mFileInfo.IsOpen())
        return NANDCloseAsync(&mFileInfo, Await(kNANDFileOperation_None));
    miTask = kNANDFileTask_Idle;
    gNANDCritical.Signal();
}
