/*
 * The constructor queues the object's only state, whose entry function finds the animation by name
 * CRC and starts it looping; no per-frame function is set.
 */
#include "API/API3dObj.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Plays the animation called "Scroll" of its object's first material, over and over.
class MaterialPlayer final : public BaseObject {
public:
    explicit MaterialPlayer(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Playing, nullptr, StateFn(&MaterialPlayer::Play));
        SetNextState(kState_Playing);
    }

private:
    // New states go before kState_Count, which the constructor passes as their number.
    enum States_e : u32 { kState_Playing, kState_Count };

    void Play(u32)
    {
        const MaterialAnimHandle hScroll = gpAPI3dObj->FindMaterialAnimHandleFromCRC(
            kGameObjHandleCurrent, nullptr, 0, "Scroll"_crc);
        // Without that animation nothing plays, and the lookup isn't repeated.
        if (hScroll != kMaterialAnimHandleInvalid)
            gpAPI3dObj->MaterialAnimPlay(kGameObjHandleCurrent, nullptr, 0, hScroll,
                                         kMaterialAnimPlay_Loop, kGameObjHandleInvalid, nullptr);
    }
};

} // namespace

LOGIC_CLASS(MaterialPlayer);
