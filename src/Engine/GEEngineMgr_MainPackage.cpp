#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Streaming/STStreamMgr.h"

namespace {

constexpr s64 kPollMs = 10;

} // namespace

void GEEngineMgr::LoadMainPackage()
{
    const PKPackage* pMain = gpPackageMgrPtr->LoadPackage(kPackageID_Main, kGameObjHandleInvalid, 0,
                                                          kLoadingPriority_Urgent);
    gpPackageMgrPtr->ProcessLoadQueue(false);
    while (pMain->HasFlag(kPKFlag_Loading) && !pMain->HasFlag(kPKFlag_LoadFailed) && !mbQuit) {
        ObeyResetAndPower();
        OSSleepMilliseconds(kPollMs);
    }
    gpStreamMgrPtr->muiStreamMgrLoadedFlags |= kStreamMgrFlag_MainPackageLoaded;

    // The package has said why.
    if (pMain->HasFlag(kPKFlag_LoadFailed))
        return Quit();

    while (!pMain->HasFlag(kPKFlag_Finished)) {
        gpPackageMgrPtr->Update(0.0f, true);
        OSSleepMilliseconds(kPollMs);
        if (mbQuit)
            return;
    }
    gpPackageMgrPtr->ActivatePackage(kPackageID_Main);
    PostMainPackageLoad();
}
