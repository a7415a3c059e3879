#pragma once

#include "API/APIIOErrors.h"
#include "BaseUtils/BUTimer.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Platform/Disc/DVD.h"

class GEErrorHandlerWii;

/// Polls the disc drive, and tells its handler when a condition begins and ends. For a while after
/// each real read it also makes small dummy reads, which keep the disc spinning and show up a
/// drive that hangs. The disc worker calls it without a lock: all they share is single words.
class GEIOErrorThread final : public BUThread {
public:
    explicit GEIOErrorThread(GEErrorHandlerWii& handler);

    u32 MainThreadEntryFn() override;

    [[nodiscard]] bool IsDummyReadRequested() const { return mbDummyReadRequested; }
    [[nodiscard]] bool HasDiscError() const { return muiLastDVDError != kIOErrorCode_NoError; }

    /// A real read has used the drive: arms the dummy reads and resumes status polling.
    void OnDiscRead();
    void SuspendStatusPolling() { mbPollingSuspended = true; }
    void ResumeStatusPolling() { mbPollingSuspended = false; }

    IOErrorCodes_e muiLastDVDError = kIOErrorCode_NoError;

private:
    void CheckErrorLoop();
    void ProcessAutoDummyReadsRequest();
    void DoDummyRead();
    void StartDummyRead();
    /// False if the drive stays busy for too long.
    [[nodiscard]] bool WaitForDrive() const;
    void UpdateDVDDriveStatus();
    void SetCondition(IOErrorCodes_e eCode);

    GEErrorHandlerWii& mHandler;
    bool mbDummyReadRequested = false;
    bool mbAutoDummyReads = false;
    bool mbFileLeftOpen = false; ///< Its read is held up by the current condition.
    bool mbPollingSuspended = false;
    DVDFileInfo mFileInfo;
    BUTimer mAutoDummyReadStartTmr;
    BUTimer mLastAutoDummyReadTmr;
    float mfDummyReadWaitTime = 0.0f; ///< Seconds.
    char mszMainDotPak[128];
    alignas(kDVDAlignment) u8 mDummyBuffer[kDVDAlignment];
};
