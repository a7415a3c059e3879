// What the logic that runs on the calling thread may do.

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

namespace {

const PKPackage* GetPackageOf(const GOGameObj* pObj)
{
    return pObj ? gpPackageMgrPtr->GetPackage(pObj->muiPackageOwner) : nullptr;
}

/// The package of the instance's owner, if it is still loading.
const PKPackage* GetLoadingPackageOf(const GLLogicInstance* pInstance)
{
    const PKPackage* pPackage = pInstance ? GetPackageOf(pInstance->mpOwner) : nullptr;
    return pPackage && pPackage->HasFlag(kPKFlag_Loading) ? pPackage : nullptr;
}

} // namespace

bool GEEngineMgr::IsOnMainThreadAndNoWorker(const char*, bool)
{
    // While the main package loads, no frames run beside it.
    const PKPackage* pLoading = GetLoadingPackageOf(GLLogicMgr::GetFirstLogicInstance());
    return !pLoading || pLoading->GetID() == kPackageID_Main;
}

bool GEEngineMgr::IsObjCopyAllowed(const GOGameObj* pObj, bool)
{
    const GLLogicInstance* pFirst = GLLogicMgr::GetFirstLogicInstance();
    if (pFirst && !pFirst->HasFlag(GLLogicInstance::kFlag_CopyAllowed))
        return false;
    if (!GetLoadingPackageOf(pFirst))
        return IsOnMainThread();

    const PKPackage* pLoading = GetLoadingPackageOf(GLLogicMgr::GetCurrentLogicInstance());
    if (!pLoading)
        return false;
    const PKPackage* pSource = GetPackageOf(pObj);
    if (!pSource || pSource == pLoading)
        return true;

    // The main thread may be changing a live object of another package.
    constexpr int kLive = kGOFlag_Active | kGOFlag_AutoActive;
    return (pObj->miGOFlags & kLive) != kLive;
}
