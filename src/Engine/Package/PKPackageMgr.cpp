/*
 * Keeps each package both in a slot for its ID and in one list, and counts two kinds of reference
 * on it: load and activation. A package takes one load reference on each of its dependencies when
 * it is created or revived, and gives them back when its own last one goes; activation is passed
 * on in the same way. LoadPackage only creates and queues, and UnloadPackage only marks and
 * deactivates, so loading and destruction happen in later updates. A kill of the package being
 * loaded is held in mbKillLoadingPackage until that load is collected.
 */
#include "Engine/Package/PKPackageMgr.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Package/PKPackage.h"
#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <vector>

namespace {

constexpr u32 kEnvHashBuckets = 109;

} // namespace

PKPackageMgrBC::PKPackageMgrBC() : mEnvCRCHash(kEnvHashBuckets)
{
    // The built-in descriptions come first, so that the main package can be requested before any
    // list has been read.
    CreateBuiltInInfos();
    Register(kCMChunkType_Gen_PackagesInfo);
}

PKPackageMgrBC::~PKPackageMgrBC()
{
    while (PKPackage* pPackage = mPackageList.PopFront())
        Delete(pPackage);
    // The embedded description is a member of the manager, and pooled ones go with their pool, so
    // only records made singly with new are deleted.
    for (const PKPackageInfo* pInfo : std::span(mpPackagesInfo).subspan(kPackageID_Main))
        if (pInfo && !(pInfo->uiLoadFlags & PKPackageInfo::kLoadFlag_Pooled))
            delete pInfo;
}

PKPackage* PKPackageMgrBC::LoadPackage(u32 uiPackageID, GameObjHandle hNotifyHandle,
                                       u32 uiLoadFlags, LoadingPriorities_e uiPriority,
                                       const void* pPakDataInMem, u32 uiPakDataInMemSize)
{
    const PKPackageInfo* pInfo = GetPackageInformation(uiPackageID);
    if (!pInfo) {
        // The request fails as a load fails, so that its requester does not wait for ever.
        if (uiPackageID < kMaxPackages && !mUnlistedRequests.test(uiPackageID)) {
            // Reported once per ID, until UnloadPackage clears the bit.
            HostReportFailure("cannot load package %u: the disc does not list it (%s)", uiPackageID,
                              DescribeListings().c_str());
            mUnlistedRequests.set(uiPackageID);
        }
        return nullptr;
    }
    if (PKPackage* pExisting = GetPackage(uiPackageID)) {
        UnkillPackage(uiPackageID);
        return pExisting;
    }

    // Dependencies are queued before the package that needs them, so they load first. They get
    // none of the caller's flags, only those of their own descriptions. The recursion ends because
    // StoreInfo admits no cycle.
    for (const u16 uiDependency : pInfo->GetDependencies())
        LoadPackage(uiDependency, hNotifyHandle, 0, uiPriority);

    auto* pPackage = new PKPackage;
    pPackage->Preload(uiPackageID, hNotifyHandle, uiLoadFlags | pInfo->GetLoadFlags(), uiPriority,
                      pInfo->uiCachePriority, pPakDataInMem, uiPakDataInMemSize);
    pPackage->muiPackagePausableMask = pInfo->uiPackagePausableMask;
    AppendToList(pPackage);
    mpPackageArray[uiPackageID] = pPackage;
    mPackageLoadQueue.Append(pPackage);
    return pPackage;
}

std::string PKPackageMgrBC::DescribeListings() const
{
    std::vector<const char*> names;
    for (u32 uiID = 0; uiID < kMaxPackages; ++uiID) {
        if (mListingPackages.test(uiID) && mpPackagesInfo[uiID])
            names.push_back(mpPackagesInfo[uiID]->zName);
    }
    // The main package is where a disc lists its packages; without a list, that is what is wrong.
    if (names.empty())
        return std::string(mpPackagesInfo[kPackageID_Main]->zName) + " lists no packages";
    std::string text;
    // Three names give "A, B and C do not list it", one gives "A does not list it". The first name
    // is tested for before the last, so a lone name gets no "and".
    for (size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
    return text + (names.size() == 1 ? " does not list it" : " do not list it");
}

// Dependencies are created before their dependents, so they stand ahead of them in the list; Free
// needs that order.
void PKPackageMgrBC::AppendToList(PKPackage* pPackage)
{
    PKPackage* pLast = mPackageList.GetHead();
    if (!pLast)
        return mPackageList.PushFront(pPackage);
    while (pLast->GetNext())
        pLast = pLast->GetNext();
    pLast->SetNext(pPackage);
}

void PKPackageMgrBC::UnloadPackage(u32 uiPackageID)
{
    if (uiPackageID < kMaxPackages)
        mUnlistedRequests.reset(uiPackageID);
    PKPackage* pPackage = GetPackage(uiPackageID);
    // A second unload of a package already on its way out must not give its dependencies'
    // references back twice.
    if (!pPackage || IsPackageUnloading(uiPackageID))
        return;
    // A package that is not unloading holds a reference: the last one kills it.
    const int iLeft = AtomicDecrement(&pPackage->miLoadRefCount);
    BUAssert(iLeft >= 0);
    if (iLeft > 0)
        return;

    KillPackage(uiPackageID);
    for (const u16 uiDependency : pPackage->GetDependencies())
        UnloadPackage(uiDependency);
}

void PKPackageMgrBC::ReloadPackage(u32 uiPackageID, GameObjHandle, u32 uiLoadFlags,
                                   LoadingPriorities_e uiPriority)
{
    PKPackage* pPackage = GetPackage(uiPackageID);
    if (!pPackage)
        return;
    pPackage->SetLoadFlags(uiLoadFlags);
    pPackage->muiLoadingPriority = uiPriority;
    // DestroyAndNotify reads this mark, the flags and the priority when the old package goes, and
    // only then asks for the new load. While others hold references, that waits for the last of
    // them.
    pPackage->AddFlags(kPKFlag_ReloadRequested);
    UnloadPackage(uiPackageID);
}

void PKPackageMgrBC::KillPackage(u32 uiPackageID)
{
    PKPackage* pPackage = GetPackage(uiPackageID);
    if (!pPackage)
        return;
    // The loading thread may still be at work on this one. CollectLoadingPackage calls here again
    // once mpLoadingPackage is null, and then the other branch runs.
    if (pPackage == mpLoadingPackage) {
        mbKillLoadingPackage = true;
    } else {
        pPackage->AddFlags(kPKFlag_Killed);
        pPackage->Activate(false);
    }
}

void PKPackageMgrBC::UnkillPackage(u32 uiPackageID)
{
    PKPackage* pPackage = GetPackage(uiPackageID);
    if (!pPackage)
        return;
    AtomicIncrement(&pPackage->miLoadRefCount);
    if (!IsPackageUnloading(uiPackageID))
        return;

    if (pPackage == mpLoadingPackage)
        mbKillLoadingPackage = false;
    pPackage->RemoveFlags(kPKFlag_Killed);
    // A count still above zero means that someone wants the package active.
    if (pPackage->miActivateRefCount > 0)
        pPackage->Activate(true);

    // The last unload gave these references back, even if the kill itself was still to come.
    for (const u16 uiDependency : pPackage->GetDependencies())
        UnkillPackage(uiDependency);
}

bool PKPackageMgrBC::IsPackageKilled(u32 uiPackageID) const
{
    const PKPackage* pPackage = GetPackage(uiPackageID);
    return !pPackage || pPackage->HasFlag(kPKFlag_Killed);
}

bool PKPackageMgrBC::IsPackageUnloading(u32 uiPackageID) const
{
    const PKPackage* pPackage = GetPackage(uiPackageID);
    return pPackage && (pPackage->HasFlag(kPKFlag_Killed) ||
                        (pPackage == mpLoadingPackage && mbKillLoadingPackage));
}

bool PKPackageMgrBC::ActivatePackage(u32 uiPackageID)
{
    PKPackage* pPackage = GetPackage(uiPackageID);
    if (!pPackage || pPackage->HasFlag(kPKFlag_LoadFailed))
        return false;
    // Only the step from 0 to 1 activates, dependencies first; DeactivatePackage goes the other
    // way round, the package before what it needs.
    if (AtomicIncrement(&pPackage->miActivateRefCount) > 1)
        return true;

    for (const u16 uiDependency : pPackage->GetDependencies())
        ActivatePackage(uiDependency);
    pPackage->Activate(true);
    return true;
}

bool PKPackageMgrBC::DeactivatePackage(u32 uiPackageID, bool bKeepLogicStates)
{
    PKPackage* pPackage = GetPackage(uiPackageID);
    if (!pPackage || !pPackage->HasFlag(kPKFlag_Finished) || pPackage->miActivateRefCount == 0)
        return false;
    if (AtomicDecrement(&pPackage->miActivateRefCount) > 0)
        return true;

    if (bKeepLogicStates)
        pPackage->AddFlags(kPKFlag_KeepLogicStates);
    else
        pPackage->RemoveFlags(kPKFlag_KeepLogicStates);
    pPackage->Activate(false);
    for (const u16 uiDependency : pPackage->GetDependencies())
        DeactivatePackage(uiDependency, false);
    return true;
}

void PKPackageMgrBC::GlobalPause(u32 uiMask)
{
    if (std::exchange(muiGlobalPausedMask, uiMask) == uiMask)
        return;
    for (PKPackage* pPackage : mPackageList)
        pPackage->ApplyPauseMasks();
}

bool PKPackageMgrBC::UpdateActiveLanguage(bool bWaitForLoading)
{
    if (bWaitForLoading && !IsIdle())
        return false;

    // Reading strings takes a while, in which the main thread must not destroy that package.
    mDeletionCS.Enter();
    // The usage count holds the package while the lock is released for the slow part:
    // WaitAndUnlink unlinks only at a count of zero, tested under this lock. GetNext runs with the
    // lock held again, so the link cannot change under it.
    for (PKPackage* pPackage = mPackageList.GetHead(); pPackage; pPackage = pPackage->GetNext()) {
        pPackage->IncLockStreamUsageCount();
        mDeletionCS.Leave();
        pPackage->UpdateActiveLanguage();
        mDeletionCS.Enter();
        pPackage->DecLockStreamUsageCount();
    }
    mDeletionCS.Leave();
    return true;
}

void PKPackageMgrBC::RemoveCRCFromPak(u32 uiPackageID)
{
    mEnvCRCHash.Cleanup(
        [=](u32, EnvironmentHandle hEnv) { return EnvironmentHandleGetPak(hEnv) == uiPackageID; });
}
