#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "API/APIPhysicModules.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>
#include <iterator>

namespace {

/// Moves its body in one of four ways, and says how it went. Its arguments: the way, its name
/// for what it says, a point and a spline's name CRC. A resting body falls and reports its height
/// once it has settled; a lift goes to and fro between where it starts and that point, and says
/// where it turns back; a follower, half seen, is driven to that point, and a rider along the
/// spline to its end, and each says where it stands.
class Mover final : public BaseObject {
public:
    explicit Mover(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Mover"_crc);
        meWay = static_cast<Ways_e>(in.U32());
        const u32 uiName = in.U32();
        mvPoint = ReadVector3(in);
        muiSpline = in.U32();
        if (!in.Ok() || meWay >= kWay_Count || uiName >= std::size(kNames))
            meWay = kWay_Count;
        else
            mpszName = kNames[uiName];
        SetStateFn(kState_Moving, StateFn(&Mover::Watch), StateFn(&Mover::Start));
        SetNextState(kState_Moving);
    }

private:
    enum States_e : u32 { kState_Moving, kState_Count };
    enum Ways_e : u32 { kWay_Rest, kWay_Lift, kWay_Follow, kWay_Ride, kWay_Count };

    static constexpr const char* kNames[] = {"capsule", "hull", "lift", "follower", "rider"};
    static constexpr float kReportAfter = 3.0f; ///< Seconds, for the resting and the following.
    static constexpr u32 kTurnsToReport = 2;

    void Start(u32)
    {
        const APIPhysic& api = *gpAPIPhysic;
        api.SetActivationState(kGameObjHandleCurrent, nullptr, kPSActivationState_Active);
        mvStart = mvLast = GetPlace();
        if (meWay == kWay_Lift) {
            const PSWaveParams wave{
                .fMaxSpeed = 1.0f, .fAccelTime = 0.5f, .Pos0 = mvStart, .Pos1 = mvPoint};
            AddModule(kPSModuleType_Wave, &wave);
        } else if (meWay == kWay_Follow) {
            // A ghost of a box, half seen.
            gpAPI3dObj->SetObjectOpacity(kGameObjHandleCurrent, nullptr, 0.5f);
            const PSFollowPositionParams follow{.vTargetPosition = mvPoint, .vTargetAt = kvAxisX};
            AddModule(kPSModuleType_FollowPosition, &follow);
        } else if (meWay == kWay_Ride) {
            // The rail's module only walks the spline; another drives the body to where it is.
            const PSBSplineMoveParams ride{
                .hSplineObj = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Spline, muiSpline),
                .fSpeed = 1.0f};
            mhRail = AddModule(kPSModuleType_BSplineMove, &ride);
            const PSFollowPositionParams follow{.vTargetPosition = mvStart};
            mhDrive = AddModule(kPSModuleType_FollowPosition, &follow);
        }
    }

    static u32 AddModule(PSModuleTypes_e eType, const void* pRecord)
    {
        const APIPhysic& api = *gpAPIPhysic;
        const u32 hModule = api.ModuleCreate(kGameObjHandleCurrent, nullptr, eType);
        api.ModuleSetParams(hModule, pRecord);
        api.ModuleSetContext(hModule, 1);
        api.SetContext(kGameObjHandleCurrent, nullptr, 1);
        return hModule;
    }

    void FollowRail() const
    {
        PSBSplineMoveParams ride{};
        gpAPIPhysic->ModuleGetParams(mhRail, &ride);
        const PSFollowPositionParams follow{.vTargetPosition = ride.vecPosition};
        gpAPIPhysic->ModuleSetParams(mhDrive, &follow);
    }

    void Watch(float fDeltaT)
    {
        mfTime += fDeltaT;
        const BUVector3 vPos = GetPlace();
        if (meWay == kWay_Ride)
            FollowRail();
        if (meWay == kWay_Lift)
            WatchLift(vPos);
        else if (meWay != kWay_Count && !mbReported && mfTime >= kReportAfter)
            Report(vPos);
    }

    static BUVector3 GetPlace()
    {
        BUVector3 vPos{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vPos);
        return vPos;
    }

    void Report(const BUVector3& vPos)
    {
        mbReported = true;
        if (meWay == kWay_Rest)
            Tell("The %s rests %.2f above the floor.\n", mpszName, vPos.y);
        else
            Tell("The %s stands at (%.2f, %.2f, %.2f).\n", mpszName, vPos.x, vPos.y, vPos.z);
    }

    /// A turn is where the lift's motion along its way changes sign.
    void WatchLift(const BUVector3& vPos)
    {
        const float fAlong = Dot(vPos - mvLast, mvPoint - mvStart);
        mvLast = vPos;
        if (fAlong == 0.0f)
            return;
        const bool bOut = fAlong > 0.0f;
        if (mbMoved && bOut != mbOut && muiTurns < kTurnsToReport) {
            ++muiTurns;
            Tell("The %s turns back at (%.1f, %.1f, %.1f).\n", mpszName, vPos.x, vPos.y, vPos.z);
        }
        mbOut = bOut;
        mbMoved = true;
    }

    Ways_e meWay = kWay_Count;
    const char* mpszName = "";
    BUVector3 mvPoint{};
    u32 muiSpline = 0;
    u32 mhRail = 0; ///< The rider's modules.
    u32 mhDrive = 0;
    BUVector3 mvStart{};
    BUVector3 mvLast{};
    float mfTime = 0.0f;
    u32 muiTurns = 0;
    bool mbOut = true;
    bool mbMoved = false;
    bool mbReported = false;
};

} // namespace

LOGIC_CLASS(Mover);
