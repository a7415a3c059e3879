#pragma once

#include "Platform/Disc/DVDControl.h"
#include "Platform/OS/OSAlarm.h"
#include "Platform/OS/OSDevice.h"
#include "Platform/OS/OSThread.h"

#include <deque>
#include <optional>

/// The mechanism behind the DVD calls. A read waits in the queue, seeks for as long as the latency
/// says, and is then transferred. Use it inside a platform call, with interrupts masked.
class DVDDrive {
public:
    struct Request {
        DVDFileInfo* pFile;
        u8* pDest;
        u32 uiLength;
        u64 uiOffset;
        DVDCallback pfnCallback;
        s32 iPriority;
    };

    [[nodiscard]] static DVDDrive& Get();

    void Submit(const Request& request);
    void Cancel(DVDFileInfo& file);
    void WaitFor(const DVDFileInfo& file);

    [[nodiscard]] DVDStatus_e GetStatus() const;
    void SetCondition(DVDStatus_e eCondition);

    OSTime miLatency = 0;
    u32 muiReadsUntilFault = 0;
    DVDCounters mCounters{};

private:
    void StartNext();
    void Transfer();
    void FinishCurrent(s32 iResult);
    void Complete(const Request& request, s32 iResult);

    OSDevice& mDevice = *new OSDevice;
    std::deque<Request> mQueue;
    std::optional<Request> mCurrent;
    OSAlarm mSeekAlarm;
    bool mbTransferred = false; ///< The device's verdict on the current read.
    bool mbCancelled = false;   ///< The current read was cancelled too late to stop its transfer.
    DVDStatus_e meCondition = kDVDStatus_Ready;
    OSThreadQueue mWaiters;
};
