/*
 * Runs the loop that watches the disc drive: each pass checks the dummy read timers, then makes a
 * requested dummy read or polls the drive's status, then sleeps. What either finds goes through
 * SetCondition, which calls the handler only when the code changes. OnDiscRead does no disc work
 * itself; it sets the timers and flags that the loop's next pass reads.
 */
#include "Engine/wii/GEIOErrorThread_wii.h"

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Noise/BURand.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"

#include <utility>

namespace {

constexpr s64 kPollMs = 300;
constexpr s64 kBusyPollMs = 30;

// Seconds.
constexpr float kFirstDummyReadDelay = 3.0f;
constexpr float kDummyReadInterval = 1.0f;
constexpr float kDummyReadSpan = 3550.0f;
constexpr float kMaxBusyTime = 4.0f;

void Restart(BUTimer& timer)
{
    timer.Reset();
    timer.Start();
}

bool BeginsCondition(IOErrorCodes_e eCode)
{
    return eCode == kIOErrorCode_FatalError || eCode == kIOErrorCode_NoDisk ||
           eCode == kIOErrorCode_WrongDisk || eCode == kIOErrorCode_Retry;
}

} // namespace

GEIOErrorThread::GEIOErrorThread(GEErrorHandlerWii& handler) : mHandler(handler)
{
    gpStreamMgrPtr->TranslatePath(mszMainDotPak, "L:/Streams2.dat");
}

u32 GEIOErrorThread::MainThreadEntryFn()
{
    const BUScopedHeap heap(kMemoryHeap_Main);
    CheckErrorLoop();
    DVDClose(&mFileInfo);
    return 0;
}

void GEIOErrorThread::OnDiscRead()
{
    // Each real read starts the span afresh, so the dummy reads end 3550 seconds after the latest
    // one.
    Restart(mAutoDummyReadStartTmr);
    Restart(mLastAutoDummyReadTmr);
    mfDummyReadWaitTime = kFirstDummyReadDelay;
    mbAutoDummyReads = true;
    ResumeStatusPolling();
}

void GEIOErrorThread::CheckErrorLoop()
{
    while (!mbStop) {
        ProcessAutoDummyReadsRequest();
        if (mbDummyReadRequested) {
            DoDummyRead();
            mbDummyReadRequested = false;
        } else if (!mbPollingSuspended) {
            UpdateDVDDriveStatus();
        }
        OSSleepMilliseconds(kPollMs);
    }
}

void GEIOErrorThread::ProcessAutoDummyReadsRequest()
{
    if (!mbAutoDummyReads)
        return;
    if (mAutoDummyReadStartTmr.GetTime() > kDummyReadSpan) {
        mAutoDummyReadStartTmr.Reset();
        mLastAutoDummyReadTmr.Reset();
        mbAutoDummyReads = false;
    } else if (mLastAutoDummyReadTmr.GetTime() > mfDummyReadWaitTime) {
        // The timer is looked at once a pass, so with sleeps of 300 ms a wait of one second runs
        // out after about 1.2 seconds.
        mbDummyReadRequested = true;
        mfDummyReadWaitTime = kDummyReadInterval;
        Restart(mLastAutoDummyReadTmr);
    }
}

void GEIOErrorThread::DoDummyRead()
{
    // While an earlier read is held up, mFileInfo is still in use and must not be opened again;
    // the drive is only polled.
    if (mbFileLeftOpen || !DVDFastOpen(DVDConvertPathToEntrynum(mszMainDotPak), &mFileInfo))
        return UpdateDVDDriveStatus();

    if (mFileInfo.uiLength >= sizeof(mDummyBuffer)) {
        StartDummyRead();
        if (WaitForDrive())
            UpdateDVDDriveStatus();
        else
            SetCondition(kIOErrorCode_WrongDisk);
    }
    mbFileLeftOpen = HasDiscError();
    if (!mbFileLeftOpen)
        DVDClose(&mFileInfo);
}

void GEIOErrorThread::StartDummyRead()
{
    // A place chosen at random is not in the drive's cache.
    const u64 uiOffset = (mFileInfo.uiLength - sizeof(mDummyBuffer)) * BUSharedRand() / kiRandMax;
    // Rounding down keeps the offset aligned and can only move the read away from the file's end.
    DVDReadAsyncPrio(&mFileInfo, mDummyBuffer, sizeof(mDummyBuffer),
                     uiOffset - uiOffset % kDVDAlignment, nullptr, kDVDPriority_Normal);
}

bool GEIOErrorThread::WaitForDrive() const
{
    const BUTimer busyTimer(true);
    // A stop also ends the wait with true, so shutting down is not reported as a hung drive.
    while (DVDGetDriveStatus() == kDVDStatus_Busy && !mbStop) {
        if (busyTimer.GetTime() > kMaxBusyTime)
            return false;
        OSSleepMilliseconds(kBusyPollMs);
    }
    return true;
}

void GEIOErrorThread::UpdateDVDDriveStatus()
{
    const IOErrorCodes_e eCode = GEErrorHandlerWii::ConvertDVDErrorCode(DVDGetDriveStatus());
    // Busy says nothing either way, so the last condition stands; the remaining codes end it.
    if (BeginsCondition(eCode)) {
        SetCondition(eCode);
    } else if (eCode != kIOErrorCode_Busy) {
        if (std::exchange(mbFileLeftOpen, false))
            DVDClose(&mFileInfo);
        SetCondition(kIOErrorCode_NoError);
    }
}

void GEIOErrorThread::SetCondition(IOErrorCodes_e eCode)
{
    // The exchange is made before the call, so HasDiscError already gives the new state while the
    // handler runs.
    if (eCode != muiLastDVDError)
        mHandler.ChangeCondition(std::exchange(muiLastDVDError, eCode), eCode);
}
