/*
 * Updates logic instances, either one to a job or up to 16 in a batch. Both kinds of job end in
 * GLUpdateInstances, which finds the time scale of each owner's package.
 */
#include "Engine/GameLogic/MTJobUpdateLogic.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

void GLUpdateInstances(std::span<GLLogicInstance* const> instances, float fDeltaT)
{
    u32 uiPackageID = kPackageID_Invalid;
    float fPackageTimeScale = 1.0f;
    for (GLLogicInstance* pInstance : instances) {
        // Looks a package up only when it differs from the one before: owners in packages 3, 3 and
        // 5 cost two lookups. Without a package the scale is 1.
        if (pInstance->mpOwner->muiPackageOwner != uiPackageID) {
            uiPackageID = pInstance->mpOwner->muiPackageOwner;
            const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageID);
            fPackageTimeScale = pPackage ? pPackage->mfTimeScale : 1.0f;
        }
        pInstance->Update(fDeltaT, gpEngineMgrPtr->mfTimeScale, fPackageTimeScale);
    }
}

MTJobUpdateLogic::MTJobUpdateLogic(GLLogicInstance* pInstance, float fDeltaT)
    : MTJob(kFlag_DeleteWhenDone, nullptr), mpInstance(pInstance), mfDeltaT(fDeltaT)
{
    SetDependencyGroup(pInstance->muiJobDepGroup);
    SetGroupDependencyMask(pInstance->muiJobDepGroupMask);
    SetSize(kMTJobSize_Medium);
}

bool MTJobUpdateLogicBatch::Add(GLLogicInstance* pInstance)
{
    // The first instance sets the mask that the others must match.
    if (muiNbLogics == 0)
        SetGroupDependencyMask(pInstance->muiJobDepGroupMask);
    // An instance with a group of its own needs its own job, as a batch takes on no group.
    if (muiNbLogics == kMaxLogics || pInstance->muiJobDepGroup != kNoGroup ||
        pInstance->muiJobDepGroupMask != muiDependencyGroupMask)
        return false;
    mpLogics[muiNbLogics++] = pInstance;
    return true;
}
