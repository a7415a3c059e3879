#include "Logic/LogicClass.h"

namespace {

/// As little as a state can do. It answers any message with the number of its updates.
class Stopwatch final : public BaseObject {
public:
    explicit Stopwatch(const BaseArgs*) : BaseObject(1)
    {
        SetStateFn(0, StateFn(&Stopwatch::Update));
        SetNextState(0);
    }

    u32 HandleMessage(u32, void*) override { return muiUpdateCount; }

private:
    void Update(float) { ++muiUpdateCount; }

    u32 muiUpdateCount = 0;
};

} // namespace

LOGIC_CLASS(Stopwatch);
