/*
 * Sets the engine's global wind once, on entering its single state, and changes nothing after
 * that.
 */
#include "API/APIPhysic.h"
#include "Logic/LogicClass.h"

namespace {

/// Sets a gentle, gusting wind across the yard, which the grass bends to.
class Breeze final : public BaseObject {
public:
    explicit Breeze(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Blowing, StateFn(&Breeze::Blow), StateFn(&Breeze::Start));
        SetNextState(kState_Blowing);
    }

private:
    // New states go before kState_Count, which the constructor passes to BaseObject as their
    // number.
    enum States_e : u32 { kState_Blowing, kState_Count };

    void Start(u32)
    {
        // The direction has no height and the elevation amplitude is zero, so the gusts swing only
        // sideways.
        gpAPIPhysic->SetGlobalWindParams({.ForceMin = 0.6f,
                                          .ForceMax = 2.4f,
                                          .ForceNoiseFreq = 0.6f,
                                          .Orientation3D = {1.0f, 0.0f, 0.4f},
                                          .OrientationXZAmplitude = 0.4f,
                                          .OrientationElevationAmplitude = 0.0f,
                                          .OrientationNoiseFreq = 0.1f});
    }

    // Empty, since no wind parameter depends on the elapsed time here.
    void Blow(float) {}
};

} // namespace

LOGIC_CLASS(Breeze);
