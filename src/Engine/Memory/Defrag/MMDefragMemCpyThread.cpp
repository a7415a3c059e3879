/*
 * Runs one block copy at a time on a low-priority thread: StartCopy hands over the record and
 * signals, the loop copies it in slices, and mbCompleted turns true once the bytes are no longer
 * touched.
 */
#include "Engine/Memory/Defrag/MMDefragMemCpyThread.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kStackSize = 0x2000;
/// Between two slices a more urgent thread can have the processor.
constexpr u32 kSliceSize = 0x10000;

} // namespace

bool MMDefragMemCpyThread::Start()
{
    return StartThread(kOSPriority_LeastUrgent, kStackSize, "Defrag");
}

void MMDefragMemCpyThread::Stop()
{
    StopThread();
    CancelCopy();
    // An idle thread sits in Wait and tests mbStop only after waking, so without this signal the
    // join would hang.
    mStartThread.Signal();
    JoinThread();
}

void MMDefragMemCpyThread::StartCopy(const MMDefragInfo& info)
{
    mbShouldTerminate = false;
    mbCompleted = false;
    mpDefragInfo = &info;
    mStartThread.Signal();
}

u32 MMDefragMemCpyThread::MainThreadEntryFn()
{
    while (!mbStop) {
        mStartThread.Wait();
        mStartThread.Reset();
        // When Stop wakes an idle thread the flag is still true, and the record may be null.
        if (!mbCompleted)
            Copy(*mpDefragInfo);
        mbCompleted = true;
    }
    return 0;
}

void MMDefragMemCpyThread::Copy(const MMDefragInfo& info) const
{
    for (u32 uiDone = 0; !mbShouldTerminate && uiDone < info.uiDataSize;) {
        const u32 uiSlice = std::min(kSliceSize, info.uiDataSize - uiDone);
        std::memcpy(info.pDestData + uiDone, info.pSrcData + uiDone, uiSlice);
        uiDone += uiSlice;
        YieldThread();
    }
}
