#include "API/APICity.h"
#include "API/APIGameObj.h"
#include "API/APILight.h"
#include "API/APILogic.h"
#include "API/APIParamBlock.h"
#include "API/APIZone.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// A zone that feels the ball: it says when the ball rolls onto it and off it, and its lamp glows
/// brighter the nearer the ball comes, brightest with the ball deep inside. The glow is the city
/// props' glow factor, which the lamp's brightness follows. It tells another object too when the
/// ball rolls on and off. It runs on the zone's own object. Its arguments: the name CRCs of the
/// ball, the lamp and the object to tell, and how far in metres the glow reaches.
class Mat final : public BaseObject {
public:
    explicit Mat(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader watch = ReadParams(pArgs, "Watch"_crc);
        muiBall = watch.U32();
        muiLamp = watch.U32();
        muiTold = watch.U32();
        mfReach = watch.F32();
        SetStateFn(kState_Watching, StateFn(&Mat::Watch), StateFn(&Mat::Find));
        SetNextState(kState_Watching);
    }

private:
    enum States_e : u32 { kState_Watching, kState_Count };

    static constexpr float kfDeepGlow = 2.0f; ///< The glow factor with the ball a metre inside.

    void Find(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiBall);
        mhLamp = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Light, muiLamp);
        mhTold = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiTold);
        mfLampIntensity = gpAPILight->GetIntensity(mhLamp, nullptr);

        u32 uiCorners = 0;
        const BUVector3* pCorners = nullptr;
        gpAPIZone->GetLocalSpacePoints(kGameObjHandleCurrent, nullptr, uiCorners, &pCorners);
        float fSpan = 0.0f; // The longest side.
        for (u32 i = 0; pCorners && i < uiCorners; ++i)
            fSpan = BUMax(fSpan, Length(pCorners[(i + 1) % uiCorners] - pCorners[i]));
        BUVector3 vCentre{};
        float fRadius = 0.0f;
        gpAPIZone->GetBSphere(kGameObjHandleCurrent, nullptr, &vCentre, &fRadius);
        BUVector3 vLamp{};
        gpAPIGameObj->GetPos(mhLamp, nullptr, nullptr, nullptr, nullptr, &vLamp);
        Tell("The mat has %u corners, its longest side %.2f m, and stands %.2f m tall "
             "within %.2f m of (%.2f, %.2f, %.2f); its lamp hangs %s it.\n",
             uiCorners, fSpan, gpAPIZone->GetHeight(kGameObjHandleCurrent, nullptr), fRadius,
             vCentre.x, vCentre.y, vCentre.z,
             gpAPIZone->IsPointInZone(kGameObjHandleCurrent, nullptr, vLamp) ? "inside"
                                                                             : "outside");
    }

    void Watch(float)
    {
        if (mhBall == kGameObjHandleInvalid)
            return;
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);

        // Far from the bounding sphere, the ball cannot be inside: the prism is not worth asking.
        const bool bNear =
            gpAPIZone->GetDistanceToBoundingSphere(kGameObjHandleCurrent, nullptr, vBall) <= 0.0f;
        const bool bInside =
            bNear && gpAPIZone->IsObjInZone(kGameObjHandleCurrent, nullptr, mhBall, nullptr);

        BUVector3 vNearest{}, vEdge{};
        gpAPIZone->GetNearestPoint(kGameObjHandleCurrent, nullptr, vBall, vNearest);
        gpAPIZone->GetNearestPointOnEdge(kGameObjHandleCurrent, nullptr, vBall, vEdge);
        // Inside, the glow grows with the depth to the nearest wall; outside it dies away over
        // the reach with the distance to the nearest point.
        const float fGlow = bInside
                                ? 1.0f + (kfDeepGlow - 1.0f) * BUMin(Length(vEdge - vBall), 1.0f)
                                : BUMax(1.0f - Length(vNearest - vBall) / mfReach, 0.0f);
        gpAPICity->SetCityPropEmissiveFactor(fGlow);
        gpAPILight->SetIntensity(mhLamp, nullptr,
                                 mfLampIntensity * gpAPICity->GetCityPropEmissiveFactor());

        if (bInside == mbInside)
            return;
        mbInside = bInside;
        Tell(bInside ? "The ball rolls onto the mat at (%.2f, %.2f).\n"
                     : "The ball rolls off the mat at (%.2f, %.2f).\n",
             vBall.x, vBall.z);
        // After the logic, so that what it does shows in this frame.
        gpAPILogic->PostMessage(mhTold, nullptr,
                                bInside ? kSampleMessage_BallOnMat : kSampleMessage_BallOffMat,
                                nullptr, 0, kEngineState_AfterLogic);
    }

    u32 muiBall = 0, muiLamp = 0, muiTold = 0;
    float mfReach = 1.0f;
    GameObjHandle mhBall = kGameObjHandleInvalid, mhLamp = kGameObjHandleInvalid;
    GameObjHandle mhTold = kGameObjHandleInvalid;
    float mfLampIntensity = 0.0f;
    bool mbInside = false;
};

} // namespace

LOGIC_CLASS(Mat);
