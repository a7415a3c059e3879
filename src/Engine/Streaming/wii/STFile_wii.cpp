/*
 * Opens and reads files on the console's disc with blocking drive calls. Open turns the path into
 * a disc entry, retrying until the drive is ready, and Read then works through the file info it
 * filled in. While reading, it cooperates with the error thread, if there is one, and holds its
 * result back until a disc error has passed. Another thread can end a read through
 * CancelCurrentOperation, which shares mbCancelled with it.
 */
#include "Engine/Streaming/wii/STFile_wii.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"

#include <algorithm>
#include <cinttypes>

namespace {

/// Enough for a message that names a host path.
constexpr u32 kReasonSize = 512;

constexpr s64 kLookupRetryMs = 20;
constexpr s64 kDummyReadPollMs = 1;
constexpr s64 kDiscErrorPollMs = 10;

bool IsEngineQuitting()
{
    return (gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_ShuttingDown) ||
           gpEngineMgrPtr->mbQuit;
}

// The condition is tested before any sleep and may do work itself, as the lookup in Open does.
// Quitting ends the wait with the condition still true, so callers have to check the outcome.
template <class Condition>
void WaitWhile(s64 iPollMs, Condition condition)
{
    while (condition() && !IsEngineQuitting())
        OSSleepMilliseconds(iPollMs);
}

GEIOErrorThread* GetErrorThread()
{
    return gpErrorHandlerPtr ? &gpErrorHandlerPtr->mErrorThread : nullptr;
}

} // namespace

STIOErrors_e STFileImp::Open(u32 uiOpenFlags)
{
    // An earlier attempt may have come as far as a damaged header.
    DVDClose(&mFileInfo);

    s32 iEntry = DVDConvertPathToEntrynum(mszFilePath);
    if (iEntry == kDVDNoEntry && (uiOpenFlags & BUStream::kOptional))
        return STIOError_OptionalFileNotFound;

    // Only a drive that is ready can say for sure that a file is missing.
    WaitWhile(kLookupRetryMs, [&] {
        if (iEntry == kDVDNoEntry)
            iEntry = DVDConvertPathToEntrynum(mszFilePath);
        return iEntry == kDVDNoEntry && DVDGetDriveStatus() != kDVDStatus_Ready;
    });
    if (!DVDFastOpen(iEntry, &mFileInfo)) {
        if (iEntry != kDVDNoEntry) {
            BUFail("the file cannot be opened");
        } else {
            char szReason[kReasonSize];
            DVDDescribeMissingFile(mszFilePath, szReason, sizeof(szReason));
            BUFail("the file is not on the disc: %s", szReason);
        }
        return STIOError_FileNotFound;
    }

    muiFileSize = mFileInfo.uiLength;
    muiCurrentFilePos = 0;
    mFileInfo.pUserData = this;
    return muiLastError = STIOError_Success;
}

void STFileImp::Close()
{
    CancelCurrentOperation();
    DVDClose(&mFileInfo);
    muiLastError = STIOError_Success;
    mbIsOpen = false;
}

STIOErrors_e STFileImp::Read(u8* pDest, u64 uiPos, u32& uiSize)
{
    muiCurrentFilePos = uiPos;
    // In a file of 100 bytes, a request for 32 at position 90 wants 10; the drive still writes 32
    // to the memory, but uiSize reports 10. The inner minimum keeps a position past the end from
    // wrapping, and gives 0.
    const u32 uiWanted =
        static_cast<u32>(std::min<u64>(uiSize, muiFileSize - std::min(uiPos, muiFileSize)));
    uiSize = 0;
    if (uiWanted == 0)
        return STIOError_Success;

    GEIOErrorThread* pWatcher = GetErrorThread();
    // Cleared before the wait, so that a cancel arriving during it is noticed and no read is
    // started.
    mbCancelled = false;
    WaitWhile(kDummyReadPollMs, [&] { return pWatcher && pWatcher->IsDummyReadRequested(); });
    if (mbCancelled)
        return STIOError_Success;

    // A read that is held up can only be explained to the player if the drive is being watched.
    if (pWatcher)
        pWatcher->ResumeStatusPolling();
    const s32 iResult = DVDReadPrio(&mFileInfo, pDest, BUAlignUp(uiWanted, kDVDAlignment), uiPos,
                                    kDVDPriority_Normal);
    if (pWatcher) {
        pWatcher->OnDiscRead();
        WaitWhile(kDiscErrorPollMs, [&] { return pWatcher->HasDiscError() && !mbCancelled; });
    }

    // Both conditions matter: a cancelled result without mbCancelled comes from a call such as
    // FailCurrentOperation, and must go on to be reported as a failure.
    if (iResult == kDVDResult_Cancelled && mbCancelled)
        return STIOError_Success;
    if (iResult < 0) {
        BUFail("the disc could not be read at offset %" PRIu64, uiPos);
        return STIOError_OperationFailed;
    }
    uiSize = uiWanted;
    muiCurrentFilePos += uiSize;
    return muiLastError = STIOError_Success;
}

STIOErrors_e STFileImp::Write(const u8*, u64, u32& uiSize)
{
    uiSize = 0;
    BUFail("the disc cannot be written to");
    return STIOError_Undefined;
}

void STFileImp::CancelCurrentOperation()
{
    // Set before the drive is told, so that Read finds it when its call returns.
    mbCancelled = true;
    DVDCancel(&mFileInfo);
    if (GEIOErrorThread* pWatcher = GetErrorThread())
        pWatcher->SuspendStatusPolling();
}
