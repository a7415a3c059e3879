/*
 * Turns the steps of a state machine into short strings for the test's listener. Machine registers
 * its state functions in its constructor, and messages then steer it to other states or to a
 * module, either its own Swim or itself. Both classes report through Tell, so gpLogicListener must
 * be set before any of their functions run.
 */
#include "Logic/LogicClass.h"
#include "LogicModule/LogicListener.h"

#include <cstdio>

namespace {

// Joins mark and name, so entering Walk gives "+Walk" and its main function plain "Walk". The text
// lives in a local buffer, so a listener that keeps it must copy it.
void Tell(const char* pszWhat, const char* pszState)
{
    char szStep[32];
    std::snprintf(szStep, sizeof(szStep), "%s%s", pszWhat, pszState);
    gpLogicListener->OnStep(szStep);
}

class Swim final : public BaseObject {
public:
    Swim() : BaseObject(1, kModuleCRC_Generic)
    {
        SetStateFn(0, StateFn(&Swim::Update), StateFn(&Swim::Enter), StateFn(&Swim::Exit));
        SetNextState(0);
    }

    void OnModuleRegistered() override { Tell("Registered", ""); }
    void OnModuleUnregistered() override { Tell("Unregistered", ""); }

private:
    void Enter(u32) { Tell("+", "Swim"); }
    void Exit(u32) { Tell("-", "Swim"); }
    void Update(float) { Tell("", "Swim"); }
};

/// Nested states in two slots, and a module. It tells of a state's enter (+), exit (-), pre (<),
/// main, post (>) and post-logic (!) functions; only Alive and Walk have more than the first two
/// and the main one.
class Machine final : public BaseObject {
public:
    explicit Machine(const BaseArgs*) : BaseObject(kMachineStateCount, kModuleCRC_NotAModule, 2)
    {
        Define<kAlive, true>(kNoState);
        Define<kGround>(kAlive);
        Define<kWalk, true>(kGround);
        Define<kRun>(kGround);
        Define<kAir>(kAlive);
        Define<kBlink>(kNoState);
        SetNextState(kBlink, 1);
        SetNextState(kWalk, 0);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        // Read for kMachine_SetState alone, so the other messages need no payload. For example,
        // {kAir, 0} moves slot 0 to Air.
        const u32* pArguments = static_cast<u32*>(pData);
        switch (uiMessage) {
        case kMachine_SetState: SetNextState(pArguments[0], pArguments[1]); break;
        case kMachine_SetModule: SetNextModule(&mSwim, 0); break;
        case kMachine_SetModuleInNextUpdate: mbSwimNow = true; break;
        case kMachine_SetSelfAsModule: SetNextModule(this, 0); break;
        }
        return 0;
    }

private:
    // Indexed by state, so the order must match MachineStates_e.
    static constexpr const char* kNames[] = {"Alive", "Ground", "Walk", "Run", "Air", "Blink"};

    template <u32 uiState, bool bAll = false>
    void Define(u32 uiParent)
    {
        // The state is a template argument because the functions are not told which state they run
        // for; each state thus gets its own set.
        SetStateFn(uiState, StateFn(&Machine::Update<uiState>),
                   StateFn(&Machine::Mark<uiState, '+', u32>),
                   StateFn(&Machine::Mark<uiState, '-', u32>),
                   bAll ? StateFn(&Machine::Mark<uiState, '!', float>) : nullptr,
                   bAll ? StateFn(&Machine::Mark<uiState, '<', float>) : nullptr,
                   bAll ? StateFn(&Machine::Mark<uiState, '>', float>) : nullptr, uiParent);
    }

    template <u32 uiState, char cMark, class Argument>
    void Mark(Argument)
    {
        const char szMark[] = {cMark, 0};
        Tell(szMark, kNames[uiState]);
    }

    template <u32 uiState>
    void Update(float)
    {
        Tell("", kNames[uiState]);
        if (mbSwimNow) {
            // Cleared before the switch, so one message leads to one switch, made by whichever
            // state's main function runs first.
            mbSwimNow = false;
            SetNextModuleNow(&mSwim);
        }
    }

    Swim mSwim;
    bool mbSwimNow = false;
};

} // namespace

LOGIC_CLASS(Machine);
