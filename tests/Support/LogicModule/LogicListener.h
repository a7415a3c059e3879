#pragma once

#include "Platform/Types.h"

struct BaseArgs;

/// The way from the test module back into the test. Each call comes from running logic.
class LogicListener {
public:
    virtual void OnConstruct(const BaseArgs* pArgs) = 0;
    /// Any other step of a logic object's life.
    virtual void OnStep(const char* pszStep) = 0;
    virtual void OnUpdate(float fDeltaT) = 0;
    virtual u32 OnMessage(u32 uiMessage, void* pData) = 0;

protected:
    ~LogicListener() = default;
};

extern LogicListener* gpLogicListener;

/// What the class Machine does when it gets these.
enum MachineMessages_e : u32 {
    kMachine_SetState = 1000, ///< Payload: two u32, the state and the slot.
    kMachine_SetModule,       ///< In slot 0.
    kMachine_SetModuleInNextUpdate,
    kMachine_SetSelfAsModule,
};

/// What the class Probe does itself rather than pass on to the test.
enum ProbeMessages_e : u32 {
    /// Masks interrupts twice from the module, and answers 1 if the second call found them
    /// masked. Payload: a void* that receives the module's thread-specific slot 1.
    kProbe_CallOSFromModule = 2000,
};

/// Ground and Air lie in Alive; Walk and Run lie in Ground.
enum MachineStates_e : u32 { kAlive, kGround, kWalk, kRun, kAir, kBlink, kMachineStateCount };
