/*
 * Registers each module in one shared handle table, through which the logic finds it until the
 * handle is freed. The owner lookups read mpOwner without a check, so they need a module that is
 * attached.
 */
#include "Engine/Physic/Modules/PSModule.h"

#include "BaseUtils/Containers/BUHandle.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

constexpr u32 kMaxModuleHandles = 2560;

BUHandle<PSModule, kMaxModuleHandles> sHandles;

} // namespace

PSModule::PSModule(PSModuleTypes_e type, u32 uiBaseFlags)
    : mType(type), muiBaseFlags(uiBaseFlags), muiHandle(sHandles.GetHandle(this))
{
}

PSModule* PSModule::FromHandle(u32 uiHandle)
{
    return sHandles.GetObj(uiHandle);
}

void PSModule::FreeHandle()
{
    // Zeroed as it is given up, so the destructor's later call cannot free a slot that another
    // module has since taken.
    sHandles.FreeHandle(std::exchange(muiHandle, 0));
}

void PSModule::SetContext(u32 uiContext)
{
    muiContext = uiContext;
    if (mpOwner)
        mpOwner->UpdateShouldExecutePhysModules();
}

GOGameObj* PSModule::GetOwnerObj() const
{
    return mpOwner->GetRigidBodyOwner();
}

GO3dObjBC* PSModule::GetOwner3dObj() const
{
    if (mpOwner->GetBodyType() != kBodyType_RigidBodyGO ||
        GetOwnerObj()->mGameObjType != kGameObjectType_3dObj)
        return nullptr;
    return static_cast<GO3dObjBC*>(GetOwnerObj());
}

float PSModule::GetFrameTime(float fStep)
{
    // At least one step is counted, so a positive step never gives a time of 0.
    return fStep * static_cast<float>(BUMax(gpPhysicMgrPtr->muiTotalPhysicSteps, 1u));
}
