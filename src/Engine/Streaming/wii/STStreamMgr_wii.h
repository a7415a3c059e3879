#pragma once

#include "Engine/Streaming/STStreamMgrBC.h"
#include "Engine/Streaming/STWorkerThread.h"

/// The console layer of the stream manager: its drives and its two workers.
class STStreamMgrImp : public STStreamMgrBC {
public:
    static constexpr int kDiscWorkerPriority = 10;
    static constexpr int kDecompressionWorkerPriority = 16;

    bool Init();

    /// Fails every read, present and future, so that no thread is left waiting for the disc.
    void SetupForEngineShutdown();

    /// The workers go on until the manager is destroyed, as files are still to be closed.
    void Quit() {}

    STWorkerThread mWorkerThread[kSTWorker_Count];

protected:
    /// The workers call the final class, so it is for that to stop them.
    void StopWorkers();
};
