#include "API/APIBSpline.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cmath>

namespace {

/// Carries its object along a spline of the package at a steady speed, nose first, round and round
/// if the spline is closed and back to its start if not. It touches nothing but its own object and
/// reads nothing but the spline, so that it may be updated as a job. Its arguments: the spline's
/// name CRC and the speed in metres a second.
class SplineRider final : public BaseObject {
public:
    explicit SplineRider(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader ride = ReadParams(pArgs, "Ride"_crc);
        muiSpline = ride.U32();
        mfSpeed = ride.F32();
        SetStateFn(kState_Riding, StateFn(&SplineRider::Ride), StateFn(&SplineRider::Find));
        SetNextState(kState_Riding);
    }

private:
    enum States_e : u32 { kState_Riding, kState_Count };

    void Find(u32)
    {
        mhSpline = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Spline, muiSpline);
        mfLength =
            mhSpline == kGameObjHandleInvalid ? 0.0f : gpAPIBSpline->GetLength(mhSpline, nullptr);
        mCursor = {};
    }

    void Ride(float fDeltaT)
    {
        if (mfLength <= 0.0f)
            return;
        mfDistance = std::fmod(mfDistance + mfSpeed * fDeltaT, mfLength);
        BUVector3 vPlace{}, vAhead{};
        gpAPIBSpline->GetPosAtDistance(mhSpline, nullptr, mfDistance, &vPlace, &vAhead, &mCursor);
        if (vAhead.SqrLength() < 1e-8f)
            return;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAhead, &vPlace);
    }

    u32 muiSpline = 0;
    float mfSpeed = 0.0f;
    GameObjHandle mhSpline = kGameObjHandleInvalid;
    float mfLength = 0.0f;
    float mfDistance = 0.0f;
    BSplineCursor mCursor{};
};

} // namespace

LOGIC_CLASS(SplineRider);
