/*
 * Makes a decal group with one instance in it on entering its single state, and keeps the group's
 * handle so that the destructor can destroy the group; the state's update has nothing to do.
 */
#include "API/APIDecal.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Draws a chalk target on the ground where it stands, once, and takes it away when it goes.
class ChalkMark final : public BaseObject {
public:
    explicit ChalkMark(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Drawn, StateFn(&ChalkMark::Stay), StateFn(&ChalkMark::Draw));
        SetNextState(kState_Drawn);
    }

    ~ChalkMark() override { gpAPIDecal->DestroyGroup(muiGroup); }

private:
    enum States_e : u32 { kState_Drawn, kState_Count };

    static constexpr float kRadius = 1.3f;

    void Draw(u32)
    {
        const ResourceHandle hChalk =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "ChalkTarget"_crc);
        muiGroup = gpAPIDecal->CreateGroup(hChalk, 1, 30.0f, 40.0f, false);
        BUVector3 vAt{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vAt);
        // The two points span from 2 above the object to 1 below it: standing at height 5, it gets
        // a line from 7 down to 4, with the ground in between.
        gpAPIDecal->CreateInstance(muiGroup, vAt + BUVector3(0, 2, 0), vAt - BUVector3(0, 1, 0),
                                   kRadius);
    }

    void Stay(float) {}

    u32 muiGroup = 0xFFFFFFFF;
};

} // namespace

LOGIC_CLASS(ChalkMark);
