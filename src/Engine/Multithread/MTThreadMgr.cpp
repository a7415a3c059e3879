/*
 * Hands each thread its MTThreadData: a thread started through ThreadDataThreadStart keeps the
 * record on its own stack, while one that asks without having a record takes a spare from a fixed
 * array for good.
 */
#include "Engine/Multithread/MTThreadMgr.h"

#include "Engine/Memory/MMMemoryMgr.h"
#include "Platform/Host/HostExit.h"

MTThreadData gMTThreadData;
MTThreadData MTThreadMgr::mStaticThreadData[kStaticThreadDataCount];

MTThreadData* MTThreadMgr::GetStaticThreadData()
{
    const BUScopedLock lock(mThreadDataCS);
    if (muiThreadDataCount == kStaticThreadDataCount)
        HostFatal("more than %u threads came without thread data", kStaticThreadDataCount);
    MTThreadData* pData = &mStaticThreadData[muiThreadDataCount++];
    SetThreadData(pData, "SystemCreated");
    return pData;
}

void MTThreadMgr::SetThreadData(MTThreadData* pData, const char* /*pszName*/)
{
    BUThreadDataMgr::SetThreadData(pData);
    if (pData)
        MMMemoryMgr::InitMemThreadData();
}

void MTThreadMgr::ReleaseThreadData()
{
    MMMemoryMgr::DestroyMemThreadData();
}

u32 MTThreadMgr::ThreadDataThreadStart(BUThread* pThread)
{
    MTThreadData data;
    SetThreadData(&data, "BUThread");
    const u32 uiResult = pThread->mpPostStartFunc(pThread);
    // The record dies with this frame, so its memory data has to go before the return.
    ReleaseThreadData();
    return uiResult;
}
