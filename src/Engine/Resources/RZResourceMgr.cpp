/*
 * Keeps the engine's resources from registration to destruction. Look-ups go through a table keyed
 * by CRC and type, or through the static handle pool, and mostly hand out a counted usage. When a
 * package goes, its references are withdrawn on the main thread; resources passed to
 * AddResToDelete wait in a queue that Update works through each frame, unresolving them first and
 * deleting them once unused. The queue's lock is taken before the table's lock wherever both are
 * needed. Shutdown stops the threads, unloads the data and only then drops the package references.
 */
#include "Engine/Resources/RZResourceMgr.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZResourceClasses.h"
#include "Platform/Assert.h"

namespace {

// With all 24576 handles in use, 193 buckets would hold about 127 resources each on average.
constexpr u32 kNbTableBuckets = 193;
constexpr u32 kDeleteQueueCapacity = 2048;
constexpr u32 kDeleteQueueGrowth = 512;
// 96 * 1024, used for both threads.
constexpr u32 kThreadStackSize = 98304;
constexpr int kDiscardableThreadPriority = 18;
constexpr int kRequestThreadPriority = 17;

// The chunk ids that this loader signs up for. Some, such as kCMChunkType_Gen_StringTableLibrary,
// have no row in siRezLibChunkSetup, so RZGetLibraryType answers kCMResourceType_Invalid for them.
constexpr CMChunkTypes_e kRegisteredChunks[] = {
    kCMChunkType_Gen_TextureLibrary,
    kCMChunkType_Gen_HierarchyLibrary,
    kCMChunkType_Gen_LogicLibrary,
    kCMChunkType_Gen_GeometryLibrary,
    kCMChunkType_Gen_AudioLibrary,
    kCMChunkType_Gen_HAnimLibrary,
    kCMChunkType_Gen_FontLibrary,
    kCMChunkType_Gen_ParticleLibrary,
    kCMChunkType_Gen_Library15_UNUSED,
    kCMChunkType_Gen_StringTableLibrary,
    kCMChunkType_Gen_Library20_UNUSED,
    kCMChunkType_Gen_BinaryDataLibrary,
    kCMChunkType_Gen_HeightMapLibrary,
    kCMChunkType_Gen_ParamTreeLibrary,
    kCMChunkType_Gen_ParamGraphLibrary,
    kCMChunkType_Gen_CutSceneLibrary,
    kCMChunkType_Gen_AudioSoundLibrary,
    kCMChunkType_Gen_AudioCueLibrary,
    kCMChunkType_Gen_Library30_UNUSED,
    kCMChunkType_Gen_AudioCategoryLibrary,
    kCMChunkType_Gen_AudioRPCLibrary,
    kCMChunkType_Gen_MaterialAnimLibrary,
    kCMChunkType_Gen_MotionTrailLibrary,
    kCMChunkType_Gen_BSplineLibrary_REMOVED,
    kCMChunkType_Gen_CurveLibrary,
    kCMChunkType_Gen_ParamBlockLibrary,
    kCMChunkType_Gen_AudioReverbLibrary,
    kCMChunkType_Gen_AnimCueLibrary,
    kCMChunkType_Gen_AnimTreeLibrary,
    kCMChunkType_Gen_TextStyleLibrary,
    kCMChunkType_Gen_ResourcesListLibrary,
    kCMChunkType_Gen_CityBlockLibrary,
    kCMChunkType_Gen_AudioInterleavedStreamsLibrary,
    kCMChunkType_Gen_WwiseAudioLibrary,
    kCMChunkType_Gen_DecalLibrary,
    kCMChunkType_Gen_WwiseAudioCutsceneLibrary,
    kCMChunkType_Gen_WwiseMediaLibrary,
    kCMChunkType_Gen_SequenceLibrary,
};

// A filled slot is not enough: the resource must have a valid handle, and its own reference list,
// which spans all packages that share it, must contain an entry for this package.
bool IsListed(const RZRef& ref, u32 uiPackageId)
{
    if (!ref.pRez || ref.pRez->GetHandle() == kResourceHandleInvalid)
        return false;
    for (const RZRef* pRef = ref.pRez->mpRefList; pRef; pRef = pRef->pNext) {
        if (pRef->uiPakID == uiPackageId)
            return true;
    }
    return false;
}

void DropSecondStage(RZResource& rez)
{
    RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(&rez);
    if (pDiscardable && rez.HasResFlag(kRZFlag_DataPresent))
        pDiscardable->UnloadDiscardableData();
}

/// At shutdown, whoever still uses the resource. A second visit finds nothing to do.
void ForceUnload(RZResource& rez, s32 iUnloadIfFlags)
{
    // The flag is cleared and its former state tested in one step, so a resource shared by two
    // packages is unresolved on the first visit only.
    if (rez.RemoveResFlags(kRZFlag_Resolved) & kRZFlag_Resolved)
        rez.UnresolveCRC();
    DropSecondStage(rez);
    if (rez.HasResFlag(iUnloadIfFlags))
        rez.Unload();
    rez.RemoveResFlags(kRZFlag_Loaded | kRZFlag_DataPresent);
}

} // namespace

BUHandle<RZResource, RZResourceMgrBC::kMaxResources> RZResourceMgrBC::sHandles;

RZResourceMgrBC::RZResourceMgrBC()
    : mResToDelete(kDeleteQueueCapacity, kDeleteQueueGrowth, true), mResourceTable(kNbTableBuckets)
{
    // The qualifier is needed, as this class's own Register, which takes a resource, hides the one
    // in LDLoader.
    for (const CMChunkTypes_e eChunk : kRegisteredChunks)
        LDLoader::Register(eChunk);
    RZStaticInitClasses();
}

RZResourceMgrBC::~RZResourceMgrBC()
{
    // The threads use members that are destroyed before they are.
    StopThreads();
}

bool RZResourceMgrBC::StartResourceThreads()
{
    // Each result is stored before the two are combined, so a failure of the first thread does not
    // keep the second from being started.
    const bool bLoaderStarted = mDiscardableDataLoadingThread.StartThread(
        kDiscardableThreadPriority, kThreadStackSize, "Discardable Data Loader");
    const bool bRequestsStarted = mRefResourceProcessRequestThread.StartThread(
        kRequestThreadPriority, kThreadStackSize, "RefRes Request Async Processing");
    return (bLoaderStarted && bRequestsStarted) || BUFail("a loading thread could not be started");
}

void RZResourceMgrBC::Update(float /*fDeltaT*/)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    // Goes first, so that the unresolve requests it pushes are already waiting when the request
    // thread is signalled below.
    UpdateResToDelete();
    mRefResourceProcessRequestThread.Signal();
    mDiscardableDataLoadingThread.WakeUp();
}

// Reached from Terminate and again from the destructor, so stopping a thread that has already
// stopped must stay harmless.
void RZResourceMgrBC::StopThreads()
{
    mRefResourceProcessRequestThread.Stop();
    mDiscardableDataLoadingThread.Stop();
}

void RZResourceMgrBC::Terminate()
{
    // The order matters. UnloadAllRes walks the packages and the delete queue without locks, so
    // the threads must be gone, and it finds resources through the package references, so those
    // are removed last.
    StopThreads();
    UnloadAllRes();
    RemoveAllPackagesRef();
}

void RZResourceMgrBC::RequestLanguageUpdate()
{
    // Set before the wake-up, so that the thread finds the request when it runs.
    mDiscardableDataLoadingThread.SetUpdatingActivelanguage(true);
    mDiscardableDataLoadingThread.WakeUp();
}

void RZResourceMgrBC::SendMessage(u32 uiMsgID, void* pMsgData) const
{
    if (mhLogicHandle != kGameObjHandleInvalid)
        gpGameObjMgrPtr->SendMessage(mhLogicHandle, uiMsgID, pMsgData);
}

// Look-up

void RZResourceMgrBC::Register(RZResource* pRez)
{
    const BUScopedLock lock(mCSResTable);
    mResourceTable.Insert(pRez);
}

void RZResourceMgrBC::Unregister(RZResource* pRez)
{
    const BUScopedLock lock(mCSResTable);
    mResourceTable.Remove(pRez);
}

RZResource* RZResourceMgrBC::GetResourceByCRC(u32 uiType, u32 uiCRC, bool)
{
    const BUScopedLock lock(mCSResTable);
    // The first key is a sum that wraps at 32 bits and is not unique: CRC 100 with type 5 and CRC
    // 101 with type 4 both give 105. The type as second key tells them apart. The usage is taken
    // under the lock, so Unregister cannot come in between.
    RZResource* pRez = mResourceTable.Get(uiCRC + uiType, uiType);
    if (pRez)
        pRez->Get();
    return pRez;
}

// Takes no usage, unlike GetResourceByCRC, so the resource may be gone by the time the handle is
// used.
ResourceHandle RZResourceMgrBC::GetResourceHandleByCRC(u32 uiType, u32 uiCRC, bool)
{
    const BUScopedLock lock(mCSResTable);
    const RZResource* pRez = mResourceTable.Get(uiCRC + uiType, uiType);
    return pRez ? pRez->GetHandle() : kResourceHandleInvalid;
}

// Asks the handle pool and not the table, so a resource that Unregister has taken out can still be
// found while its handle is live.
RZResource* RZResourceMgrBC::GetRes(ResourceHandle hResource, bool)
{
    RZResource* pRez = sHandles.GetObj(hResource);
    if (pRez)
        pRez->Get();
    return pRez;
}

u32 RZResourceMgrBC::GetResourceCount(u32 uiType)
{
    if (uiType == kResourceTypeAny)
        return mResourceTable.GetCount();

    const BUScopedLock lock(mCSResTable);
    u32 uiCount = 0;
    for (const RZResource* pRez : mResourceTable)
        uiCount += pRez->muiType == uiType ? 1 : 0;
    return uiCount;
}

u32 RZResourceMgrBC::GetResourcesHandle(ResourceHandle* phResArray, u32 uiResSize, u32 uiType)
{
    const BUScopedLock lock(mCSResTable);
    u32 uiWritten = 0;
    for (const RZResource* pRez : mResourceTable) {
        // Tested before writing, so a size of 0 writes nothing. A result equal to uiResSize may
        // mean that the list was cut short.
        if (uiWritten == uiResSize)
            break;
        if (uiType == kResourceTypeAny || pRez->muiType == uiType)
            phResArray[uiWritten++] = pRez->GetHandle();
    }
    return uiWritten;
}

// Meant for reading in portions. With 10 listed references, a start of 0 and room for 4, it writes
// 4, stops at index 4 and reports 6 left; the next call starts at 10 - 6 = 4. An unknown package
// or a type out of range returns 0 and leaves puiRefsLeft unwritten.
u32 RZResourceMgrBC::GetResourcesByPackage(u32 uiPackageId, ResourceHandle* phResArray,
                                           CMResourceTypes_e eType, u32 uiStartIndex,
                                           u32 uiMaxCount, u32* puiRefsLeft)
{
    RZPackageRez* pRez = GetPackageRez(uiPackageId);
    if (!pRez || eType >= RZPackageRez::kNbTypes)
        return 0;

    const std::span<const RZRef> refs = pRez->GetRefs(eType);
    u32 uiWritten = 0;
    u32 uiIndex = uiStartIndex;
    for (; uiIndex < refs.size(); ++uiIndex) {
        if (!IsListed(refs[uiIndex], uiPackageId))
            continue;
        if (uiWritten == uiMaxCount)
            break;
        phResArray[uiWritten++] = refs[uiIndex].pRez->GetHandle();
    }
    if (puiRefsLeft)
        *puiRefsLeft = static_cast<u32>(refs.size()) - uiIndex;
    return uiWritten;
}

RZResource* RZResourceMgrBC::CreateRuntimeRessource(u32 uiPackageId, u32 uiRezTypeId, u32 uiRezCRC,
                                                    u32 uiPostLoadDataCRC, const char* /*pszName*/)
{
    if (uiRezTypeId >= kCMResourceType_BaseCount)
        return nullptr;

    // Held from the search to the insertion, so two threads asking for the same resource cannot
    // both create it. GetResourceByCRC takes the same lock again, which therefore has to be
    // re-entrant.
    const BUScopedLock lock(mCSResTable);
    if (RZResource* pExisting = GetResourceByCRC(uiRezTypeId, uiRezCRC)) {
        pExisting->Get();
        return pExisting;
    }

    const BUScopedHeap heap(siRezLibChunkSetup[uiRezTypeId].eHeap);
    BUOwned<RZResource> pRez(RZCreateResource(uiRezTypeId, uiRezCRC));
    // Until Release at the end, pRez owns the object, so a failure to get a handle destroys it
    // before it has entered the table.
    if (!pRez || !pRez->TakeHandle())
        return nullptr;
    pRez->Get();
    if (RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(pRez.Get()))
        pDiscardable->muiPostLoadDataCRC = uiPostLoadDataCRC;
    if (uiRezTypeId == kCMResourceType_AudioBank)
        static_cast<RZAudioBankBase*>(pRez.Get())->muiOriginalPakId = uiPackageId;
    mResourceTable.Insert(pRez.Get());
    return pRez.Release();
}

// Removal

void RZResourceMgrBC::RemovePackageRef(u32 uiPackageId, bool)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    if (RZPackageRez* pPackageRez = GetPackageRez(uiPackageId)) {
        const BUScopedLock deleteLock(mCSResToDelete);
        const BUScopedLock tableLock(mCSResTable);
        pPackageRez->ForEachRef([this](RZRef& ref) { RemoveRezRef(ref); });
        for (BUHeapArray<RZResource*>& preloaded : pPackageRez->pppAutoPreloadRez) {
            for (RZResource*& pRez : preloaded) {
                // The data was acquired only if the preload list had been processed, so only then
                // is there something to give back. This precedes the release of the usage, which
                // may be the last.
                if (pPackageRez->bAutoPreloadRezProcessed)
                    ReleaseDiscardableData(pRez, false);
                RZSafeRelease(pRez);
            }
        }
        mppPackageRez[uiPackageId].Reset();
        // Stays set until UpdateResToDelete has emptied the queue or found it stuck.
        mbFreeingPackageResources |= !mResToDelete.IsEmpty();
    }
    mbKillPackageProcessStarted = false;
}

// Unlinks one package's reference from a resource that other packages may still share. The usage
// is released last, because the steps before it still need the resource.
void RZResourceMgrBC::RemoveRezRef(RZRef& ref)
{
    ref.pRez->RemoveRef(&ref);

    // The data was left to this package's own pass, which a failed load never reaches.
    RZResourceDiscardable* pRez = RZResourceDiscardable::From(ref.pRez);
    if (pRez && pRez->MustLoad() && !pRez->IsPending()) {
        mDiscardableDataLoadingThread.ReAddResToProcess(pRez, kResDiscardableType_Load,
                                                        kResDiscardablePriority_Medium);
    }
    RZSafeRelease(ref.pRez);
}

void RZResourceMgrBC::RemoveAllPackagesRef()
{
    for (u32 uiPackageId = 0; uiPackageId < kMaxPackages; ++uiPackageId)
        RemovePackageRef(uiPackageId);
}

void RZResourceMgrBC::AddResToDelete(RZResource* pRez)
{
    const BUScopedLock lock(mCSResToDelete);
    // The flag keeps a resource from being queued twice, which would have UpdateResToDelete delete
    // it twice. A repeated call also leaves the first time stamp alone.
    if (pRez->AddResFlags(kRZFlag_OnDeleteQueue) & kRZFlag_OnDeleteQueue)
        return;
    pRez->StampLastUse();
    mResToDelete.Append(pRez);
}

void RZResourceMgrBC::UpdateResToDelete()
{
    if (mResToDelete.IsEmpty())
        return;

    const BUScopedLock deleteLock(mCSResToDelete);
    BUScopedLock requestLock(GetRequestListLock());
    u32 uiNbKept = 0;
    bool bAnyDelayed = false;

    // By index, as a resource that goes may queue others.
    for (u32 i = 0; i < mResToDelete.GetCount(); ++i) {
        RZResource* pRez = mResToDelete[i];
        // A resolved resource that nobody needs loaded is first unresolved and stays queued; a
        // later pass, finding the flag gone, goes on to the delay and the usage count.
        if (pRez->GetResRefArray()->GetLoadCount() == 0 && pRez->HasResFlag(kRZFlag_Resolved)) {
            // Resources that name each other hold each other's usages until this is done.
            pRez->RemoveResFlags(kRZFlag_Resolved);
            mRefResourceProcessRequestThread.PushUnresolveRequest(RZRefResource(pRez));
        } else if (!pRez->IsDeleteDelayOver()) {
            bAnyDelayed = true;
        } else if (pRez->miRefCount == 0) {
            DropSecondStage(*pRez);
            pRez->Unload();
            delete pRez;
            continue;
        }
        // Closes the gaps in place: if the second of A, B, C is deleted, C moves to index 1 and
        // the count becomes 2. The write index never passes i, so no unread entry is overwritten.
        mResToDelete[uiNbKept++] = pRez;
    }
    requestLock.Release();
    mResToDelete.SetCount(uiNbKept);

    // CheckResourceLeak stands first so that it records the count on each pass, even when a delay
    // is running. If 5 entries remain after a pass that also left 5, and none is waiting for its
    // delay, the flag is cleared and package loads are no longer held up.
    const bool bStuck = CheckResourceLeak() && !bAnyDelayed;
    if (uiNbKept == 0 || bStuck)
        mbFreeingPackageResources = false;
}

/// True if the queue has not moved, so that what is left is held by somebody else.
bool RZResourceMgrBC::CheckResourceLeak()
{
    // The exchange stores the new count and yields the old one: 7 then 5 gives false, 5 then 5
    // gives true.
    return std::exchange(muiLastNbResToDelete, mResToDelete.GetCount()) == mResToDelete.GetCount();
}

void RZResourceMgrBC::UnloadAllRes()
{
    for (const BUOwned<RZPackageRez>& pPackageRez : mppPackageRez) {
        if (!pPackageRez)
            continue;
        // Keeps the later RemovePackageRef from releasing second-stage data that is dropped here.
        pPackageRez->bAutoPreloadRezProcessed = false;
        pPackageRez->ForEachRef([](RZRef& ref) { ForceUnload(*ref.pRez, kRZFlag_Loaded); });
    }
    // Covers the queued resources that no package refers to any more.
    for (u32 i = 0; i < mResToDelete.GetCount(); ++i)
        ForceUnload(*mResToDelete[i], kRZFlag_Loaded | kRZFlag_MaterialsUnloaded);
    mResToDelete.Clear();
}
