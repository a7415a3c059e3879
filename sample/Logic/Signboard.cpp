#include "API/APIEnvironment.h"
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIHUD.h"
#include "API/APINavMesh.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>
#include <string>

namespace {

/// Runs the signboard's yard, an environment of its own. It tells the time on the board, writes
/// there what ground the circling ball rolls on, found on the yard's walkable ground, and pulses
/// the board's lamp at the pace that the ground's group gives, flaring as the ball comes onto the
/// mat. The lamp blinks once a second, the light grid that lights the globe on the board going
/// with it. The bollards of the yard fade while they stand between the camera and the watchman.
/// Its arguments: the name CRCs of the yard, the ball, the watchman and the camera.
class Signboard final : public BaseObject {
public:
    explicit Signboard(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader notice = ReadParams(pArgs, "Notice"_crc);
        muiYard = notice.U32();
        muiBall = notice.U32();
        muiWatchman = notice.U32();
        muiCamera = notice.U32();
        SetStateFn(kState_Running, StateFn(&Signboard::Run), StateFn(&Signboard::Find));
        SetNextState(kState_Running);
    }

    ~Signboard() override
    {
        if (mhYard == kEnvironmentHandleInvalid)
            return;
        gpAPIEnvironment->MaterialAnimStop(mhYard, muiLamp);
        gpAPIEnvironment->OccluderUnregister(mhYard, muiOccluder);
        gpAPIEnvironment->EnvInstanceFadeAlongRaycast(0, nullptr);
    }

private:
    enum States_e : u32 { kState_Running, kState_Count };

    static constexpr u32 kMaxGroups = 8;
    static constexpr float kBlinkSeconds = 1.0f;
    static constexpr float kReach = 1.0f;        ///< Metres from the ground that still count.
    static constexpr float kSightRadius = 0.35f; ///< Of the watchman, seen from the camera.

    void Find(u32)
    {
        mhYard = gpAPIEnvironment->FindEnvironmentFromCRC(muiYard);
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiBall);
        mhWatchman = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiWatchman);
        mhCamera = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiCamera);
        if (mhYard == kEnvironmentHandleInvalid || mhBall == kGameObjHandleInvalid)
            return;
        gpAPIEnvironment->Activate(mhYard, kEnvType_All);
        gpAPIEnvironment->SetRenderCamMask(mhYard, gpAPIEnvironment->GetRenderCamMask(mhYard) | 1);
        FindMaterials();
        FindGround();
        FindLamp();
        muiOccluder = gpAPIEnvironment->FindOccluderIndexFromCRC(mhYard, "NoticeBack"_crc);
        gpAPIEnvironment->OccluderRegister(mhYard, muiOccluder);
        gpAPIEnvironment->EnvInstanceSetFadeTime(0.3f);
        gpAPIEnvironment->EnvInstanceSetFadeOpacity(0.25f);

        u32 uiRemaining = 0;
        const u32 uiNoted = gpAPIEnvironment->GetResources(mhYard, nullptr, 0, &uiRemaining);
        Tell("The notice yard uses %u resources; its board hides what is behind it from "
             "%u occluders on.\n",
             uiNoted + uiRemaining, gpAPIEnvironment->OccluderGetMinThreshold());
        mbReady = true;
    }

    /// Counts the yard's materials, and lets the text on the board leave the frame's alpha alone.
    /// Names are not kept at run time, but every material that exists has one.
    void FindMaterials()
    {
        u32 uiNamed = 0;
        const u32 uiCount = gpAPIEnvironment->MaterialGetCount(mhYard);
        for (u32 i = 0; i < uiCount; ++i)
            uiNamed += gpAPIEnvironment->MaterialGetName(mhYard, i) ? 1 : 0;
        Tell("The notice yard has %u materials, %u of them found by index.\n", uiCount, uiNamed);

        muiClock = gpAPIEnvironment->FindMaterialIndexFromCRC(mhYard, "NoticeClock"_crc);
        muiLine = gpAPIEnvironment->FindMaterialIndexFromCRC(mhYard, "NoticeLine"_crc);
        muiLamp = gpAPIEnvironment->FindMaterialIndexFromCRC(mhYard, "NoticeLamp"_crc);
        muiLampDark = gpAPIEnvironment->FindMaterialIndexFromCRC(mhYard, "NoticeLampDark"_crc);
        mhClockText = gpAPIHUD->FindStringFromCRC("Clock"_crc);
        for (const u32 uiText : {muiClock, muiLine})
            gpAPIEnvironment->MaterialSetAlphaWrite(mhYard, uiText, false);

        // Both are written in the labels' style; the clock is made larger, in the sign's, and the
        // line's highlights take the lamp's colour.
        const ResourceHandle hSign =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_TextStyle, "SignText"_crc);
        const ResourceHandle hLabels = gpAPIEnvironment->MaterialGetTextStyle(mhYard, muiLine);
        gpAPIEnvironment->MaterialSetTextStyle(mhYard, muiClock, hSign);
        gpAPIEnvironment->MaterialSetTextAlternateColor(mhYard, muiLine, 0,
                                                        {1.0f, 0.6f, 0.15f, 1.0f});
        BUVector4 vHighlight{};
        gpAPIEnvironment->MaterialGetTextAlternateColor(mhYard, muiLine, 0, vHighlight);
        const bool bLarger = hLabels != kResourceHandleInvalid &&
                             gpAPIEnvironment->MaterialGetTextStyle(mhYard, muiClock) == hSign;
        Tell("The board's clock is written %s than its line, highlighted in (%.2f, "
             "%.2f, %.2f).\n",
             bLarger ? "larger" : "no larger", vHighlight.x, vHighlight.y, vHighlight.z);
    }

    /// The ground's mesh and the pace that each of its groups gives.
    void FindGround()
    {
        muiGround = gpAPINavMesh->FindNavMeshIndexFromCRC(mhYard, "NoticeGround"_crc);
        const BUBox box = gpAPINavMesh->GetNavMeshBBox(mhYard, muiGround);
        mpTris = gpAPINavMesh->GetTriangles(mhYard, muiGround);
        muiTriCount = gpAPINavMesh->GetTriCount(mhYard, muiGround);
        for (const u32 uiName : {"Flagstones"_crc, "Mat"_crc}) {
            const u32 uiGroup = gpAPINavMesh->FindGroupIndexFromCRC(mhYard, uiName);
            const BaseArgs* pData = gpAPINavMesh->GetGroupData(mhYard, uiGroup);
            if (uiGroup < kMaxGroups && pData)
                mfPace[uiGroup] = ReadParams(pData, "Pace"_crc).F32();
            if (uiName == "Mat"_crc)
                muiMatGroup = uiGroup;
        }

        // The stage, the package's first environment, has no ground: the yard's is the only one.
        const EnvironmentHandle hStage = gpAPINavMesh->GetNeighborRemoteEnvHandle(mhYard, 0);
        Tell("The notice yard's ground spans %.1f m by %.1f m in %u triangles, the mat's "
             "%.1f times the pace of the flagstones; the stage has %u grounds.\n",
             2.0f * box.mHalfDims.x, 2.0f * box.mHalfDims.z, muiTriCount,
             mfPace[0] > 0.0f ? mfPace[muiMatGroup % kMaxGroups] / mfPace[0] : 0.0f,
             gpAPINavMesh->GetNavMeshCount(hStage));
    }

    /// Plays the lamp's pulse, looping, and finds its flare.
    void FindLamp()
    {
        mhPulse = gpAPIEnvironment->FindMaterialAnimHandleFromCRC(mhYard, muiLamp, "Pulse"_crc);
        const u32 uiAnims = gpAPIEnvironment->MaterialAnimGetCount(mhYard, muiLamp);
        for (u32 i = 0; i < uiAnims; ++i) {
            const MaterialAnimHandle hAnim =
                gpAPIEnvironment->MaterialAnimGetHandle(mhYard, muiLamp, i);
            if (hAnim != mhPulse)
                mhFlare = hAnim;
        }
        gpAPIEnvironment->MaterialAnimPlay(mhYard, muiLamp, mhPulse, kMaterialAnimPlay_Loop,
                                           kGameObjHandleInvalid, nullptr);
        Tell("The notice lamp has %u animations; its pulse lasts %.2f s.\n", uiAnims,
             gpAPIEnvironment->MaterialAnimGetDuration(mhYard, muiLamp));
        muiGlow = gpAPIGraphics->FindLightGridIndexFromCRC(mhYard, "NoticeGlow"_crc);
    }

    BUVector3 BallPos() const
    {
        BUVector3 vPos{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vPos);
        return vPos;
    }

    u32 GroupOf(u32 uiTri) const
    {
        return mpTris && uiTri < muiTriCount ? mpTris[uiTri].uiGroup : kNavIndexNone;
    }

    void Run(float fDeltaT)
    {
        if (!mbReady)
            return;
        mfTime += fDeltaT;
        ShowClock();
        FollowBall();
        Blink();
        FadeBollards();
    }

    void ShowClock()
    {
        const auto uiSeconds = static_cast<u32>(mfTime);
        if (uiSeconds == muiClockShows)
            return;
        muiClockShows = uiSeconds;
        gpAPIEnvironment->MaterialSetText(mhYard, muiClock, mhClockText,
                                          static_cast<int>(uiSeconds / 60),
                                          static_cast<int>(uiSeconds % 60));
    }

    /// The ground under the ball: at first searched in every environment, then about the triangle
    /// it was on, the first that a ray down meets, or the nearest.
    void FollowBall()
    {
        const BUVector3 vBall = BallPos();
        u32 uiTri = kNavIndexNone;
        if (muiTri == kNavIndexNone) {
            EnvironmentHandle hEnv = kEnvironmentHandleInvalid;
            u32 uiMesh = kNavIndexNone;
            uiTri = gpAPINavMesh->FindNavMeshNearestTriIdxFromRay(
                vBall + kvAxisY * kReach, vBall - kvAxisY * kReach, hEnv, uiMesh);
            if (hEnv != mhYard || uiMesh != muiGround)
                uiTri = kNavIndexNone;
        } else {
            uiTri = gpAPINavMesh->FindTriIdxFromRay(mhYard, muiGround, vBall + kvAxisY * kReach,
                                                    vBall - kvAxisY * kReach, muiTri);
        }
        if (uiTri == kNavIndexNone)
            uiTri = gpAPINavMesh->FindNearestTriIdxFromRay(
                mhYard, muiGround, vBall + kvAxisY * kReach, vBall - kvAxisY * kReach);
        if (uiTri == kNavIndexNone)
            uiTri = gpAPINavMesh->FindNearestTriIdxFromPoint(mhYard, muiGround, vBall, kReach);
        if (uiTri == kNavIndexNone) {
            EnvironmentHandle hEnv = kEnvironmentHandleInvalid;
            u32 uiMesh = kNavIndexNone;
            uiTri = gpAPINavMesh->FindNavMeshTriIdxFromRay(
                mhYard, muiGround, vBall + kvAxisY * kReach, vBall - kvAxisY * kReach, muiTri, hEnv,
                uiMesh);
            if (hEnv != mhYard || uiMesh != muiGround)
                uiTri = kNavIndexNone;
        }
        muiTri = uiTri;
        const u32 uiGroup = GroupOf(uiTri);
        if (uiGroup == muiShownGroup)
            return;
        const bool bFirst = muiShownGroup == kGroupUnseen;
        muiShownGroup = uiGroup;
        const float fPace = uiGroup < kMaxGroups ? mfPace[uiGroup] : 1.0f;
        gpAPIEnvironment->MaterialAnimSetSpeedScale(mhYard, muiLamp, fPace);
        if (uiGroup == muiMatGroup && !bFirst) {
            // The flare, then the pulse again once it is over.
            gpAPIEnvironment->MaterialAnimPlay(mhYard, muiLamp, mhFlare, kMaterialAnimPlay_None,
                                               kGameObjHandleInvalid, nullptr);
            gpAPIEnvironment->MaterialAnimPlay(mhYard, muiLamp, mhPulse,
                                               kMaterialAnimPlay_Loop | kMaterialAnimPlay_Chain,
                                               kGameObjHandleInvalid, nullptr);
        }
        const std::u16string line =
            uiGroup == muiMatGroup ? u"Ball on the mat" : u"Ball on flagstones";
        gpAPIEnvironment->MaterialSetFormatedText(mhYard, muiLine, line.c_str());
        char16_t shown[64] = {};
        gpAPIEnvironment->MaterialGetText(mhYard, muiLine, shown, 64);
        std::string ascii;
        for (const char16_t* p = shown; *p; ++p)
            ascii += static_cast<char>(*p < 0x80 ? *p : '?');
        Tell("The signboard reads \"%s\" at %.2f s; its lamp pulses at %.1f times.\n",
             ascii.c_str(), mfTime, gpAPIEnvironment->MaterialAnimGetSpeedScale(mhYard, muiLamp));
    }

    /// Once a second the lamp goes dark, its pulse held, and the globe's light grid with it.
    void Blink()
    {
        const bool bLit = static_cast<u32>(mfTime / kBlinkSeconds) % 2 == 0;
        if (bLit == mbLit)
            return;
        mbLit = bLit;
        gpAPIEnvironment->MaterialSwap(mhYard, muiLamp, bLit ? muiLamp : muiLampDark);
        gpAPIEnvironment->MaterialAnimPause(mhYard, muiLamp, !bLit);
        if (bLit)
            gpAPIEnvironment->MaterialAnimSetTime(mhYard, muiLamp, 0.0f);
        gpAPIGraphics->SetLightGridActive(mhYard, muiGlow, bLit);
        // The line shows only while the lamp is lit.
        gpAPIEnvironment->MaterialSetEnable(mhYard, muiLine, bLit);
        if (++muiBlinks == 3)
            Tell("The notice lamp has blinked; the globe's light grid is %s.\n",
                 gpAPIGraphics->IsLightGridActive(mhYard, muiGlow) ? "on" : "off");
    }

    void FadeBollards()
    {
        if (mhWatchman == kGameObjHandleInvalid || mhCamera == kGameObjHandleInvalid)
            return;
        BUVector3 vEye{}, vWatchman{};
        gpAPIGameObj->GetPos(mhCamera, nullptr, nullptr, nullptr, nullptr, &vEye);
        gpAPIGameObj->GetPos(mhWatchman, nullptr, nullptr, nullptr, nullptr, &vWatchman);
        const FadinvEnvInstanceRaycastInput sight = {vEye, vWatchman + kvAxisY * 0.5f,
                                                     kSightRadius};
        gpAPIEnvironment->EnvInstanceFadeAlongRaycast(1, &sight);
    }

    static constexpr u32 kGroupUnseen = 0xFFFFFFFE;

    u32 muiYard = 0, muiBall = 0, muiWatchman = 0, muiCamera = 0;
    EnvironmentHandle mhYard = kEnvironmentHandleInvalid;
    GameObjHandle mhBall = kGameObjHandleInvalid, mhWatchman = kGameObjHandleInvalid;
    GameObjHandle mhCamera = kGameObjHandleInvalid;
    u32 muiClock = 0, muiLine = 0, muiLamp = 0, muiLampDark = 0, muiOccluder = 0, muiGlow = 0;
    StringHandle mhClockText{};
    MaterialAnimHandle mhPulse = kMaterialAnimHandleInvalid, mhFlare = kMaterialAnimHandleInvalid;
    u32 muiGround = kNavIndexNone, muiTriCount = 0, muiTri = kNavIndexNone;
    u32 muiMatGroup = kNavIndexNone, muiShownGroup = kGroupUnseen;
    const NMNavMeshTriInfos* mpTris = nullptr;
    float mfPace[kMaxGroups] = {1, 1, 1, 1, 1, 1, 1, 1};
    float mfTime = 0.0f;
    u32 muiClockShows = 0xFFFFFFFF, muiBlinks = 0;
    bool mbReady = false, mbLit = true;
};

} // namespace

LOGIC_CLASS(Signboard);
