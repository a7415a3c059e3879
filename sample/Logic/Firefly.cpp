#include "API/APIBSpline.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace {

/// A parameter block built by the logic, laid out as the engine lays out one that it loaded: the
/// body's size, the header, then the body, big-endian.
struct LingerBlock {
    LoadedArgs head{.uiBodySize = 4, .args = {0xFFFFFFFF, "Linger"_crc, kParamBlockFlag_None}};
    u8 body[4] = {};

    explicit LingerBlock(float fSeconds)
    {
        const u32 uiBits = std::bit_cast<u32>(fSeconds);
        for (u32 i = 0; i < 4; ++i)
            body[i] = static_cast<u8>(uiBits >> (24 - 8 * i));
    }
};

/// Flies a firefly round a loop of its own making about a middle that its arguments give, with a
/// moth that keeps to the point of the loop nearest the circling ball. The loop breathes: its
/// first node rises and falls. Each lap the loop takes in or lets out a bulge towards the ball's
/// circle, where the firefly lingers as that node's data says; after its fourth lap the loop opens,
/// and the firefly flies it back and forth from then on. When the ball brushes the loop the firefly
/// darts off at twice its pace for a while. Its arguments: the middle, the radius and the speed in
/// metres a second.
class Firefly final : public BaseObject {
public:
    explicit Firefly(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader loop = ReadParams(pArgs, "Firefly"_crc);
        mvMiddle = ReadVector3(loop);
        mfRadius = loop.F32();
        mfSpeed = loop.F32();
        SetStateFn(kState_Flying, StateFn(&Firefly::Fly), StateFn(&Firefly::Make));
        SetNextState(kState_Flying);
    }

private:
    enum States_e : u32 { kState_Flying, kState_Count };

    static constexpr u32 kCorners = 4;
    static constexpr u32 kBulge = 1;         ///< Where the bulge goes in, after the first node.
    static constexpr float kBulgeOut = 0.8f; ///< Metres beyond the radius.
    static constexpr float kLinger = 0.6f;   ///< Seconds at the bulge.
    static constexpr float kBreath = 0.35f;  ///< Metres up and down of the first node.
    static constexpr float kBreathPeriod = 3.0f;
    static constexpr float kDart = 2.0f; ///< Seconds at twice the pace, once startled.
    static constexpr float kBallRadius = 0.4f;
    static constexpr float kLoopThickness = 0.1f;
    static constexpr u32 kOpenAfterLaps = 4;

    /// A node on the circle at that angle, its handles along the tangent: Bezier quarter arcs.
    [[nodiscard]] BSplinePoint OnCircle(float fAngle, float fRadius) const
    {
        const float fHandle = 4.0f / 3.0f * std::tan(0.25f * 2.0f * kfPi / kCorners) * fRadius;
        const BUVector3 vOut(std::cos(fAngle), 0.0f, std::sin(fAngle));
        const BUVector3 vAlong(-vOut.z, 0.0f, vOut.x);
        const BUVector3 vPlace = vOut * fRadius;
        return {vPlace, vPlace - vAlong * fHandle, vPlace + vAlong * fHandle};
    }

    void Make(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        mhMoth = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "FireflyMoth"_crc);
        BSplinePoint corners[kCorners];
        for (u32 i = 0; i < kCorners; ++i)
            corners[i] = OnCircle(2.0f * kfPi * static_cast<float>(i) / kCorners, mfRadius);
        BSplineDefinition loop{.pPoints = corners,
                               .uiPointsCount = kCorners,
                               .vPosition = mvMiddle,
                               .uiLOD = 4,
                               .uiDefFlags = kBSplineFlag_Circular};
        mhLoop = gpAPIBSpline->Create(loop);
        if (mhLoop == kGameObjHandleInvalid)
            return;
        // A firefly's loop is seen close to: twice the samples make its curves smooth.
        gpAPIBSpline->SetLOD(mhLoop, nullptr, 2 * gpAPIBSpline->GetLOD(mhLoop, nullptr));
        gpAPIBSpline->GetNodePosition(mhLoop, nullptr, 0, mvFirst, &mvFirstIn, &mvFirstOut);
        BUVector3 vCentre{};
        float fReach = 0.0f;
        gpAPIBSpline->GetBSphere(mhLoop, nullptr, &vCentre, &fReach);
        Tell("The firefly's loop has %u nodes, %u samples between two, and is %.2f m long; "
             "it reaches %.2f m from (%.2f, %.2f, %.2f).\n",
             gpAPIBSpline->GetNodeCount(mhLoop, nullptr), gpAPIBSpline->GetLOD(mhLoop, nullptr),
             gpAPIBSpline->GetLength(mhLoop, nullptr), fReach, vCentre.x, vCentre.y, vCentre.z);
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        gpAPIBSpline->GetNearestPoint(mhLoop, nullptr, kBSplineNearest_IgnoreY, vBall, &mvMoth,
                                      nullptr);
        ToggleBulge();
    }

    /// Lets the bulge out if the loop has it, takes it in if not, and finds where it lies.
    void ToggleBulge()
    {
        if (gpAPIBSpline->GetNodeCount(mhLoop, nullptr) > kCorners) {
            gpAPIBSpline->RemoveNode(mhLoop, nullptr, kBulge);
            mfBulgeAt = -1.0f;
            return;
        }
        // Between the first two corners, towards the ball's circle.
        gpAPIBSpline->AddNode(mhLoop, nullptr, kBulge, OnCircle(0.25f * kfPi, mfRadius + kBulgeOut),
                              false);
        const LingerBlock linger(kLinger);
        gpAPIBSpline->SetNodeData(mhLoop, nullptr, kBulge, &linger.head.args);
        mfBulgeAt = gpAPIBSpline->GetNodePosInSpline(mhLoop, nullptr, kBulge);
    }

    void Breathe(float fDeltaT)
    {
        mfBreath = std::fmod(mfBreath + fDeltaT, kBreathPeriod);
        const BUVector3 vRise(0.0f, kBreath * std::sin(2.0f * kfPi * mfBreath / kBreathPeriod),
                              0.0f);
        gpAPIBSpline->SetNodePosition(mhLoop, nullptr, 0, mvFirst + vRise, mvFirstIn + vRise,
                                      mvFirstOut + vRise, true, true);
    }

    /// The ball is looked for along the loop only once it comes within the loop's sphere.
    void WatchBall(float fDeltaT)
    {
        BUVector3 vBall{}, vCentre{};
        float fReach = 0.0f;
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        gpAPIBSpline->GetNextNearestPoint(mhLoop, nullptr, kBSplineNearest_IgnoreY, vBall, &mvMoth,
                                          nullptr, &mMothCursor);
        gpAPIGameObj->SetPos(mhMoth, nullptr, nullptr, nullptr, &mvMoth);
        mfStartled = BUMax(0.0f, mfStartled - fDeltaT);
        gpAPIBSpline->GetBSphere(mhLoop, nullptr, &vCentre, &fReach);
        if (Length(vBall - vCentre) > fReach + kBallRadius + kLoopThickness)
            return;
        const float fAt =
            gpAPIBSpline->ContactWithSphere(mhLoop, nullptr, vBall, kBallRadius, kLoopThickness);
        if (fAt < 0.0f || mfStartled > 0.0f)
            return;
        mfStartled = kDart;
        Tell("The ball brushes the firefly's loop %.0f%% of the way round; it darts off.\n",
             fAt * 100.0f);
    }

    void Fly(float fDeltaT)
    {
        if (mhLoop == kGameObjHandleInvalid)
            return;
        Breathe(fDeltaT);
        WatchBall(fDeltaT);
        if (mfLingering > 0.0f) {
            mfLingering -= fDeltaT;
            return;
        }
        const float fLength = gpAPIBSpline->GetLength(mhLoop, nullptr);
        const float fPace = mfSpeed * (mfStartled > 0.0f ? 2.0f : 1.0f);
        const float fWas = mfAt;
        mfAt += mfDirection * fPace * fDeltaT / BUMax(fLength, 0.1f);
        if (mfBulgeAt > 0.0f && (fWas - mfBulgeAt) * (mfAt - mfBulgeAt) <= 0.0f)
            Linger();
        if (mfAt >= 1.0f || mfAt <= 0.0f)
            EndLap();
        BUVector3 vPlace{}, vAhead{};
        gpAPIBSpline->GetPos(mhLoop, nullptr, mfAt, &vPlace, &vAhead, nullptr);
        if (vAhead.SqrLength() > 1e-8f)
            vAhead = vAhead * mfDirection;
        else
            vAhead = kvAxisZ;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAhead, &vPlace);
    }

    void Linger()
    {
        BUByteReader linger =
            ReadParams(gpAPIBSpline->GetNodeData(mhLoop, nullptr, kBulge), "Linger"_crc);
        const float fSeconds = linger.F32();
        if (linger.Ok())
            mfLingering = fSeconds;
    }

    /// A closed loop starts again, an open one turns back.
    void EndLap()
    {
        ++muiLaps;
        if (muiLaps == kOpenAfterLaps)
            gpAPIBSpline->SetCircular(mhLoop, nullptr, false);
        const bool bClosed = gpAPIBSpline->GetCircular(mhLoop, nullptr);
        if (bClosed) {
            mfAt -= std::floor(mfAt);
            ToggleBulge();
        } else {
            mfAt = BUSaturate(mfAt);
            mfDirection = mfAt >= 1.0f ? -1.0f : 1.0f;
        }
        Tell("The firefly ends lap %u; its loop has %u nodes and is %s.\n", muiLaps,
             gpAPIBSpline->GetNodeCount(mhLoop, nullptr), bClosed ? "closed" : "open");
    }

    BUVector3 mvMiddle{};
    float mfRadius = 0.0f, mfSpeed = 0.0f;
    GameObjHandle mhLoop = kGameObjHandleInvalid;
    GameObjHandle mhBall = kGameObjHandleInvalid;
    GameObjHandle mhMoth = kGameObjHandleInvalid;
    BUVector3 mvFirst{}, mvFirstIn{}, mvFirstOut{}, mvMoth{};
    BSplineCursor mMothCursor{};
    float mfAt = 0.0f, mfDirection = 1.0f, mfBreath = 0.0f;
    float mfBulgeAt = -1.0f, mfLingering = 0.0f, mfStartled = 0.0f;
    u32 muiLaps = 0;
};

} // namespace

LOGIC_CLASS(Firefly);
