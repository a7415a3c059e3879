#include "API/APIGameObj.h"
#include "API/APIProcMesh.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Rides the waves of the pool: it stays where it was put across the water, and takes the height
/// and the tilt of the surface under it.
class Floater final : public BaseObject {
public:
    explicit Floater(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Floating, StateFn(&Floater::Float), StateFn(&Floater::Launch));
        SetNextState(kState_Floating);
    }

private:
    enum States_e : u32 { kState_Floating, kState_Count };

    void Launch(u32)
    {
        mhPool = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_ProcMesh, "Pool"_crc);
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &mvAt);
        Float(0.0f);
    }

    void Float(float)
    {
        ProcMeshDeformationOutput out{};
        if (!gpAPIProcMesh->GetDeformationOutput(mhPool, {{mvAt.x, mvAt.y, mvAt.z, true}}, out))
            return;
        const ProcMeshGerstnerOutput& surface = out.gerstner;
        const BUVector3 vUp(surface.fNormalX, surface.fNormalY, surface.fNormalZ);
        const BUVector3 vAt = Normalized(Cross(kvAxisX, vUp));
        const BUVector3 vPosition(surface.fPosX, surface.fPosY, surface.fPosZ);
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &vUp, &vAt, &vPosition);
    }

    GameObjHandle mhPool = kGameObjHandleInvalid;
    BUVector3 mvAt{};
};

} // namespace

LOGIC_CLASS(Floater);
