/*
 * Runs the logic instances of each frame and keeps the list of those that are active. Register and
 * Unregister maintain the entries, and Update sorts those with work into jobs or main-thread
 * lists, then runs the lists in a fixed order. GetConstructor finds class constructors in the
 * logic module and remembers the answers. Finished instances are only flagged during a frame and
 * leave the list in ProcessInstanceToRemove. mEntryLock guards the entries and mClassLock the
 * constructors.
 */
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/MTJobUpdateLogic.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <utility>

namespace {

constexpr u32 kAllJobGroups = 0xFFFF;

/// Hands one frame's instances to the scheduler, with all dependency groups open while it lives.
class JobPusher {
public:
    explicit JobPusher(float fDeltaT) : mpBatch(new MTJobUpdateLogicBatch(fDeltaT))
    {
        gpThreadMgrPtr->EnableMultipleDependencyGroupPush(kAllJobGroups);
    }

    // The batch has to be pushed before the groups are closed, as it belongs to the same round of
    // pushes. An empty batch is never handed over, so it is deleted here; otherwise the scheduler
    // takes it.
    ~JobPusher()
    {
        if (mpBatch->muiNbLogics > 0)
            gpThreadMgrPtr->PushJob(mpBatch);
        else
            delete mpBatch;
        gpThreadMgrPtr->DonePushingMultipleDependencyGroup(kAllJobGroups);
    }

    /// False for an instance that depends on nothing, and when the scheduler has no more room.
    bool Push(GLLogicInstance* pInstance)
    {
        // Such an instance has no ordering to keep against other jobs, so it is refused and the
        // caller puts it in mUpdateAtOnce.
        if (pInstance->muiJobDepGroup == MTJob::kNoGroup && pInstance->muiJobDepGroupMask == 0)
            return false;
        // The shared batch is tried first; only an instance that it refuses costs a job of its
        // own.
        if (mpBatch->Add(pInstance))
            return true;
        // Counts single jobs only, not the batch.
        if (muiJobCount == kMaxJobs)
            return false;
        ++muiJobCount;
        gpThreadMgrPtr->PushJob(new MTJobUpdateLogic(pInstance, mpBatch->mfDeltaT));
        return true;
    }

private:
    // Half the scheduler's room for parked jobs, which leaves the rest for other users.
    static constexpr u32 kMaxJobs = MTThreadMgr::kMaxParkedJobs / 2;

    MTJobUpdateLogicBatch* mpBatch;
    u32 muiJobCount = 0;
};

// Clearing afterwards matters: the lists persist between frames, and an instance left in one would
// be updated again next frame.
void UpdateAndClear(BUArray<GLLogicInstance*>& list, float fDeltaT)
{
    GLUpdateInstances(list.Span(), fDeltaT);
    list.Clear();
}

} // namespace

// A remembered answer of the logic module, keyed by the CRC of the class name. A null pfnConstruct
// is an answer too: the module was asked and has no such class.
struct GLLogicMgrImp::GLLogicConstructor : BUListNode<GLLogicConstructor> {
    BU_POOLED(GLLogicConstructor, 16, 256, 64, kMemoryHeap_Main);

    [[nodiscard]] u32 GetKey() const { return uiClassCRC; }

    u32 uiClassCRC = 0;
    GLConstructorFn pfnConstruct = nullptr;
};

// The instance points back at its entry, so that pointer must follow when the entry changes place.
// Otherwise Unregister would release whatever had moved into the old slot.
void GLLogicEntry::OnMoved()
{
    pLogicInstance->mpEntry = this;
}

GLLogicMgrImp::GLLogicMgrImp() : mConstructors(kConstructorBuckets)
{
    // The pools must be ready before the first new of these types, which GetConstructor and
    // JobPusher perform later.
    GLLogicConstructor::StaticInit();
    MTJobUpdateLogic::StaticInit();
    MTJobUpdateLogicBatch::StaticInit();
}

GLLogicMgr::GLLogicMgr()
{
    MTJobPostMessage::StaticInit();
}

GLLogicMgrImp::~GLLogicMgrImp()
{
    for (GLLogicConstructor* pConstructor : mConstructors)
        delete pConstructor;
}

GLConstructorFn GLLogicMgrImp::GetConstructor(const char* pszClassName)
{
    // Without a module nothing is cached, and only the first call warns, whichever class it asks
    // for.
    if (!gpEngineMgrPtr->mGLGetLogicFn) {
        if (!std::exchange(mbToldOfNoModule, true))
            HostWarn("the disc's objects have logic classes (\"%s\" among them), but the disc has "
                     "no logic module L:/gamelogic.rso; they go on without their logic",
                     pszClassName);
        return nullptr;
    }

    const u32 uiCRC = BUCRCGenerate(pszClassName);
    // Held from the lookup to the insertion, so that two threads asking for the same new class
    // can't both insert it.
    const BUScopedLock lock(mClassLock);
    GLLogicConstructor* pKnown = mConstructors.Get(uiCRC);
    if (!pKnown) {
        pKnown = new GLLogicConstructor;
        pKnown->uiClassCRC = uiCRC;
        pKnown->pfnConstruct = gpEngineMgrPtr->mGLGetLogicFn(pszClassName);
        // Inserted even when the constructor is null, so a missing class is asked for and warned
        // about only once.
        mConstructors.Insert(pKnown);
        if (!pKnown->pfnConstruct)
            HostWarn("the logic module has no class \"%s\"", pszClassName);
    }
    return pKnown->pfnConstruct;
}

void GLLogicMgrImp::Register(GLLogicInstance* pInstance)
{
    const BUScopedLock lock(mEntryLock);
    // Once for each activation: a second entry would outlive the instance.
    BUAssert(!pInstance->mpEntry);
    // Directs any memory that the entry array needs while growing to the main heap, whichever heap
    // the caller has current.
    const BUScopedHeap heap(kMemoryHeap_Main);
    pInstance->mpEntry = mLogicEntries.AcquireEntry();
    *pInstance->mpEntry = {.pLogicInstance = pInstance};
}

void GLLogicMgrImp::Unregister(GLLogicInstance* pInstance)
{
    const BUScopedLock lock(mEntryLock);
    BUAssert(!pInstance->mpEntry || pInstance->mpEntry->pLogicInstance == pInstance);
    // Clears the back pointer as the entry is released, so a second call finds null and does
    // nothing.
    if (pInstance->mpEntry)
        mLogicEntries.ReleaseEntry(std::exchange(pInstance->mpEntry, nullptr));
}

// Jobs may run beside the first two lists, since they are released when the sorting ends. The wait
// in the middle makes the late and last lists see the finished results of all jobs.
void GLLogicMgrImp::Update(float fDeltaT)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    // The lists hold on to the instances safely, as objects are deleted only between phases.
    UpdateLogicEntryArray(fDeltaT);
    UpdateAndClear(mUpdateAtOnce, fDeltaT);
    UpdateAndClear(mUpdateList, fDeltaT);
    gpThreadMgrPtr->MainWorkerBlockUntilDone();
    UpdateAndClear(mLateUpdateList, fDeltaT);
    UpdateAndClear(mLastUpdateList, fDeltaT);
}

/// Only sorts the instances: no logic runs meanwhile that could move the entries.
void GLLogicMgrImp::UpdateLogicEntryArray(float fDeltaT)
{
    constexpr u32 kHasWork = GLLogicInstance::kFlag_TransitionRequested |
                             GLLogicInstance::kFlag_HasStateUpdate |
                             GLLogicInstance::kFlag_HasPostLogicUpdate;
    // Declared before the lock and so destroyed after it: mEntryLock is already free when the
    // destructor pushes the batch and closes the groups.
    JobPusher jobs(fDeltaT);
    const BUScopedLock lock(mEntryLock);
    for (const GLLogicEntry& entry : mLogicEntries) {
        GLLogicInstance* pInstance = entry.pLogicInstance;
        if (!pInstance || !pInstance->HasFlag(kHasWork))
            continue;
        const bool bTaken = pInstance->HasFlag(kLogicUpdate_AsJob) ? jobs.Push(pInstance)
                                                                   : AddToUpdateList(pInstance);
        // Takes what the scheduler or a full list refused, so no instance with work misses its
        // frame.
        if (!bTaken)
            mUpdateAtOnce.Append(pInstance);
    }
}

bool GLLogicMgrImp::AddToUpdateList(GLLogicInstance* pInstance)
{
    // Last wins over late: an instance with both flags goes to mLastUpdateList.
    auto& list = pInstance->HasFlag(kLogicUpdate_Last)   ? mLastUpdateList
                 : pInstance->HasFlag(kLogicUpdate_Late) ? mLateUpdateList
                                                         : mUpdateList;
    if (list.IsFull())
        return false;
    list.Append(pInstance);
    return true;
}

void GLLogicMgrImp::ProcessInstanceToRemove()
{
    const BUScopedLock lock(mEntryLock);
    // The flag spares a scan of all entries when nothing has finished; the exchange resets it for
    // the next round.
    if (std::exchange(mbHasFinishedInstances, false)) {
        for (const GLLogicEntry& entry : mLogicEntries) {
            if (entry.IsUsed() && entry.pLogicInstance->HasFlag(GLLogicInstance::kFlag_Finished))
                Unregister(entry.pLogicInstance);
        }
    }
    // Runs even when nothing finished, as calls to Unregister elsewhere leave gaps too. It comes
    // after the loop because moving entries during the walk could skip some.
    mLogicEntries.Defrag();
}
