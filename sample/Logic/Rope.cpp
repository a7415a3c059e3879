/*
 * Creates one soft-body rope from the update of its single state, gives it a texture to be drawn
 * with, and destroys it with the object. The rope's handle is all that is kept between updates:
 * while it is invalid the update tries to create the rope, and once it is valid the update returns
 * at once.
 */
#include "API/APIResource.h"
#include "API/APISoftBody.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// A rope tied between two points above the yard, which sags and sways under its own weight.
class Rope final : public BaseObject {
public:
    explicit Rope(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Hanging, StateFn(&Rope::Hang));
        SetNextState(kState_Hanging);
    }

    ~Rope() override
    {
        // The object may go before any update has made a rope.
        if (mhRope != kSoftBodyHandleInvalid)
            gpAPISoftBody->SpringSysDestroy(mhRope);
    }

private:
    enum States_e : u32 { kState_Hanging, kState_Count };

    void Hang(float)
    {
        if (mhRope != kSoftBodyHandleInvalid)
            return;
        SBRopeParams params{.vStartPos = {-7.5f, 3.2f, 1.0f},
                            .vEndPos = {0.5f, 3.2f, 1.0f},
                            .uiFlags = kSBRopeFlag_PinStart | kSBRopeFlag_PinEnd,
                            .uiNbSubdivisions = 14};
        mhRope = gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Rope, &params, 0);
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "Rope"_crc);
        // After a failed creation nothing is drawn, and the next update tries again.
        if (mhRope != kSoftBodyHandleInvalid)
            gpAPISoftBody->DrawSoftBody(mhRope, hTexture);
    }

    SoftBodyHandle mhRope = kSoftBodyHandleInvalid;
};

} // namespace

LOGIC_CLASS(Rope);
