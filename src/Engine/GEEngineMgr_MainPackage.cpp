/*
 * Loads the main package while the caller waits: LoadMainPackage queues it, WaitForPackageRead
 * polls until the read ends, FinishPackage updates the package manager until the package is
 * finished, and then it is activated. A quit ends either wait and leaves the package inactive.
 */
#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Streaming/STStreamMgr.h"

namespace {

constexpr s64 kPollMs = 10;

} // namespace

void GEEngineMgrImp::WaitForPackageRead(const PKPackage& package)
{
    gpPackageMgrPtr->ProcessLoadQueue(false);
    while (package.HasFlag(kPKFlag_Loading) && !package.HasFlag(kPKFlag_LoadFailed) && !mbQuit) {
        // No frames run during this wait, so errors, reset and power requests are handled here.
        UpdateErrorBeforeMainloop();
        ObeyResetAndPower();
        OSSleepMilliseconds(kPollMs);
    }
}

bool GEEngineMgrImp::FinishPackage(const PKPackage& package)
{
    // The package has said why.
    if (package.HasFlag(kPKFlag_LoadFailed))
        Quit();

    while (!mbQuit && !package.HasFlag(kPKFlag_Finished)) {
        // The zero step lets the package manager go on with its work without any game time
        // passing.
        gpPackageMgrPtr->Update(0.0f, true);
        OSSleepMilliseconds(kPollMs);
    }
    return !mbQuit;
}

void GEEngineMgr::LoadMainPackage()
{
    const PKPackage* pMain = gpPackageMgrPtr->LoadPackage(kPackageID_Main, kGameObjHandleInvalid, 0,
                                                          kLoadingPriority_Urgent);
    WaitForPackageRead(*pMain);
    gpStreamMgrPtr->muiStreamMgrLoadedFlags |= kStreamMgrFlag_MainPackageLoaded;
    if (!FinishPackage(*pMain))
        return;
    gpPackageMgrPtr->ActivatePackage(kPackageID_Main);
    PostMainPackageLoad();
}
