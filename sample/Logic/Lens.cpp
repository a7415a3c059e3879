#include "API/API3dObj.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Has its glass bend the picture behind it more and less by turns, so that what is seen through
/// it swells and settles slowly, as in a seer's crystal.
class Lens final : public BaseObject {
public:
    explicit Lens(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Swirling, StateFn(&Lens::Swirl), StateFn(&Lens::Find));
        SetNextState(kState_Swirling);
    }

private:
    enum States_e : u32 { kState_Swirling, kState_Count };

    static constexpr u32 kGlass = 0;       ///< The material that bends.
    static constexpr float kPeriod = 5.0f; ///< Seconds from one swell to the next.
    static constexpr float kSwell = 0.6f;  ///< Of the bend its material has, either way.

    void Find(u32)
    {
        mbGlass = gpAPI3dObj->MaterialGetDistortion(kGameObjHandleCurrent, nullptr, kGlass, mfAlpha,
                                                    mfIndex, mbFull);
    }

    void Swirl(float fDeltaT)
    {
        if (!mbGlass)
            return;
        mfTime = std::fmod(mfTime + fDeltaT, kPeriod);
        const float fScale = 1.0f + kSwell * std::sin(2.0f * kfPi * mfTime / kPeriod);
        gpAPI3dObj->MaterialSetDistortion(kGameObjHandleCurrent, nullptr, kGlass, mfAlpha,
                                          mfIndex * fScale, mbFull);
    }

    bool mbGlass = false;
    bool mbFull = false;
    float mfAlpha = 0.0f;
    float mfIndex = 0.0f;
    float mfTime = 0.0f;
};

} // namespace

LOGIC_CLASS(Lens);
