/*
 * Drives the packages from the main thread: each update runs them, deletes waiting objects,
 * destroys killed packages, then starts at most one load. Loading runs on a thread of its own, and
 * the package's flags tell ProcessLoadQueue when mpLoadingPackage can be collected. Destruction
 * goes through PrepareToDestroy, which may put it off to a later update, then WaitAndUnlink, which
 * blocks until the package is out of use, and Delete. At shutdown, Free ends the current load and
 * takes the last two steps for all packages.
 */
#include "API/APIPackage.h"
#include "BaseUtils/BUAssert.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageLoadingThread.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr s64 kPollMs = 1;

/// How long a loading thread is given to notice that the engine quits.
constexpr s64 kShutdownGraceMs = 500;

bool IsInUse(const PKPackage& package)
{
    return package.miLockStreamUsageCount > 0 ||
           (package.HasFlag(kPKFlag_LoadThreadRunning) && !package.HasFlag(kPKFlag_LoadFailed));
}

} // namespace

void PKPackageMgrBC::Update(float fDeltaT, bool bIgnorePackageKillingProcessForLoad)
{
    // The frame drives the packages; their loading threads only read them and report back.
    BUAssert(GEEngineMgr::IsOnMainThread());
    for (PKPackage* pPackage : mPackageList) {
        pPackage->Update();
        pPackage->UpdateEnvironment(fDeltaT);
    }
    KillPendingGameObjects(false);
    DestroyKilledPackages();
    // Comes after the destruction: a killed package that goes in this update has left the queue by
    // now, so its load is not started.
    ProcessLoadQueue(bIgnorePackageKillingProcessForLoad);
}

void PKPackageMgrBC::ProcessLoadQueue(bool bIgnorePackageKillingProcess)
{
    if (gpEngineMgrPtr->mbQuit)
        return;
    if (mpLoadingPackage) {
        if (mpLoadingPackage->HasFlag(kPKFlag_Loading))
            return;
        CollectLoadingPackage();
    }

    const bool bFreeing = gpResourceMgrPtr->mbFreeingPackageResources ||
                          gpResourceMgrPtr->mbKillPackageProcessStarted;
    if ((bFreeing && !bIgnorePackageKillingProcess) || mPackageLoadQueue.IsEmpty())
        return;

    // One package loads at a time.
    BUAssert(!mpLoadingPackage);
    mpLoadingPackage = mPackageLoadQueue[0];
    mPackageLoadQueue.RemoveIndexOrdered(0);
    mpLoadingPackage->StartLoad();
}

void PKPackageMgrBC::CollectLoadingPackage()
{
    // Cleared before the kill, as KillPackage would otherwise take the package for one still
    // loading and only put the kill off again.
    const u32 uiPackageID = std::exchange(mpLoadingPackage, nullptr)->GetID();
    if (std::exchange(mbKillLoadingPackage, false))
        KillPackage(uiPackageID);
}

void PKPackageMgrBC::DestroyKilledPackages()
{
    // A package that goes may be the last that kept another.
    for (bool bDestroyedAny = true; std::exchange(bDestroyedAny, false);) {
        // With B ahead of A, which needs it, and both killed, the first pass can destroy A, the
        // second B, and a third finds nothing and ends the loop.
        for (PKPackage* pPackage : mPackageList) {
            if (pPackage->HasFlag(kPKFlag_Killed) && PrepareToDestroy(*pPackage)) {
                DestroyAndNotify(pPackage);
                bDestroyedAny = true;
            }
        }
    }
}

/// False if the killed package has to stay for now.
bool PKPackageMgrBC::PrepareToDestroy(PKPackage& package)
{
    // The lock ends with this statement, so the count may rise again; WaitAndUnlink tests it once
    // more under the same lock as the removal.
    if (const BUScopedLock lock(mDeletionCS); package.miLockStreamUsageCount > 0)
        return false;
    if (package.HasDependentPackage())
        return false;

    if (package.HasFlag(kPKFlag_Active)) {
        package.RemoveFlags(kPKFlag_KeepLogicStates);
        package.CleanUp();
    }

    // The logic that hears of the deactivation may have asked for the package again.
    return !package.mpLoadingThread && package.HasFlag(kPKFlag_Killed);
}

void PKPackageMgrBC::WaitAndUnlink(PKPackage& package)
{
    if (&package == mpLoadingPackage)
        CollectLoadingPackage();
    mPackageLoadQueue.RemoveIndexOrdered(mPackageLoadQueue.LinearFind(&package));
    gpResourceMgrPtr->mbKillPackageProcessStarted = true;

    // The lock is released at the end of the body, before the sleep, so that other threads can
    // enter and lower the count.
    for (;; OSSleepMilliseconds(kPollMs)) {
        const BUScopedLock lock(mDeletionCS);
        if (!IsInUse(package)) {
            mPackageList.Remove(&package);
            return;
        }
    }
}

void PKPackageMgrBC::Delete(PKPackage* pPackage)
{
    // Objects that the logic moved here while the package was not active are still in the world.
    gpGameObjMgrPtr->UnregisterAllPackageObjs(pPackage);

    // The package's objects still look for it in its slot while they go.
    const u32 uiPackageID = pPackage->GetID();
    delete pPackage;
    mpPackageArray[uiPackageID] = nullptr;
}

void PKPackageMgrBC::DestroyAndNotify(PKPackage* pPackage)
{
    WaitAndUnlink(*pPackage);

    // Copied now, because the package is gone when the message and the reload need them.
    const u32 uiPackageID = pPackage->GetID();
    const GameObjHandle hRequester = pPackage->mhNotifyHandle;
    const bool bReload = pPackage->HasFlag(kPKFlag_ReloadRequested);
    const PKLoadFlags_e uiLoadFlags = PKLoadFlags_e(pPackage->muiLoadFlags);
    const LoadingPriorities_e ePriority = pPackage->muiLoadingPriority;

    const BUScopedLock lock(gpResourceMgrPtr->GetRequestListLock());
    Delete(pPackage);
    u32 uiPayload = uiPackageID;
    gpGameObjMgrPtr->SendMessage(hRequester, kMessage_PackageUnloaded, &uiPayload);
    if (bReload)
        gpAPIPackage->Load(uiPackageID, uiLoadFlags, ePriority);
}

void PKPackageMgrBC::AddGOToDelete(GOGameObj* pObj)
{
    mToDeleteGameObjects.PushFront(pObj);
}

void PKPackageMgrBC::KillPendingGameObjects(bool bForce)
{
    // The list is emptied first, so objects put back by AddGOToDelete wait for the next call;
    // popped from the same list, they would keep this loop going.
    BUList<GOGameObj> pending = std::exchange(mToDeleteGameObjects, {});
    while (GOGameObj* pObj = pending.PopFront()) {
        if (bForce || pObj->CanBeDeleted()) {
            pObj->Kill();
            pObj->TerminateLogic();
            delete pObj;
        } else {
            AddGOToDelete(pObj);
        }
    }
}

void PKPackageMgrBC::ForceEndLoadingTread()
{
    if (!mpLoadingPackage)
        return;

    // Cancelling does not unwind the thread, so it is the last resort.
    PKPackage& package = *mpLoadingPackage;
    // Counts sleeps, not measured time: up to 500 of 1 ms each, which may take longer in all.
    for (s64 iWaited = 0; iWaited < kShutdownGraceMs && package.HasFlag(kPKFlag_Loading);
         iWaited += kPollMs)
        OSSleepMilliseconds(kPollMs);
    // A cancelled thread can no longer give back its stream locks or clear its flags. Left as they
    // are, they could keep IsInUse true, and WaitAndUnlink would wait for ever.
    if (package.HasFlag(kPKFlag_LoadThreadRunning)) {
        package.mpLoadingThread->CancelThread();
        package.miLockStreamUsageCount -= package.miLockStreamUsageCountFromLoadingThread;
        package.RemoveFlags(kPKFlag_Loading | kPKFlag_LoadThreadRunning);
    }
    CollectLoadingPackage();
}

void PKPackageMgrBC::Free()
{
    ForceEndLoadingTread();
    while (PKPackage* pPackage = mPackageList.GetHead()) {
        // With B ahead of A, which needs it, the walk starts at B, moves on to A and destroys
        // that; the next round finds B free of dependents.
        while (pPackage->HasDependentPackage())
            pPackage = pPackage->GetNext();

        // Load references no longer matter here, and no message or reload follows, as
        // DestroyAndNotify is not used.
        KillPackage(pPackage->GetID());
        pPackage->Update();
        gpThreadMgrPtr->MainWorkerBlockUntilDone();
        WaitAndUnlink(*pPackage);
        Delete(pPackage);
        KillPendingGameObjects(true);
    }
}
