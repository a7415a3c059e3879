#pragma once

#include "Platform/Online/zrByteBuffer.h"

#include <functional>

enum zrTaskStatus : s32 {
    ZR_TASK_NONE = 0,
    ZR_TASK_PENDING = 1,
    ZR_TASK_DONE = 2,
    ZR_TASK_FAILED = 3,
    ZR_TASK_TIMED_OUT = 4,
    ZR_TASK_CANCELLED = 5,
};

/// A request to the lobby, answered in a later pump of the lobby service. Its results are written
/// where the call that made it said, when it is done. Main thread only.
class zrRemoteTask : public zrReferencable {
public:
    using Reader = std::function<bool(zrByteBuffer& reply, u32& uiNumResults)>;

    explicit zrRemoteTask(Reader reader = nullptr) : mReader(std::move(reader)) {}

    [[nodiscard]] zrTaskStatus getStatus() const { return meStatus; }
    /// The lobby's result code once the task has ended (0 on success).
    [[nodiscard]] s32 getErrorCode() const { return miErrorCode; }
    [[nodiscard]] u32 getNumResults() const { return muiNumResults; }
    /// Nothing more is written once cancelled.
    void cancel()
    {
        if (meStatus == ZR_TASK_PENDING)
            meStatus = ZR_TASK_CANCELLED;
    }

    /// For the lobby link: the reply has come.
    void complete(s32 iResult, zrByteBuffer& reply);
    void fail(zrTaskStatus eStatus, s32 iErrorCode);
    [[nodiscard]] u32 getDeadlineMs() const { return muiDeadlineMs; }
    void setDeadlineMs(u32 uiMs) { muiDeadlineMs = uiMs; }

private:
    Reader mReader;
    u32 muiNumResults = 0;
    u32 muiDeadlineMs = 0;
    s32 miErrorCode = 0;
    zrTaskStatus meStatus = ZR_TASK_PENDING;
};
