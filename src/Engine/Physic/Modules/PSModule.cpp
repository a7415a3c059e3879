#include "Engine/Physic/Modules/PSModule.h"

#include "BaseUtils/Containers/BUHandle.h"
#include "Engine/Physic/Bodies/PSRigidBody.h"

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
    sHandles.FreeHandle(std::exchange(muiHandle, 0));
}

void PSModule::SetContext(u32 uiContext)
{
    muiContext = uiContext;
    if (mpOwner)
        mpOwner->UpdateShouldExecutePhysModules();
}
