/*
 * Lets game logic load, activate, pause and query packages, leaving the work to the package
 * manager. The entries that change something hold mAPIPackageLock for the whole call, so a lookup
 * and the write after it see the same package. Most state queries go through GetFlags, which
 * copies the flag word out under the lock, and test bits of the copy. An ID without a package
 * therefore reads as not loaded, not loading and not active. The lock lasts for one call only, so
 * an answer may be out of date by the next.
 */
#include "Engine/GameLogic/common/GLAPIPackage.h"

#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Streaming/STStreamMgr.h"

#include <cmath>

GL_DEFINE_API(APIPackage);

namespace {

// The object whose logic is running now, passed to the manager along with a load. Outside any
// logic the handle is invalid.
GameObjHandle GetRequester()
{
    const GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance();
    return pInstance ? pInstance->mpOwner->GetHandle() : kGameObjHandleInvalid;
}

/// No flag is set for a package that does not exist.
int GetFlags(u32 uiPackageID)
{
    const BUScopedLock lock(GLAPIPackage::mAPIPackageLock);
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID);
    return pPackage ? pPackage->GetFlags() : 0;
}

} // namespace

void GLAPIPackage::Load(u32 uiPackageID, PKLoadFlags_e uiLoadFlags, LoadingPriorities_e ePriority)
{
    const BUScopedLock lock(mAPIPackageLock);
    // A priority beyond kLoadingPriority_Background is dropped without a report, and the manager
    // never sees the request.
    if (ePriority <= kLoadingPriority_Background)
        gpPackageMgrPtr->LoadPackage(uiPackageID, GetRequester(), uiLoadFlags, ePriority);
}

void GLAPIPackage::Reload(u32 uiPackageID, PKLoadFlags_e uiLoadFlags, LoadingPriorities_e ePriority)
{
    const BUScopedLock lock(mAPIPackageLock);
    if (ePriority <= kLoadingPriority_Background)
        gpPackageMgrPtr->ReloadPackage(uiPackageID, GetRequester(), uiLoadFlags, ePriority);
}

void GLAPIPackage::Unload(u32 uiPackageID)
{
    const BUScopedLock lock(mAPIPackageLock);
    gpPackageMgrPtr->UnloadPackage(uiPackageID);
}

bool GLAPIPackage::Activate(u32 uiPackageID, bool bActivate, bool bKeepLogicStates)
{
    const BUScopedLock lock(mAPIPackageLock);
    // bKeepLogicStates matters only when deactivating; activation ignores it.
    return bActivate ? gpPackageMgrPtr->ActivatePackage(uiPackageID)
                     : gpPackageMgrPtr->DeactivatePackage(uiPackageID, bKeepLogicStates);
}

void GLAPIPackage::Cache(u32 uiPackageID)
{
    const BUScopedLock lock(mAPIPackageLock);
    // For an ID on which the manager has no information, no flag is added and no file is cached.
    if (const PKPackageInfo* pInfo = gpPackageMgrPtr->GetPackageInformation(uiPackageID)) {
        gpPackageMgrPtr->AddPackageLoadFlags(uiPackageID, kPKLoadFlag_Cache);
        gpStreamMgrPtr->CacheFileOffline(pInfo->zName, pInfo->uiCachePriority);
    }
}

void GLAPIPackage::SetLoadFlags(u32 uiPackageID, PKLoadFlags_e uiLoadFlags)
{
    const BUScopedLock lock(mAPIPackageLock);
    gpPackageMgrPtr->SetPackageLoadFlags(uiPackageID, uiLoadFlags);
}

void GLAPIPackage::SetCachePriority(u32 uiPackageID, u32 uiPriority)
{
    const BUScopedLock lock(mAPIPackageLock);
    gpPackageMgrPtr->SetPackageCachePriority(uiPackageID, uiPriority);
}

void GLAPIPackage::GlobalPause(u32 uiMask)
{
    const BUScopedLock lock(mAPIPackageLock);
    gpPackageMgrPtr->GlobalPause(uiMask);
}

void GLAPIPackage::Pause(u32 uiPackageID, u32 uiMask)
{
    const BUScopedLock lock(mAPIPackageLock);
    for (PKPackage* pPackage : gpPackageMgrPtr->mPackageList) {
        // kPackageID_Invalid stands for every package in the list. With packages 3 and 7 listed,
        // it sends the mask to both, while ID 7 reaches only the second.
        if (uiPackageID == kPackageID_Invalid || uiPackageID == pPackage->GetID())
            pPackage->Pause(uiMask);
    }
}

void GLAPIPackage::SetRenderCamMask(u32 uiPackageID, u32 uiCamMask)
{
    const BUScopedLock lock(mAPIPackageLock);
    if (PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID))
        pPackage->SetGlobalRenderCamMask(uiCamMask);
}

bool GLAPIPackage::IsLoaded(u32 uiPackageID)
{
    // Finished alone is not enough: with Loading or Killed also set, the masked value differs from
    // plain Finished, so a package that is loading again or killed does not count as loaded.
    constexpr int kRelevant = kPKFlag_Killed | kPKFlag_Loading | kPKFlag_Finished;
    return (GetFlags(uiPackageID) & kRelevant) == kPKFlag_Finished;
}

bool GLAPIPackage::IsLoading(u32 uiPackageID)
{
    return GetFlags(uiPackageID) & kPKFlag_Loading;
}

bool GLAPIPackage::HasLoadFailed(u32 uiPackageID)
{
    return (GetFlags(uiPackageID) & kPKFlag_LoadFailed) ||
           gpPackageMgrPtr->WasUnlistedPackageRequested(uiPackageID);
}

bool GLAPIPackage::IsActivated(u32 uiPackageID)
{
    return GetFlags(uiPackageID) & kPKFlag_Active;
}

bool GLAPIPackage::IsUnloading(u32 uiPackageID)
{
    const BUScopedLock lock(mAPIPackageLock);
    return gpPackageMgrPtr->IsPackageUnloading(uiPackageID);
}

void GLAPIPackage::EnableHiResTextureLoading(u32 uiPackageID)
{
    const BUScopedLock lock(mAPIPackageLock);
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID);
    // The wish is exchanged for the real flag, so a package without the wish is unchanged and a
    // second call does nothing.
    if (pPackage && (pPackage->muiLoadFlags & kPKLoadFlag_HiResTexturesWanted)) {
        pPackage->SetLoadFlags((pPackage->muiLoadFlags & ~kPKLoadFlag_HiResTexturesWanted) |
                               kPKLoadFlag_HiResTextures);
    }
}

void GLAPIPackage::SetTimeScale(u32 uiPackageID, float fTimeScale)
{
    const BUScopedLock lock(mAPIPackageLock);
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID);
    // NaN, infinities and negative values leave the old scale in place; 0 is accepted.
    if (pPackage && std::isfinite(fTimeScale) && fTimeScale >= 0.0f)
        pPackage->mfTimeScale = fTimeScale;
}

float GLAPIPackage::GetTimeScale(u32 uiPackageID)
{
    const BUScopedLock lock(mAPIPackageLock);
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID);
    return pPackage ? pPackage->mfTimeScale : 1.0f;
}
