#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Carries its object round a level circle. Its arguments: the middle, the radius in metres and
/// the speed in radians a second.
class Circler final : public BaseObject {
public:
    explicit Circler(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader circle = ReadParams(pArgs, "Circle"_crc);
        mvMiddle = ReadVector3(circle);
        mfRadius = circle.F32();
        mfSpeed = circle.F32();
        SetStateFn(kState_Circling, StateFn(&Circler::Move));
        SetNextState(kState_Circling);
    }

private:
    enum States_e : u32 { kState_Circling, kState_Count };

    void Move(float fDeltaT)
    {
        mfAngle += mfSpeed * fDeltaT;
        const BUVector3 vOut(std::cos(mfAngle), 0.0f, std::sin(mfAngle));
        const BUVector3 vPlace = mvMiddle + vOut * mfRadius;
        const BUVector3 vAhead(-vOut.z, 0.0f, vOut.x);
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAhead, &vPlace);
    }

    BUVector3 mvMiddle{};
    float mfRadius = 0.0f, mfSpeed = 0.0f, mfAngle = 0.0f;
};

} // namespace

LOGIC_CLASS(Circler);
