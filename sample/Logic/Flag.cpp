#include "API/APIPhysic.h"
#include "API/APISoftBody.h"
#include "Logic/LogicClass.h"

namespace {

/// Makes a cloth of its object's soft material, and gives it a gusty wind of its own.
class Flag final : public BaseObject {
public:
    explicit Flag(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Flying, nullptr, StateFn(&Flag::Raise));
        SetNextState(kState_Flying);
    }

private:
    enum States_e : u32 { kState_Flying, kState_Count };

    static constexpr u32 kClothMaterial = 1; ///< The pole's is 0.

    void Raise(u32)
    {
        const SoftBodyHandle hCloth =
            gpAPISoftBody->CreateDynamicMesh(kGameObjHandleCurrent, nullptr, kClothMaterial, 0);
        if (hCloth == kSoftBodyHandleInvalid)
            return;
        gpAPISoftBody->SpringSysSetParams(hCloth, {.fDamping = 0.02f});

        // Along the yard, from the pole out over the cloth, in gusts that veer a little.
        const PSWindParams breeze{.ForceMin = 0.8f,
                                  .ForceMax = 2.4f,
                                  .ForceNoiseFreq = 2.0f,
                                  .Orientation3D = kvAxisX,
                                  .OrientationXZAmplitude = 0.5f,
                                  .OrientationElevationAmplitude = 0.3f,
                                  .OrientationNoiseFreq = 0.8f};
        gpAPISoftBody->SpringSysUseWind(hCloth, gpAPIPhysic->WindCreate(breeze));
    }
};

} // namespace

LOGIC_CLASS(Flag);
