#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Engine/Resources/RZLoadingManager.h"
#include "Engine/Resources/RZPackageRez.h"

#include <string>

class PKPackage;

/// Says that a thread's load walk has ended, so that all its requests have been made.
struct RZUpdatePostPonedRez {
    RefRequestableThreads_e uiThread; ///< The count stands for no walk: it only prompts a look.
    s32 iToken;
};

/// A load that waits for the end of the walk that asked for it.
struct RZPostPonedRezToLoad {
    RZResourceDiscardable* pRez;
    RZResDiscardablePriority_e uiPriority;
    RefRequestableThreads_e uiThread;
    s32 iToken;
};

/// An unload that waits for the load walks asked for before it, which may want the data again.
struct RZPostPonedRezToUnload {
    RZResourceDiscardable* pRez;
    RZResDiscardablePriority_e uiPriority;
    s32 piToken[kRefRequestableThreads_Count];
    u32 uiMissingTokens; ///< One bit for each thread whose walk has not ended.
};

/// Reads, refreshes and drops second-stage data. Owned by the resource manager; any thread may ask.
///
/// A request first waits for the walks under way, so that a load and an unload can cancel out. It
/// then enters the queue of its priority, where the reads of a package lie together in file order.
/// Urgent work goes first, and a package that is being loaded holds back all that is not more
/// urgent than itself. Every record and queue entry holds a usage of its resource.
class RZDiscardableDataLoadingThread final : public BUThread {
public:
    using Entry = RZResourceDiscardableWithOffset;

    RZDiscardableDataLoadingThread();
    ~RZDiscardableDataLoadingThread() override;

    u32 MainThreadEntryFn() override;
    void Stop();
    void WakeUp() { mLoadingEvent.Signal(); }
    [[nodiscard]] bool IsCurrentThread() const;

    /// Has the thread change the language of packages and sounds once no package is loading.
    void SetUpdatingActivelanguage(bool bUpdating);
    [[nodiscard]] bool NeedUpdateActiveLanguage() const { return miFlags & kFlag_UpdateLanguage; }

    void AddUpdatePostPonedRezToken(const RZUpdatePostPonedRez& token);
    void AddPostPonedRezToLoad(const RZPostPonedRezToLoad& record);
    void AddPostPonedRezToUnload(RZResourceDiscardable* pRez, RZResDiscardablePriority_e ePriority);

    /// False if no package holds the resource.
    bool AddResToRefresh(RZResourceDiscardable* pRez, RZResDiscardablePriority_e ePriority);

    /// Queues the entry, merging it with what is already queued for its resource.
    void AddResToProcess(Entry entry, RZResDiscardablePriority_e ePriority);

    /// Queues an operation, to be served from the package that now has the resource's data.
    void ReAddResToProcess(RZResourceDiscardable* pRez, RZResDiscardableType_e eType,
                           RZResDiscardablePriority_e ePriority);

    /// Reads an entry's data and marks it present, whatever the outcome. False comes with a reason.
    [[nodiscard]] static bool LoadDiscardableData(BUStream& stream, const Entry& entry);

    void RegisterLoadingManagerNonBlocking(RZLoadingManager* pManager);
    void UnregisterLoadingManagerNonBlocking(RZLoadingManager* pManager);

private:
    static constexpr s32 kFlag_UpdateLanguage = 0x4;
    static constexpr u32 kNbPriorities = kResDiscardablePriority_Nb;

    // The waiting lists and the queues, under mCSRezThread.
    void InitRezToUnloadTokens(RZPostPonedRezToUnload& record) const;
    void UpdatePostPonedResources();
    void ReleasePostPonedUnloads(RZUpdatePostPonedRez token);
    void ReleasePostPonedLoads(RZUpdatePostPonedRez token);
    void EndPostponement(RZResourceDiscardable* pRez, RZResDiscardableType_e eType,
                         RZResDiscardablePriority_e ePriority);
    void WithdrawFromBatches(Entry& entry);
    void WithdrawFromQueues(const RZResourceDiscardable* pRez);
    [[nodiscard]] bool HasWork(RZResDiscardablePriority_e ePriority) const;

    /// Points the entry at a package that has the data. False if none holds the resource.
    [[nodiscard]] static bool ChooseSource(Entry& entry);

    // The thread's rounds. A count is that of the items done.
    void UpdateActiveLanguage();
    u32 ProcessPriority(RZResDiscardablePriority_e ePriority);
    u32 ProcessMoreUrgent(RZResDiscardablePriority_e ePriority);
    u32 ProcessLoadingManagerPriority(RZResDiscardablePriority_e ePriority, bool bCriticalOnly);
    u32 DrainLoadingManagers(RZResDiscardablePriority_e ePriority, bool bCriticalOnly);
    void TakeBatch(RZResDiscardablePriority_e ePriority);
    bool ProcessBatchEntry(Entry& entry, RZResDiscardablePriority_e ePriority);

    /// Says once why a resource's data could not be read from `file`, and tells the logic.
    void ReportFailure(RZResourceDiscardable& rez, const std::string& file);

    // One item. False means: try again later.
    bool ProcessRes(Entry& entry);
    bool ProcessLoad(Entry& entry);
    static bool ProcessUnload(const Entry& entry);
    bool ProcessRefresh(Entry& entry);

    // The packages' streams.
    [[nodiscard]] static PKPackage* AcquirePackage(Entry& entry, bool& bTryLater);
    static void ReleasePackage(PKPackage* pPackage);
    [[nodiscard]] bool OpenPackageStream(PKPackage& package, RZResDiscardablePriority_e ePriority);
    static void ClosePackageStream(u32 uiPackageId);
    void CloseLastPackageStream();
    static void CloseUnusedStreams();

    s32 miFlags = 0;

    BUArray<RZUpdatePostPonedRez> mUpdatePostPonedRezArray;
    BUArray<RZPostPonedRezToLoad> mPostPonedRezToLoadArray;
    BUArray<RZPostPonedRezToUnload> mPostPonedRezToUnloadArray;
    s32 mpiLoadReqIdToken[kRefRequestableThreads_Count] = {}; ///< Each thread's last ended walk.
    BUArray<Entry> mPendingResToRefresh;
    BUArray<Entry> mResDiscardableToProcess[kNbPriorities];
    BUCriticalSection mCSRezThread; ///< Guards the lists and queues above.

    BUHeapArray<Entry> mpResDiscardableProcessing[kNbPriorities];
    BUCriticalSection mCSProcessingRez; ///< Guards the batches; held while an item is processed.

    u32 muiLastPackageIDProcessedByResThread = 0; ///< Whose stream is open; 0 for none.
    BUWaitableEvent mLoadingEvent;

    BUList<RZLoadingManager> mLoadingManagersNonBlocking;
    BUCriticalSection mCSLoadingManagerNonBlocking;

    // The CRCs of the last lines that this thread said, so that none is said twice.
    static constexpr u32 kSaidMemory = 32;
    static constexpr u32 kMaxLineSize = 512;
    u32 muiSaidCRCs[kSaidMemory] = {};
    u32 muiSaidCount = 0;
};
