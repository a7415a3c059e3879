/*
 * Drives the nested states of a logic object slot by slot, and those of the modules in its slots,
 * through a temporary machine for each module. Requests wait in a slot until Transition takes them
 * out and hands them to Switch, which leaves the old module and states from the leaf up and enters
 * the new ones from the parent down. Update and UpdatePostLogic then run the functions of the
 * current states. All data sits in the object, including the index of the slot being worked on.
 */
#include "Engine/GameLogic/GLStateMachine.h"

#include "Platform/Host/HostCrash.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr u32 kNoState = BaseObject::kNoState;

/// The code that a pointer to a member function calls, for a crash to name: by the host's C++ ABI
/// its first word, unless that is odd, which marks a virtual function.
template <class Function>
const void* CodeOf(Function pFunction)
{
    // Stops the build on a host where member function pointers have another size, since the copy
    // below relies on the two-word layout.
    static_assert(sizeof(pFunction) == 2 * sizeof(uintptr_t));
    uintptr_t uiWord = 0;
    std::memcpy(&uiWord, &pFunction, sizeof(uiWord));
    return uiWord & 1 ? nullptr : reinterpret_cast<const void*>(uiWord);
}

/// The logic context of the thread, now in one of its state functions.
template <class Function>
HostLogicContext InState(const char* pszCall, u32 uiState, Function pFunction)
{
    // Starts from a copy, so the fields not set here keep what the thread's context already says.
    HostLogicContext context = gHostLogicContext;
    context.pszCall = pszCall;
    context.uiState = uiState;
    context.pCode = CodeOf(pFunction);
    return context;
}

const char* NameOf(LogicState::UpdateFn LogicState::*pFunction)
{
    // Whatever is neither of the two named here counts as post-update, so the functions that
    // UpdatePostLogic runs go by that name too.
    if (pFunction == &LogicState::pPreStateFn)
        return "the pre-update function";
    return pFunction == &LogicState::pStateFn ? "the update function" : "the post-update function";
}

} // namespace

template <class Action>
void GLStateMachine::ForEachSlot(Action action)
{
    // A state function can force a transition, so walks nest.
    const u8 uiOuterSlot = mObject.muiCurrentConcurrentStateIndex;
    for (u8 uiSlot = 0; uiSlot < mObject.muiConcurrentStateCount; ++uiSlot) {
        mObject.muiCurrentConcurrentStateIndex = uiSlot;
        action(*mObject.GetStateInfo(uiSlot));
    }
    // After a nested walk, the outer state function finds its own slot index again.
    mObject.muiCurrentConcurrentStateIndex = uiOuterSlot;
}

void GLStateMachine::Transition(bool bModulesOnly)
{
    ForEachSlot([&](Slot& slot) {
        // In a modules-only pass, a slot that goes from state 2 to state 5 with no module on
        // either side keeps its request for a full pass.
        const bool bDue = (slot.uiStateFlags & Slot::kFlag_Requested) &&
                          (!bModulesOnly || slot.pNextModule || slot.pCurrentModule);
        if (bDue) {
            // The request is emptied before Switch runs, so one that an exit or enter function
            // makes on the way is not wiped afterwards.
            slot.uiStateFlags &= ~Slot::kFlag_Requested;
            Switch(slot, std::exchange(slot.uiNextState, kNoState),
                   std::exchange(slot.pNextModule, nullptr));
        }
        // Where the slot's request was just carried out, its module gets a full pass even if this
        // one is for modules only, so a new module enters its states at once. Other modules
        // inherit the restriction.
        if (slot.pCurrentModule)
            GLStateMachine(*slot.pCurrentModule).Transition(bModulesOnly && !bDue);
    });
}

void GLStateMachine::Suspend()
{
    ForEachSlot([&](Slot& slot) {
        // A request that is already waiting wins. Otherwise the present state and module are noted
        // for the way back, which must happen before Switch clears them.
        if (!(slot.uiStateFlags & Slot::kFlag_Requested)) {
            slot.uiStateFlags |= Slot::kFlag_Requested;
            slot.uiNextState = slot.uiCurrentState;
            slot.pNextModule = slot.pCurrentModule;
        }
        Switch(slot, kNoState, nullptr);
    });
}

void GLStateMachine::Switch(Slot& slot, u32 uiState, BaseObject* pModule)
{
    // A module that ran in two places, or inside itself, would be left twice or never.
    if (pModule && (pModule->muiFlags & BaseObject::kFlag_Running))
        return;

    // The old module leaves its own states while it is still in the slot, and the slot's states
    // are left only after it. Its flag is cleared before the callback, so by then it counts as
    // free.
    if (BaseObject* pOld = slot.pCurrentModule) {
        GLStateMachine(*pOld).Suspend();
        slot.pCurrentModule = nullptr;
        pOld->muiFlags &= ~BaseObject::kFlag_Running;
        pOld->OnModuleUnregistered();
    }

    const u32 uiPrevious = slot.uiCurrentState;
    u32 uiCommon = uiPrevious;
    // Climbs from the old leaf to the nearest state that also holds the new one. With states 1 and
    // 2 both under 0, going from 1 to 2 leaves 1, stops at 0 and enters 2. IsStateWithin has to
    // accept kNoState as an ancestor, or the climb would use it as an index.
    while (!mObject.IsStateWithin(uiState, uiCommon)) {
        const LogicState& state = mObject.mpStates[uiCommon];
        if (state.pStateExitFn) {
            const HostScopedLogicContext context(
                InState("the exit function", uiCommon, state.pStateExitFn));
            (mObject.*state.pStateExitFn)(uiState);
        }
        uiCommon = state.uiParentState;
    }

    // Exit functions still find the old leaf as the current state; enter functions find the new
    // one, even those of its parents.
    slot.uiCurrentState = static_cast<u8>(uiState);
    Enter(uiState, uiCommon, uiPrevious);

    if (pModule) {
        // The module is only put in place here. Its own states are entered by Transition, once
        // this returns.
        slot.pCurrentModule = pModule;
        pModule->muiFlags |= BaseObject::kFlag_Running;
        pModule->OnModuleRegistered();
    }
}

void GLStateMachine::Enter(u32 uiState, u32 uiCommonState, u32 uiPrevious)
{
    // The recursion climbs to the common state and calls on the way back, so parents are entered
    // first. Each function receives the old leaf, not the state entered just before it.
    if (uiState == uiCommonState)
        return;
    const LogicState& state = mObject.mpStates[uiState];
    Enter(state.uiParentState, uiCommonState, uiPrevious);
    if (state.pStateEnterFn) {
        const HostScopedLogicContext context(
            InState("the enter function", uiState, state.pStateEnterFn));
        (mObject.*state.pStateEnterFn)(uiPrevious);
    }
}

// Here uiLeaf is the slot's state from before its first function ran. Once a function changes that
// state, the rest of the chain is skipped, and so are the later passes that Update makes with the
// same leaf.
void GLStateMachine::Run(const Slot& slot, u32 uiLeaf, u32 uiState,
                         LogicState::UpdateFn LogicState::*pFunction, float fDeltaT)
{
    const LogicState& state = mObject.mpStates[uiState];
    if (state.uiParentState != kNoState)
        Run(slot, uiLeaf, state.uiParentState, pFunction, fDeltaT);

    // An earlier function may have had the state left at once.
    if (state.*pFunction && slot.uiCurrentState == uiLeaf) {
        const HostScopedLogicContext context(InState(NameOf(pFunction), uiState, state.*pFunction));
        (mObject.*(state.*pFunction))(fDeltaT);
    }
}

void GLStateMachine::Update(float fDeltaT)
{
    ForEachSlot([&](const Slot& slot) {
        // A module stands in for the slot's own states: they stay entered, but do not run while it
        // is there.
        if (slot.pCurrentModule) {
            GLStateMachine(*slot.pCurrentModule).Update(fDeltaT);
        } else if (const u32 uiLeaf = slot.uiCurrentState; uiLeaf != kNoState) {
            Run(slot, uiLeaf, uiLeaf, &LogicState::pPreStateFn, fDeltaT);
            Run(slot, uiLeaf, uiLeaf, &LogicState::pStateFn, fDeltaT);
            Run(slot, uiLeaf, uiLeaf, &LogicState::pPostStateFn, fDeltaT);
        }
    });
}

void GLStateMachine::UpdatePostLogic(float fDeltaT)
{
    ForEachSlot([&](const Slot& slot) {
        if (slot.pCurrentModule)
            GLStateMachine(*slot.pCurrentModule).UpdatePostLogic(fDeltaT);
        else if (const u32 uiLeaf = slot.uiCurrentState; uiLeaf != kNoState)
            Run(slot, uiLeaf, uiLeaf, &LogicState::pPostLogicStateFn, fDeltaT);
    });
}

bool GLStateMachine::Has(const BaseObject& object, LogicState::UpdateFn LogicState::*pFunction)
{
    for (u32 uiSlot = 0; uiSlot < object.muiConcurrentStateCount; ++uiSlot) {
        const Slot& slot = *object.GetStateInfo(uiSlot);
        if (slot.pCurrentModule && Has(*slot.pCurrentModule, pFunction))
            return true;
        // The slot's own states count even while a module holds the slot, so true does not mean
        // that the function runs in the next update.
        for (u32 i = slot.uiCurrentState; i != kNoState; i = object.mpStates[i].uiParentState) {
            if (object.mpStates[i].*pFunction)
                return true;
        }
    }
    return false;
}

bool BaseObjectHasStateUpdate(const BaseObject* pObject)
{
    return GLStateMachine::Has(*pObject, &LogicState::pStateFn) ||
           GLStateMachine::Has(*pObject, &LogicState::pPreStateFn) ||
           GLStateMachine::Has(*pObject, &LogicState::pPostStateFn);
}

bool BaseObjectHasPostLogicStateUpdate(const BaseObject* pObject)
{
    return GLStateMachine::Has(*pObject, &LogicState::pPostLogicStateFn);
}
