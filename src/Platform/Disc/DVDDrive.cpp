/*
 * Takes read requests through a queue, a seek and a transfer, one at a time. Submit queues a
 * request and StartNext moves the first one into mCurrent; Transfer then runs at once or when the
 * seek alarm fires, and hands the host read to the device. FinishCurrent frees the drive, starts
 * the next request and reports the result through Complete, which also wakes the threads in
 * WaitFor.
 */
#include "Platform/Disc/DVDDrive.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

/// Long enough for loading to take frames under the virtual clock, as it does under the real one.
constexpr OSTime kVirtualTransferTime = OSMicrosecondsToTicks(100);

bool ReadFromHost(const DVDDrive::Request& request)
{
    // For a file of 100 bytes, an offset of 64 and a length of 64, this is 36, and the other 28
    // bytes are zeroed below. Submit's assertion keeps the subtraction from wrapping.
    const u64 uiInFile =
        std::min<u64>(request.uiLength, request.pFile->uiLength - request.uiOffset);
    for (u64 uiDone = 0; uiDone < uiInFile;) {
        const ssize_t iRead =
            pread(request.pFile->iHostFile, request.pDest + uiDone, uiInFile - uiDone,
                  static_cast<off_t>(request.uiOffset + uiDone));
        // A short read goes round again for the rest, and so does an interrupted one. A return of
        // 0 means that the file has become shorter than it was when opened, which fails the read.
        if (iRead > 0)
            uiDone += static_cast<u64>(iRead);
        else if (iRead == 0 || errno != EINTR)
            return false;
    }
    std::memset(request.pDest + uiInFile, 0, request.uiLength - uiInFile);
    return true;
}

} // namespace

DVDDrive& DVDDrive::Get()
{
    static DVDDrive* const spDrive = [] {
        auto* pDrive = new DVDDrive;
        if (HostGetOptions().uiDiscLatencyFrame == 0)
            pDrive->miLatency = OSMillisecondsToTicks(HostGetOptions().uiDiscLatencyMs);
        return pDrive;
    }();
    return *spDrive;
}

void DVDDrive::Submit(const Request& request)
{
    // The caller turned away a file already being read, and a read that starts past its end.
    BUAssert(!request.pFile->bReading && request.uiOffset <= request.pFile->uiLength);
    request.pFile->bReading = true;
    // The upper bound puts a request behind those of equal priority, so they are served in order
    // of arrival: a new 2 in 1, 2, 3 goes just before the 3.
    mQueue.insert(std::ranges::upper_bound(mQueue, request.iPriority, {}, &Request::iPriority),
                  request);
    StartNext();
}

void DVDDrive::StartNext()
{
    // A fatal error does not hold reads back: they go on to Transfer, which fails them.
    const bool bHeldBack = meCondition != kDVDStatus_Ready && meCondition != kDVDStatus_FatalError;
    if (mCurrent || mQueue.empty() || bHeldBack)
        return;

    mCurrent = mQueue.front();
    mQueue.pop_front();
    mbCancelled = false;
    if (miLatency == 0)
        return Transfer();
    OSSetAlarm(
        &mSeekAlarm, miLatency, [](void* pDrive) { static_cast<DVDDrive*>(pDrive)->Transfer(); },
        this);
}

void DVDDrive::Transfer()
{
    BUAssert(mCurrent);
    const OSPlatformCall platformCall;
    ++mCounters.uiReads;
    mCounters.uiBytesRead += mCurrent->uiLength;
    mCounters.uiLastOffset = mCurrent->uiOffset;

    // Set to 2, the count falls to 1 at the first transfer and to 0 at the second, which fails. It
    // then stays at 0 and no further read is hit.
    const bool bFaultDue = muiReadsUntilFault != 0 && --muiReadsUntilFault == 0;
    const bool bReadable = !bFaultDue && meCondition != kDVDStatus_FatalError;
    mDevice.Submit([this, bReadable] { mbTransferred = bReadable && ReadFromHost(*mCurrent); },
                   [this] {
                       // Announced whatever the outcome, as a failed or cancelled transfer may
                       // have overwritten part of the buffer.
                       OSNotifyMemoryChanged(mCurrent->pDest, mCurrent->uiLength);
                       if (mbCancelled)
                           FinishCurrent(kDVDResult_Cancelled);
                       else if (!mbTransferred)
                           FinishCurrent(kDVDResult_Failed);
                       else
                           FinishCurrent(static_cast<s32>(mCurrent->uiLength));
                   },
                   kVirtualTransferTime);
}

void DVDDrive::FinishCurrent(s32 iResult)
{
    BUAssert(mCurrent && mCurrent->pFile->bReading);
    // A copy, because StartNext may put another request into mCurrent before this one is reported.
    const Request request = *mCurrent;
    mCurrent.reset();
    StartNext();
    Complete(request, iResult);
}

void DVDDrive::Complete(const Request& request, s32 iResult)
{
    request.pFile->iResult = iResult;
    // Cleared before the callback, so that the callback can start another read on the same handle.
    request.pFile->bReading = false;
    if (request.pfnCallback) {
        const OSEngineCall engineCall;
        request.pfnCallback(iResult, request.pFile);
    }
    OSWakeupThread(&mWaiters);
}

void DVDDrive::Cancel(DVDFileInfo& file)
{
    if (!file.bReading)
        return;

    if (const auto queued = std::ranges::find(mQueue, &file, &Request::pFile);
        queued != mQueue.end()) {
        const Request request = *queued;
        mQueue.erase(queued);
        Complete(request, kDVDResult_Cancelled);
        return;
    }
    // A file being read that is not queued is the one in the drive.
    BUAssert(mCurrent && mCurrent->pFile == &file);
    if (mSeekAlarm.pfnHandler) {
        OSCancelAlarm(&mSeekAlarm);
        FinishCurrent(kDVDResult_Cancelled);
    } else {
        // The device may still be writing to the buffer, so the transfer is left to end, and its
        // completion reports the cancellation.
        mbCancelled = true;
        WaitFor(file);
    }
}

void DVDDrive::WaitFor(const DVDFileInfo& file)
{
    // All handles share one queue of waiters, so a thread may be woken by another file's read and
    // has to look again.
    while (file.bReading)
        OSSleepThread(&mWaiters);
}

DVDStatus_e DVDDrive::GetStatus() const
{
    return meCondition == kDVDStatus_Ready && mCurrent ? kDVDStatus_Busy : meCondition;
}

void DVDDrive::SetCondition(DVDStatus_e eCondition)
{
    meCondition = eCondition;
    StartNext();
}
