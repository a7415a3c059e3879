#pragma once

#include "API/BaseObject.h"

/// Runs the states of one logic object, and of the modules in its slots. A passing view: the data
/// is all the object's. Its logic instance must be on the logic stack.
class GLStateMachine {
public:
    explicit GLStateMachine(BaseObject& object) : mObject(object) {}

    /// Marks the object as an instance's own, which keeps it out of every slot.
    void Adopt() { mObject.muiFlags |= BaseObject::kFlag_Running; }

    /// Carries out the requests. One that is made on the way waits for the next call.
    void Transition() { Transition(false); }
    /// The same, but only where a module comes or goes.
    void TransitionModules() { Transition(true); }

    /// Leaves all states and modules, and asks for them back unless something else is asked for.
    void Suspend();

    /// Slot by slot: the pre functions, the state functions, the post functions; parents first.
    void Update(float fDeltaT);
    void UpdatePostLogic(float fDeltaT);

    /// Whether a current state has that function.
    [[nodiscard]] static bool Has(const BaseObject& object,
                                  LogicState::UpdateFn LogicState::*pFunction);

private:
    using Slot = BaseObjectStateInfo;

    template <class Action>
    void ForEachSlot(Action action);

    void Transition(bool bModulesOnly);
    void Switch(Slot& slot, u32 uiState, BaseObject* pModule);
    void Enter(u32 uiState, u32 uiCommonState, u32 uiPrevious);
    void Run(const Slot& slot, u32 uiLeaf, u32 uiState, LogicState::UpdateFn LogicState::*pFunction,
             float fDeltaT);

    BaseObject& mObject;
};

[[nodiscard]] bool BaseObjectHasStateUpdate(const BaseObject* pObject);
[[nodiscard]] bool BaseObjectHasPostLogicStateUpdate(const BaseObject* pObject);
