#include "API/API3dObj.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Glows, and has the camera that shows the yard bloom in the sun and draw halos.
class Lantern final : public BaseObject {
public:
    explicit Lantern(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Lit, nullptr, StateFn(&Lantern::Light));
        SetNextState(kState_Lit);
    }

private:
    enum States_e : u32 { kState_Lit, kState_Count };

    void Light(u32)
    {
        const HaloParams halo = {.bCastHalo = true, .vHaloColor = {1.0f, 0.75f, 0.3f}};
        gpAPI3dObj->SetHaloParams(kGameObjHandleCurrent, nullptr, halo);

        const GameObjHandle hCamera =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Camera"_crc);
        // The picture is drawn at half its brightness: what is brighter than 0.7 spreads.
        const PostFx_HDR bloom = {.fThreshold = 0.85f, .fFactor = 0.45f};
        gpAPICamera->PostFxSetBloom(hCamera, nullptr, &bloom);
        const PostFx_Halo glow = {.fFactor = 0.9f, .fRadiance = 4.0f};
        gpAPICamera->PostFxSetHalo(hCamera, nullptr, &glow);
    }
};

} // namespace

LOGIC_CLASS(Lantern);
