#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Platform/Sound/AKStreamMgr.h"

class STIOStream;
struct ADWwiseFileHandle;

enum ADWwiseFileTaskState : u32 {
    kFileTaskState_None = 0,
    kFileTaskState_Reading = 1,
    kFileTaskState_Cancel = 2,
    kFileTaskState_Error = 3,
    kFileTaskState_Done = 4,
};

/// One read that the sound kit asked for, queued until a thread runs it and completed on the main
/// thread. Owned by the file reader's lists.
struct ADWwiseFileTask : BUDoubleListNode<ADWwiseFileTask> {
    BU_POOLED(ADWwiseFileTask, 16, 32, 16, kMemoryHeap_Custom);

    ADWwiseFileTaskState mState = kFileTaskState_None;
    STIOStream* pStream = nullptr;
    int miRefCount = 0; ///< Threads working on it; completion waits for none.
    ADWwiseFileHandle* pFileHandle = nullptr;
    BUCriticalSection taskCritical{"wwise"};
    u64 muiFileStartPos = 0;
    AkAsyncIOTransferInfo asyncWwiseTransferInfos;
    u32 muiLastReadDoneSize = 0;
};
