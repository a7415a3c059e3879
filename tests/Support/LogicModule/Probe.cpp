#include "Logic/LogicClass.h"
#include "LogicModule/LogicListener.h"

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
        return gpLogicListener->OnMessage(uiMessage, pData);
    }

private:
    void Enter(u32) { gpLogicListener->OnStep("Enter"); }
    void Exit(u32) { gpLogicListener->OnStep("Exit"); }
    void Update(float fDeltaT) { gpLogicListener->OnUpdate(fDeltaT); }
};

} // namespace

LOGIC_CLASS(Probe);
