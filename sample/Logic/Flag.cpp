#include "API/API3dObj.h"
#include "API/APIPhysic.h"
#include "API/APISoftBody.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Makes a cloth of its object's soft material, and gives it a gusty wind of its own. The cloth
/// is raised furled, hanging as it was made, and unfurls in the wind over its first seconds: more
/// and more of the cloth's motion shows, until all of it does.
class Flag final : public BaseObject {
public:
    explicit Flag(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Unfurling, StateFn(&Flag::Unfurl), StateFn(&Flag::Raise));
        SetStateFn(kState_Flying, nullptr);
        SetNextState(kState_Unfurling);
    }

private:
    enum States_e : u32 { kState_Unfurling, kState_Flying, kState_Count };

    static constexpr u32 kClothMaterial = 1;   ///< The pole's is 0.
    static constexpr float kUnfurlTime = 1.5f; ///< Seconds from furled to flying free.

    void Raise(u32)
    {
        const SoftBodyHandle hCloth = gpAPISoftBody->CreateDynamicMesh(
            kGameObjHandleCurrent, nullptr, kClothMaterial, kSBCreationFlag_None);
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
        gpAPI3dObj->SetObjectSoftBodyInterpolation(kGameObjHandleCurrent, nullptr, 0.0f);
    }

    void Unfurl(float fDeltaT)
    {
        mfTime += fDeltaT;
        // The share shown is the engine's, clamped to [0, 1], so the cloth is free when it says 1.
        const float fShown =
            gpAPI3dObj->GetObjectSoftBodyInterpolation(kGameObjHandleCurrent, nullptr);
        if (fShown >= 1.0f) {
            Tell("The flag has unfurled after %.1f s.\n", mfTime);
            SetNextState(kState_Flying);
            return;
        }
        gpAPI3dObj->SetObjectSoftBodyInterpolation(kGameObjHandleCurrent, nullptr,
                                                   fShown + fDeltaT / kUnfurlTime);
    }

    float mfTime = 0.0f; ///< Since it was raised, in seconds.
};

} // namespace

LOGIC_CLASS(Flag);
