/*
 * Serves a disc file through two halves of one allocation, with the next window being read into
 * the half that is not on show. SetPos starts the read of the wanted window; ShowNextBuffer waits
 * for it, swaps the halves and starts the following read, and UpdateBuf repeats that step as
 * windows are used up. The drive's callback answers through mbReading and mbReadFailed, so
 * WaitForRead has to come before each new read.
 */
#include "BaseUtils/Stream/BUFileStream.h"

#include "Platform/OS/OSThread.h"

#include <algorithm>

void BUFileStream::SetPath(char cDrive, const char* pszDirectory)
{
    const u32 uiDrive = BUGetDriveIndex(cDrive);
    // An empty directory leaves an earlier mapping in place.
    if (uiDrive < kBUNbDrives && *pszDirectory)
        BUStoreDirectory(szDriveMappingPaths[uiDrive], pszDirectory);
}

void BUFileStream::TranslatePath(std::span<char> out, const char* pszPath)
{
    const bool bHasDrive = BUHasDrive(pszPath);
    const u32 uiDrive = BUGetDriveIndex(bHasDrive ? pszPath[0] : 'D');
    if (uiDrive < kBUNbDrives && *szDriveMappingPaths[uiDrive])
        BUJoinPath(out, szDriveMappingPaths[uiDrive], bHasDrive ? pszPath + 2 : pszPath);
    else
        BUConcatPath(out, pszPath);
}

bool BUFileStream::Exists(const char* pszPath, bool bTranslate)
{
    char szPath[kBUMaxPath];
    if (bTranslate)
        TranslatePath(szPath, pszPath);
    return DVDConvertPathToEntrynum(bTranslate ? szPath : pszPath) != kDVDNoEntry;
}

void BUFileStream::Open(const char* pszPath, Acc access)
{
    Close();
    // Stays set until both handles are open, so the early returns report failure; Close does not
    // touch it.
    mbFailed = true;
    if (!pszPath)
        return;

    char szPath[kBUMaxPath];
    TranslatePath(szPath, pszPath);
    const s32 iEntry = DVDConvertPathToEntrynum(szPath);
    for (DVDFileInfo& file : mFileInfo) {
        if (!DVDFastOpen(iEntry, &file))
            return Close();
        file.pUserData = this;
    }

    mbFailed = false;
    mData.AllocateUninitialised(2 * kBufferSize, kMemoryHeap_All, kDVDAlignment);
    muiSize = mFileInfo[0].uiLength;
    muiAccess = static_cast<u16>(access);
    SetPos(0);
}

void BUFileStream::Close()
{
    for (DVDFileInfo& file : mFileInfo)
        DVDClose(&file);
    mData.Destroy();
    EmptyWindow(0);
    muiSize = 0;
    muiAccess = kNone;
}

void BUFileStream::UpdateBuf(bool, u64)
{
    // In the last window this sum equals muiSize, so nothing is loaded and the used-up window
    // tells readers that the data has ended.
    const u64 uiNextStart = muiBufStartPos + muiCurBufSize;
    if (uiNextStart < muiSize)
        ShowNextBuffer(uiNextStart, 0);
}

u64 BUFileStream::SetPos(u64 uiPos)
{
    WaitForRead();
    uiPos = std::min(uiPos, muiSize);
    if (uiPos == muiSize) {
        EmptyWindow(uiPos);
        return uiPos;
    }

    // Position 70000 reads the window at 65536 and shows it from offset 4464.
    const u32 uiOffset = uiPos % kBufferSize;
    StartRead(uiPos - uiOffset);
    ShowNextBuffer(uiPos - uiOffset, uiOffset);
    return uiPos;
}

u32 BUFileStream::GetWindowSize(u64 uiStart) const
{
    return static_cast<u32>(std::min<u64>(kBufferSize, muiSize - uiStart));
}

/// Reads a window into the buffer that is not on show.
void BUFileStream::StartRead(u64 uiStart)
{
    const u32 uiOther = 1 - muiCurBuf;
    // Set before the request, since a callback that ran first would otherwise have its result
    // overwritten and WaitForRead would never end.
    mbReading = true;
    // A refused read goes through the same callback, so the failure surfaces in ShowNextBuffer
    // like any other.
    if (!DVDReadAsyncPrio(&mFileInfo[uiOther], GetBuffer(uiOther),
                          BUAlignUp(GetWindowSize(uiStart), kDVDAlignment), uiStart,
                          DVDCallbackFunc, kDVDPriority_Normal))
        DVDCallbackFunc(kDVDResult_Failed, &mFileInfo[uiOther]);
}

void BUFileStream::DVDCallbackFunc(s32 iResult, DVDFileInfo* pFileInfo)
{
    BUFileStream& stream = *static_cast<BUFileStream*>(pFileInfo->pUserData);
    stream.mbReadFailed = iResult < 0;
    stream.mbReading = false;
}

void BUFileStream::WaitForRead() const
{
    while (mbReading)
        OSSleepMilliseconds(1);
}

/// Shows the window that is being read, and starts on the one after it.
void BUFileStream::ShowNextBuffer(u64 uiStart, u32 uiOffset)
{
    WaitForRead();
    if (mbReadFailed) {
        mbFailed = true;
        return EmptyWindow(uiStart + uiOffset);
    }

    // The half just filled goes on show, which frees the consumed one for the read below.
    muiCurBuf = 1 - muiCurBuf;
    ShowWindow(GetBuffer(muiCurBuf), uiStart, GetWindowSize(uiStart), uiOffset);
    if (uiStart + kBufferSize < muiSize)
        StartRead(uiStart + kBufferSize);
}
