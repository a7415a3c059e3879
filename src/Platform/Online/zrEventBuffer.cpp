/*
 * Queues copies of event bytes within a limit on count and bytes, then hands the whole queue to
 * the bound log and keeps each upload's task until it settles.
 */
#include "Platform/Online/zrEventBuffer.h"

void zrEventBuffer::init(zrEventLog* pLog, u32 uiCapacity, u32 uiBytes)
{
    mpLog = pLog;
    muiCapacity = uiCapacity;
    muiBytes = uiBytes;
}

bool zrEventBuffer::recordEvent(u32 uiCategory, const void* pData, u32 uiSize)
{
    // The sum is taken in 64 bits, since a huge `uiSize` could wrap a 32-bit sum and pass.
    if (!pData || mEvents.size() >= muiCapacity || u64(muiHeld) + uiSize > muiBytes)
        return false;
    const auto* pBytes = static_cast<const u8*>(pData);
    mEvents.push_back({uiCategory, std::vector<u8>(pBytes, pBytes + uiSize)});
    muiHeld += uiSize;
    return true;
}

bool zrEventBuffer::flush()
{
    if (!mpLog)
        return false;
    std::erase_if(mUploads, [](const auto& task) { return task->getStatus() != ZR_TASK_PENDING; });
    for (const Event& event : mEvents)
        mUploads.push_back(mpLog->logEvent(event.uiCategory, event.bytes));
    mEvents.clear();
    muiHeld = 0;
    return true;
}
