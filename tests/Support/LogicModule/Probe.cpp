/*
 * Passes the life of a logic object on to the test's listener, step by step, from construction to
 * destruction. Messages go the same way and return the listener's answer, except the one that has
 * to make its OS calls from the module's own code.
 */
#include "Logic/LogicClass.h"
#include "LogicModule/LogicListener.h"
#include "Platform/OS/OSInterrupt.h"
#include "Platform/OS/OSThread.h"

namespace {

/// Tells the test of everything that happens to it.
class Probe final : public BaseObject {
public:
    explicit Probe(const BaseArgs* pArgs) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&Probe::Update), StateFn(&Probe::Enter), StateFn(&Probe::Exit));
        SetNextState(0);
        gpLogicListener->OnConstruct(pArgs);
    }
    ~Probe() override { gpLogicListener->OnStep("Destroy"); }

    void Init() override { gpLogicListener->OnStep("Init"); }
    void PostInit() override { gpLogicListener->OnStep("PostInit"); }
    void Activate(const ActivateParams&) override { gpLogicListener->OnStep("Activate"); }
    void Deactivate(const DeactivateParams&) override { gpLogicListener->OnStep("Deactivate"); }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        // The payload must point to a void*, which CallOS overwrites through its reference.
        if (uiMessage == kProbe_CallOSFromModule)
            return CallOS(*static_cast<void**>(pData));
        return gpLogicListener->OnMessage(uiMessage, pData);
    }

private:
    static u32 CallOS(void*& pThreadData)
    {
        const bool bWasEnabled = OSDisableInterrupts();
        const bool bStillEnabled = OSDisableInterrupts();
        // Undone in reverse order, so interrupts end as they were on entry. If they were enabled,
        // the two calls give true and false and the answer is 1; if already masked, it is 0.
        OSRestoreInterrupts(bStillEnabled);
        OSRestoreInterrupts(bWasEnabled);
        pThreadData = OSGetThreadSpecific(1);
        return bWasEnabled && !bStillEnabled;
    }

    void Enter(u32) { gpLogicListener->OnStep("Enter"); }
    void Exit(u32) { gpLogicListener->OnStep("Exit"); }
    void Update(float fDeltaT) { gpLogicListener->OnUpdate(fDeltaT); }
};

} // namespace

LOGIC_CLASS(Probe);
