#pragma once

#include "BaseUtils/Multithread/BUThread.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"

class MMDefrag;
class MMDefragNode;

/// The move that a defragmenting heap has under way.
struct MMDefragInfo {
    MMDefrag* pUser = nullptr;         ///< Null once the block has been freed.
    MMDefragNode* pFragNode = nullptr; ///< The gap reserved in front of a block that is copied out.
    u32 iOperationSeed = 0;            ///< The handle's, when the copy began.
    u32 uiDelayFrameCount = 0;
    u32 uiDataSize = 0;
    const u8* pSrcData = nullptr;
    u8* pDestData = nullptr;
};

/// Copies blocks for one MMDefragHeap, in the time that the other threads leave.
class MMDefragMemCpyThread : public BUThread {
public:
    ~MMDefragMemCpyThread() override { Stop(); }

    [[nodiscard]] bool Start();
    void Stop();

    /// The record must stay as it is until the copy has completed.
    void StartCopy(const MMDefragInfo& info);
    /// The copy touches no more bytes, and soon counts as completed.
    void CancelCopy() { mbShouldTerminate = true; }
    [[nodiscard]] bool IsCompleted() const { return mbCompleted; }

    u32 MainThreadEntryFn() override;

private:
    void Copy(const MMDefragInfo& info) const;

    const MMDefragInfo* mpDefragInfo = nullptr;
    bool mbShouldTerminate = false;
    bool mbCompleted = true;
    BUWaitableEvent mStartThread;
};
