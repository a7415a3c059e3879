// A rigid body's list of modules, and the chains of those that run.

#include "Engine/Physic/Bodies/PSRigidBody.h"

#include "BaseUtils/Containers/BUArray.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/Modules/PSMoveByAnimation.h"

void PSRigidBody::AddModule(PSModule* pModule)
{
    AddModuleToList(pModule);
    pModule->SetOwner(this);
}

// The number of modules already present is added to the priority, so equal ones become distinct:
// with two modules in the list, a third of priority P gets P + 2. The sort then need not keep
// equal elements in order.
void PSRigidBody::AddModuleToList(PSModule* pModule)
{
    // Modules that keep the default run in the order in which they came.
    pModule->SetPriority(pModule->muiPriority + mModules.GetCount());
    mModules.Append(pModule);
    SortModuleFromPriorities();
}

// Takes the module out of the list and, by the rebuild, out of each phase's chain. It does not
// delete it.
void PSRigidBody::RemoveModuleFromList(PSModule* pModule)
{
    mModules.Remove(pModule);
    SortModuleFromPriorities();
}

void PSRigidBody::ChangeModulePriority(PSModule* pModule, u32 uiPriority)
{
    pModule->SetPriority(uiPriority);
    SortModuleFromPriorities();
}

void PSRigidBody::SortModuleFromPriorities()
{
    mModules.QuickSort(PSModuleCompareFunc{});
    UpdateShouldExecutePhysModules();
}

// Builds one linked chain for each phase from the sorted list, threaded through the modules
// themselves. A module is in the chains whose bits it has set, so flags of 5 put it in phases 0
// and 2. The chains do not follow later changes by themselves: a new context or new active flags
// need another call.
void PSRigidBody::UpdateShouldExecutePhysModules()
{
    for (PSModule*& pHead : mpActiveModules)
        pHead = nullptr;

    // Backwards, as each module goes in at the head.
    for (u32 i = mModules.GetCount(); i-- > 0;) {
        PSModule* pModule = mModules[i];
        // One shared context bit is enough.
        if (!(pModule->muiContext & muiContext))
            continue;
        const u32 uiPhases = pModule->GetActiveFlags();
        for (u32 uiPhase = 0; uiPhase < kModulePhase_Count; ++uiPhase) {
            // The exchange makes the module the new head and hands back the old head as its
            // successor.
            if (uiPhases >> uiPhase & 1)
                pModule->mpNextInList[uiPhase] = std::exchange(mpActiveModules[uiPhase], pModule);
        }
    }
}

/// A module can run logic that rebuilds the chain. A phase runs those that were in the chain when
/// it began, and that are still attached when their turn comes.
template <class RunFn>
void PSRigidBody::RunModules(PSModulePhases_e phase, RunFn&& Run)
{
    // A chain holds each listed module at most once, so the list's count is room enough.
    MMAutoWorkBuffer<PSModule*> room(mModules.GetCount());
    BUArray<PSModule*> due(room.Span());
    for (PSModule* p = mpActiveModules[phase]; p; p = p->mpNextInList[phase])
        due.Append(p);
    for (PSModule* pModule : due) {
        // Looks for the pointer in the list before using it, so a module that an earlier one
        // removed is not called.
        if (mModules.Contains(pModule))
            Run(*pModule);
    }
}

bool PSRigidBody::AreModulesAsleep() const
{
    return IsSleeping() && (muiFlags & kPhysicFlag_ModulesSleep);
}

void PSRigidBody::RigidBodyPreCollisionUpdate(float fDeltaT)
{
    if (!AreModulesAsleep() && !IsDisabled())
        RunModules(kModulePhase_Pre, [&](PSModule& module) { module.PreUpdate(fDeltaT); });
}

// The modules share uiResponse, so a later one sees what an earlier one wrote. The result is true
// if at least one module asks for the contact to be ignored, yet the rest still run.
bool PSRigidBody::RigidBodyCollisionUpdate(PSManifold* pManifold, float fDeltaT, u32& uiResponse)
{
    bool bIgnore = false;
    // With an empty chain no work buffer is taken.
    if (mpActiveModules[kModulePhase_Update] && !AreModulesAsleep()) {
        RunModules(kModulePhase_Update, [&](PSModule& module) {
            bIgnore |= module.Update(pManifold, fDeltaT, uiResponse);
        });
    }
    return bIgnore;
}

void PSRigidBody::RigidBodyPostCollisionUpdate(float fDeltaT)
{
    if (!AreModulesAsleep() && !IsDisabled())
        RunModules(kModulePhase_Post, [&](PSModule& module) { module.PostUpdate(fDeltaT); });
}

void PSRigidBody::RigidBodyFinalCollisionUpdate(float fDeltaT)
{
    if (!AreModulesAsleep() && !IsDisabled())
        RunModules(kModulePhase_Final, [&](PSModule& module) { module.FinalUpdate(fDeltaT); });
}

// Reaches each module in the list, whatever its context or phases. The count is read again on each
// turn, so the index stays within the list if an action changes it.
void PSRigidBody::DoAction(u32 uiAction, void* pData)
{
    for (u32 i = 0; i < mModules.GetCount(); ++i)
        mModules[i]->DoAction(uiAction, pData);
}

// The first module of this type decides, and later ones are not looked at. The two outputs tell
// apart a body without such a module, one whose module belongs to another context, and one whose
// module is merely switched off.
bool PSRigidBody::IsMoveByAnimEnabled(bool& bHasModule, bool& bInContext) const
{
    bHasModule = bInContext = false;
    for (const PSModule* pModule : mModules) {
        if (pModule->mType != kPSModuleType_MoveByAnimation)
            continue;
        bHasModule = true;
        bInContext = pModule->muiContext & muiContext;
        return bInContext && static_cast<const PSMoveByAnimation*>(pModule)->IsEnabled();
    }
    return false;
}
