/*
 * Checks how nested states in two slots are entered, run and left, and how a module can take over
 * a slot. The fixture loads a level with one Machine object, and After() sends it a request and
 * returns the trace of the frame that follows. The last test drives BaseObject directly, without
 * an engine.
 */
#include "API/BaseObject.h"
#include "Support/LogicRig.h"

namespace {

class StateMachine : public LogicRig {
protected:
    StateMachine()
    {
        logic.AddObject(level, "m", {{"Machine"}});
        Start();
        LoadLevel();
    }

    std::string After(u32 uiMessage, u32 uiState = 0, u32 uiSlot = 0)
    {
        // The handler gets the state first and the slot second.
        u32 arguments[] = {uiState, uiSlot};
        gpAPILogic->SendMessage(logic.Find("m"), nullptr, uiMessage, arguments);
        return TraceFrame("m");
    }
};

TEST_F(StateMachine, NestedStatesInTwoSlotsRunInOrder)
{
    const std::string walking = "<Alive <Walk Alive Ground Walk >Alive >Walk Blink !Alive !Walk";
    // Outer states are entered and run before the inner ones. Slot 1, with Blink, runs after the
    // three passes of slot 0, and the "!" calls wait until both slots are through.
    EXPECT_EQ(logic.TakeTrace("m"), "+Alive +Ground +Walk +Blink " + walking);

    // An unknown state, a slot beyond the two and the object as its own module are all ignored,
    // leaving the trace unchanged.
    EXPECT_EQ(After(kMachine_SetState, kMachineStateCount, 0), walking);
    EXPECT_EQ(After(kMachine_SetState, kRun, 2), walking);
    EXPECT_EQ(After(kMachine_SetSelfAsModule), walking);

    // Only what differs is exchanged: Walk and Run share Ground and Alive, which stay entered.
    EXPECT_EQ(After(kMachine_SetState, kRun),
              "-Walk +Run <Alive Alive Ground Run >Alive Blink !Alive");
    EXPECT_EQ(After(kMachine_SetState, kAir),
              "-Run -Ground +Air <Alive Alive Air >Alive Blink !Alive");
    EXPECT_EQ(After(kMachine_SetState, 255, 1), "-Blink <Alive Alive Air >Alive !Alive");
    // Alive already encloses Air, so it is not entered again.
    EXPECT_EQ(After(kMachine_SetState, kAlive), "-Air <Alive Alive >Alive !Alive");
}

TEST_F(StateMachine, AModuleTakesTheSlotAndGivesItBack)
{
    // The whole chain of slot 0 is left, innermost first, before the module registers. Blink in
    // slot 1 runs on.
    EXPECT_EQ(After(kMachine_SetModule), "-Walk -Ground -Alive Registered +Swim Swim Blink");
    EXPECT_EQ(After(kMachine_SetState, kAir),
              "-Swim Unregistered +Alive +Air <Alive Alive Air >Alive Blink !Alive");

    // Forced from a state function, the rest of the old states' frame is dropped.
    EXPECT_EQ(After(kMachine_SetModuleInNextUpdate),
              "<Alive Alive -Air -Alive Registered +Swim Blink");
    ASSERT_TRUE(engine->UnloadPackage(kLevel));
    EXPECT_EQ(logic.TakeTrace("m"), "-Swim Unregistered -Blink");
}

TEST_F(StateMachine, SlotsOutOfRangeReadAsNoneAndARequestReplacesTheLast)
{
    BaseObject single(3, kModuleCRC_Generic, 0);
    BaseObject twin(3, ModuleCRC_e{77}, 2);

    single.SetNextState(2, 0);
    single.SetNextState(1, 5);
    EXPECT_EQ(single.GetConcurrentStateCount(), 1u);
    // With one slot, any slot number reads that slot, while the write to slot 5 was dropped.
    EXPECT_EQ(single.GetNextState(5), 2u);

    twin.SetNextState(1, 1);
    EXPECT_EQ(twin.GetNextState(2), 255u);
    // A slot holds one request, either a state or a module, so each kind clears the other.
    twin.SetNextModule(&single, 1);
    EXPECT_EQ(twin.GetNextState(1), 255u);
    EXPECT_EQ(twin.GetNextModule(1), &single);
    twin.SetNextState(0, 1);
    EXPECT_EQ(twin.GetNextModule(1), nullptr);

    // Neither may write outside the table, or close a loop that the next call would follow.
    single.SetStateFn(3, nullptr);
    // Links 0 to 1, then 1 back to 0, which would close the ring that the call for state 2 has to
    // walk.
    for (const u32 uiState : {0, 1, 2})
        single.SetStateFn(uiState, {}, {}, {}, {}, {}, {}, uiState == 0 ? 1 : 0);

    // No logic runs whose class could lend it a table.
    EXPECT_EQ(BaseObject(3).GetStateCount(), 0u);
}

} // namespace
