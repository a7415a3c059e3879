#include "Engine/Streaming/wii/STStreamMgr_wii.h"

#include "BaseUtils/BUFailure.h"

namespace {

constexpr u32 kWorkerStackSize = 0x8000;

} // namespace

bool STStreamMgrImp::Init()
{
    MapDeviceDrive('D', "/");
    MapDeviceDrive('L', "/Data/");
    MapDeviceDrive('S', "/");
    MapDeviceDrive('T', "/Debug");

    const bool bStarted =
        mWorkerThread[kSTWorker_Disc].StartThread(kDiscWorkerPriority, kWorkerStackSize,
                                                  "StreamManager - DVD") &&
        mWorkerThread[kSTWorker_Decompression].StartThread(
            kDecompressionWorkerPriority, kWorkerStackSize, "StreamManager - Decompression");
    return bStarted || BUFail("a worker thread could not be started");
}

void STStreamMgrImp::SetupForEngineShutdown()
{
    muiStreamMgrLoadedFlags |= kStreamMgrFlag_ShuttingDown;
    CancelDiscOperations();
}

void STStreamMgrImp::StopWorkers()
{
    SetupForEngineShutdown();

    // The disc worker may be waiting for a buffer that the other one has, so it stops first. The
    // other's last tasks may in turn leave it files to close.
    mWorkerThread[kSTWorker_Disc].Shutdown();
    mWorkerThread[kSTWorker_Decompression].Shutdown();
    mWorkerThread[kSTWorker_Disc].DiscardTasks();
}
