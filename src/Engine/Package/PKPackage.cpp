/*
 * Carries a package through finishing, activation, deactivation and destruction, with miFlags as
 * its state. PKPackage::Update collects the loading thread and marks the package loaded;
 * PKPackageBC::Update then finishes it and registers or withdraws its contents. Activate merely
 * records a request, which a later update acts on. Flags change atomically, and the counts of
 * stream users change under a lock.
 */
#include "Engine/Package/PKPackage.h"

#include "BaseUtils/BUAssert.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/FX/GRProjectedDecal.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Package/PKPackageLoadingThread.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Package/PKPackageSet.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"

namespace {

constexpr u32 kStreamBufferCount = 2;
constexpr s64 kThreadEndPollMs = 20;

/// What each frame gives to a running load, whose thread is less urgent than the main one.
constexpr s64 kLoadingShareMs = 1;

// Searches depth first through the packages that exist. The visited set ends cycles: if A and B
// need each other, a search from A goes to B, back to A, and stops on meeting B again.
bool NeedsPackage(const PKPackageBC& package, u32 uiID, PKPackageSet& visited)
{
    for (const u16 uiDependency : package.GetDependencies()) {
        // The number is compared before the package is looked up, so a dependency that does not
        // exist at the moment still counts.
        if (uiDependency == uiID)
            return true;
        const PKPackage* pDependency = gpPackageMgrPtr->GetPackage(uiDependency);
        if (pDependency && visited.Add(uiDependency) && NeedsPackage(*pDependency, uiID, visited))
            return true;
    }
    return false;
}

} // namespace

PKPackageBC::PKPackageBC()
    : mpLoadingStream(new STIOStream(STIOStream::kPriority_Medium, kStreamBufferCount))
{
}

PKPackageBC::~PKPackageBC()
{
    gpHUDMgrPtr->RemoveCRCFromPak(muiPackageID);
    DeleteGameObjs();
    // Messages still in this list were never handed to the logic manager, so they are deleted
    // here.
    while (GLPostedMessage* pUndelivered = mPostedDelayedMessages.PopFront())
        delete pUndelivered;

    mEnvironments.Destroy();
    if (mpGlobalFoliage)
        mpGlobalFoliage->RequestDelayedDeletion();
    if (mpGlobalProjectedDecals)
        mpGlobalProjectedDecals->RequestDelayedDeletion();
    mStringTables.Destroy();

    // The resource references go only after the objects, environments and string tables have been
    // torn down.
    gpResourceMgrPtr->RemovePackageRef(muiPackageID, muiLoadFlags & kPKLoadFlag_KeepResources);
    gpPackageMgrPtr->RemoveCRCFromPak(muiPackageID);
    DestroyHUD();
    delete mpLoadingStream;
}

// This body runs before the base destructor, so the thread is collected while the members it fills
// still exist. Each Update checks whether the thread has ended; the loop ends once mpLoadingThread
// is null.
PKPackage::~PKPackage()
{
    while (mpLoadingThread) {
        OSSleepMilliseconds(kThreadEndPollMs);
        Update();
    }
}

const PKPackageInfo* PKPackageBC::GetPackageInfo() const
{
    return gpPackageMgrPtr->GetPackageInformation(muiPackageID);
}

const char* PKPackageBC::GetName() const
{
    const PKPackageInfo* pInfo = GetPackageInfo();
    return pInfo ? pInfo->zName : "";
}

std::string PKPackageBC::GetFileName() const
{
    std::string name = GetName();
    const std::string_view read = mpLoadingStream->GetFilePath();
    // Only the last four characters change: "level.pak" becomes "level.pkz" when the stream has a
    // .pkz file open.
    if (read.ends_with(".pkz") && name.ends_with(".pak"))
        name.replace(name.size() - 4, 4, ".pkz");
    return name;
}

std::span<const u16> PKPackageBC::GetDependencies() const
{
    const PKPackageInfo* pInfo = GetPackageInfo();
    return pInfo ? pInfo->GetDependencies() : std::span<const u16>();
}

void PKPackageBC::AddFlags(int iFlags)
{
    AtomicOr(&miFlags, iFlags);
}

void PKPackageBC::RemoveFlags(int iFlags)
{
    AtomicAnd(&miFlags, ~iFlags);
}

bool PKPackageBC::HasDependentPackage() const
{
    for (const PKPackage* pOther : gpPackageMgrPtr->mPackageList)
        for (const u16 uiDependency : pOther->GetDependencies())
            if (uiDependency == muiPackageID)
                return true;
    return false;
}

bool PKPackageBC::HasDependenceWith(u32 uiID) const
{
    PKPackageSet visited;
    return NeedsPackage(*this, uiID, visited);
}

void PKPackageBC::SetLoadFlags(u32 uiLoadFlags)
{
    // A cache request, once made, survives each later replacement of the flags.
    muiLoadFlags = uiLoadFlags | (muiLoadFlags & kPKLoadFlag_Cache);
}

void PKPackageBC::Activate(bool bActivate)
{
    if (bActivate)
        AddFlags(kPKFlag_ActivateRequested);
    else
        RemoveFlags(kPKFlag_ActivateRequested);
}

void PKPackage::Update()
{
    mfUnusedStreamTime += gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta;

    if (mpLoadingThread) {
        // A thread that has failed has only its own clearing up left to do.
        if (HasFlag(kPKFlag_LoadFailed)) {
            ReleaseLoadingThread();
        } else if (!HasFlag(kPKFlag_LoadThreadRunning)) {
            // The thread is released before the package counts as loaded, so Finish cannot run
            // beside it. The base update below can then finish the package in the same frame.
            ReleaseLoadingThread();
            AddFlags(kPKFlag_Loaded);
        } else if (!HasFlag(kPKFlag_Killed)) {
            OSSleepMilliseconds(kLoadingShareMs);
        }
    }
    PKPackageBC::Update();
}

void PKPackageBC::Update()
{
    // An active package has nothing left to do but deactivate, once the request has been dropped.
    if (HasFlag(kPKFlag_Active)) {
        if (!HasFlag(kPKFlag_ActivateRequested))
            CleanUp();
        return;
    }

    // HasFlag accepts either bit, so its negation means neither finished nor killed.
    if (HasFlag(kPKFlag_Loaded) && !HasFlag(kPKFlag_Finished | kPKFlag_Killed) &&
        !gpEngineMgrPtr->mbQuit)
        Finish();
    // The flags are read afresh, so a package finished just above can be registered in this same
    // update.
    if (HasFlag(kPKFlag_Finished) && HasFlag(kPKFlag_ActivateRequested))
        RegisterContents();
}

void PKPackageBC::Finish()
{
    // Objects are handed to the world on the main thread, after their loading thread has ended.
    BUAssert(GEEngineMgr::IsOnMainThread());
    PostInitObjects();
    SendPostedDelayedMessages();
    AddFlags(kPKFlag_Finished);
    SendMessage(kMessage_PackageLoaded);
    if (muiLoadFlags & kPKLoadFlag_Activate)
        gpPackageMgrPtr->ActivatePackage(muiPackageID);
}

void PKPackageBC::SendPostedDelayedMessages()
{
    // A delay begins to count now, however long ago the message was posted.
    while (auto* pMessage =
               static_cast<GLPostedDelayedMessage*>(mPostedDelayedMessages.PopFront())) {
        // The links belong to the list just left, and are cleared before the message is passed on.
        pMessage->SetNext(nullptr);
        pMessage->SetPrev(nullptr);
        // Moves the due frame by the time spent waiting. A message posted in frame 100 for frame
        // 130 and sent in frame 500 becomes due in frame 530, still 30 frames away.
        pMessage->muiFrameCount += gpEngineMgrPtr->muiFrameCount - pMessage->muiEngineFrameCount;
        gpLogicMgrPtr->PostDelayedMessage(pMessage);
    }
}

void PKPackageBC::RegisterContents()
{
    AddFlags(kPKFlag_Active);
    SetGlobalRenderCamMask(muiRenderCamMask);
    // Until now the field held what is wanted, not what is registered. Setting it to 0 makes every
    // wanted bit count as a change; otherwise the comparison in SwitchComponents would find
    // nothing to register. The old value is passed on as the request.
    for (u32 i = 0; i < GetEnvCount(); ++i)
        ActivateEnvironment(i, std::exchange(mEnvironments[i].uiRegisteredEnvType, 0));

    gpResourceMgrPtr->UpdatePackageActivation(muiPackageID, true);
    RegisterGameObjs();
    SetHUDActive(true);
    if (mpGlobalFoliage)
        gpGraphicsMgrPtr->mFoliageMgr.Register(mpGlobalFoliage);
    // Decals without a resource stay out of the clip tree.
    for (GRProjectedDecal& decal : GetProjectedDecals())
        if (decal.mpRZProjDecal)
            decal.EnterClipTree();
    SendMessage(kMessage_PackageActivated);
}

void PKPackageBC::CleanUp()
{
    for (u32 i = 0; i < GetEnvCount(); ++i) {
        // The next activation registers the same components again.
        const u32 uiComponents = mEnvironments[i].uiRegisteredEnvType;
        ActivateEnvironment(i, 0);
        mEnvironments[i].uiRegisteredEnvType = uiComponents;
    }

    gpGameObjMgrPtr->UnregisterAllPackageObjs(Self());
    SetHUDActive(false);
    RemoveFlags(kPKFlag_Active);
    if (mpGlobalFoliage)
        gpGraphicsMgrPtr->mFoliageMgr.Unregister(mpGlobalFoliage);
    gpResourceMgrPtr->UpdatePackageActivation(muiPackageID, false);
}

void PKPackageBC::SendMessage(MessageIds_e message)
{
    u32 uiPackageID = muiPackageID;
    gpGameObjMgrPtr->SendMessage(mhNotifyHandle, message, &uiPackageID);
}

void PKPackageBC::Pause(u32 uiMask)
{
    // An unchanged mask does not reach the game-object manager again.
    if (std::exchange(muiPausedMask, uiMask) != uiMask)
        ApplyPauseMasks();
}

void PKPackageBC::ApplyPauseMasks()
{
    // While the package is inactive the mask is only stored.
    if (HasFlag(kPKFlag_Active))
        gpGameObjMgrPtr->PauseAllPackageObjs(muiPackageID, GetEffectivePausedMask());
}

u32 PKPackageBC::GetEffectivePausedMask() const
{
    // The package's own mask counts in full, the global one only in the bits this package allows:
    // own 0x1, allowed 0x2 and global 0x6 give 0x3.
    return muiPausedMask | (muiPackagePausableMask & gpPackageMgrPtr->muiGlobalPausedMask);
}

// The total includes every user; the other two counts show how many come from the loading thread
// or a discardable-data thread. A user must leave on the thread it entered on, or the total would
// balance while the separate counts did not.
void PKPackageBC::CountStreamUser(int iChange)
{
    const OSInterruptLock lock;
    miLockStreamUsageCount += iChange;
    if (mpLoadingThread && mpLoadingThread->mThread == OSGetCurrentThread())
        miLockStreamUsageCountFromLoadingThread += iChange;
    else if (gpResourceMgrPtr->IsDiscardableThread())
        miLockStreamUsageCountFromDiscardableDataLoadingThread += iChange;
}
