#include "API/API3dObj.h"
#include "API/APIEnvironment.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// A ball that waits behind a wall and says, once, whether the camera draws it. The wall holds an
/// occluder, which, when the engine uses it, keeps the ball from being drawn at all.
class Lurker final : public BaseObject {
public:
    explicit Lurker(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Waiting, StateFn(&Lurker::Watch), StateFn(&Lurker::Start));
        SetNextState(kState_Waiting);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Count };
    /// Seconds: an occluder is chosen by what it hid in the frames before.
    static constexpr float kReportAfter = 0.5f;

    void Start(u32)
    {
        // The wall hides only this ball, which is enough to use it.
        gpAPIEnvironment->OccluderSetMinThreshold(1);
    }

    void Watch(float fDeltaT)
    {
        const bool bDue = mfTime < kReportAfter && mfTime + fDeltaT >= kReportAfter;
        mfTime += fDeltaT;
        if (bDue) {
            Tell("The ball behind the wall is %s.\n",
                 gpAPI3dObj->IsVisible(kGameObjHandleCurrent, nullptr) ? "drawn" : "hidden");
        }
    }

    float mfTime = 0.0f;
};

} // namespace

LOGIC_CLASS(Lurker);
