#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// Turns about the vertical by an angle in radians: a yaw's rows.
BUMatrix3 Yaw(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return {{c, 0.0f, -s}, kvAxisY, {s, 0.0f, c}};
}

/// A clockwork orrery on its own clock. Everything it moves follows that clock, a timer on the
/// stand: the crown turns, the sun breathes, the ember planet swells with it while the blue planet
/// keeps its size and orbit, and the moon goes round the blue planet on a tilted path. A comet
/// crosses twice and burns out, tail and all. Pressing 1 stills the scene: every object that the
/// scene's pause bit pauses stands, and the orrery, which that bit no longer pauses, stops its
/// clock with them; pressing it again lets all go on.
class Orrery final : public BaseObject {
public:
    explicit Orrery(const BaseArgs*) : BaseObject(kState_Count)
    {
        // Its clock is a timer on the stand, and goes with it.
        SetStateFn(kState_Running, StateFn(&Orrery::Turn), StateFn(&Orrery::Wind));
        SetNextState(kState_Running);
    }

    // The scene's stillness is the orrery's to end, even when the scene goes first.
    ~Orrery() override
    {
        if (mbStill)
            SetGlobalPause(kGlobalPause_Still, false);
    }

private:
    enum States_e : u32 { kState_Running, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr u32 kStillBit = kGlobalPause_Still;
    static constexpr float kCrownSpeed = 0.3f; ///< Radians a second.
    static constexpr float kBreath = 4.0f;     ///< Seconds of the sun's breath.
    static constexpr float kSwell = 0.25f;     ///< Of the sun's size, either way.
    static constexpr float kEmberSpeed = 1.6f; ///< Radians a second about the sun.
    static constexpr float kAzureSpeed = 0.7f;
    static constexpr float kAzureOrbit = 0.65f; ///< Metres.
    static constexpr float kMoonSpeed = 3.0f;
    static constexpr float kMoonOrbit = 0.2f;
    static constexpr float kMoonTilt = 0.5f;   ///< Radians from level.
    static constexpr float kCometReach = 4.0f; ///< Metres either side of the orrery.
    static constexpr float kCometSpeed = 2.0f; ///< Metres a second.
    static constexpr float kCometStart = 0.5f; ///< Seconds on the clock at its first crossing.
    static constexpr float kCometRest = 0.5f;  ///< Seconds between its crossings.

    static GameObjHandle Find(u32 uiCRC)
    {
        return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, uiCRC);
    }

    void Wind(u32)
    {
        mhSun = Find("OrrerySun"_crc);
        mhEmber = Find("OrreryEmber"_crc);
        mhAzure = Find("OrreryAzure"_crc);
        mhMoon = Find("OrreryMoon"_crc);
        mhComet = Find("OrreryComet"_crc);
        mhTail = gpAPIGameObj->GetChild(mhComet, nullptr);
        gpAPI3dObj->ResetHierarchy(kSelf, nullptr, false);
        // The crown is whichever bone the sun rides.
        mCrown = gpAPIGameObj->GetParentBone(mhSun, nullptr);
        // The blue planet's orbit is in metres, whatever size the sun has.
        gpAPIGameObj->SetIgnoreParentScale(mhAzure, nullptr, true);

        // The comet and its tail light up only near the orrery, and wait at the start.
        gpAPIGameObj->AutoDeactivationSetReferenceObject(kSelf, nullptr);
        GetWorldOriPos(kSelf, nullptr, &mvCentre);
        mvCometPath = mvCentre + BUVector3(0.0f, 0.95f, -1.0f);
        gpAPIGameObj->SetWorldTransform_Deprecated(
            mhComet, nullptr, BUMatrix(Yaw(-0.5f * kfPi), CometAt(0.0f)), false);

        // The stand hears 1 while the scene is still, and stills itself.
        const u32 uiMask = gpAPIGameObj->GetPackagePausableMask(kSelf, nullptr);
        gpAPIGameObj->SetPackagePausableMask(kSelf, nullptr, uiMask & ~kStillBit);

        muiClock = gpAPIGameObj->TimerCreate(kSelf, nullptr, "OrreryClock"_crc);
        gpAPIGameObj->TimerStart(muiClock);

        GODeactivableDistances reach;
        gpAPIGameObj->GetAutoDeactivationDistances(mhComet, nullptr, reach);
        char szLine[240];
        std::snprintf(
            szLine, sizeof szLine,
            "The orrery's sun rides bone %u of %u; the blue planet %s the sun's size, "
            "the ember %s; the comet lights up within %.1f m; the stand is %s by the "
            "scene's stillness.",
            mCrown, gpAPI3dObj->BoneGetNb(kSelf, nullptr),
            gpAPIGameObj->GetIgnoreParentScale(mhAzure, nullptr) ? "ignores" : "follows",
            gpAPIGameObj->GetIgnoreParentScale(mhEmber, nullptr) ? "ignores it" : "follows it",
            reach.fDisableGO,
            gpAPIGameObj->GetPackagePausableMask(kSelf, nullptr) & kStillBit ? "paused"
                                                                             : "not paused");
        Say(szLine);
    }

    static void GetWorldOriPos(GameObjHandle hObj, GetObjParams* pParams, BUVector3* pPos)
    {
        gpAPIGameObj->GetWorldOriPos(hObj, pParams, nullptr, pPos);
    }

    void Turn(float)
    {
        ListenForStillness();
        if (mbStill)
            return;
        const float fTime = gpAPIGameObj->TimerGetTime(muiClock);

        const BXMatrix3 crown = ToBXMatrix(Yaw(kCrownSpeed * fTime));
        gpAPI3dObj->BoneSetLocalPosOri(kSelf, nullptr, mCrown, &crown, nullptr);
        gpAPIGameObj->Scale(mhSun, nullptr,
                            BUVector3(1.0f + kSwell * std::sin(2.0f * kfPi * fTime / kBreath)));

        // The ember goes on from where it is, turning on itself as it goes.
        BUMatrix3 emberAxes;
        BUVector3 vEmber{};
        gpAPIGameObj->GetLocalOriPos(mhEmber, nullptr, &emberAxes, &vEmber);
        const BUMatrix3 step = Yaw(kEmberSpeed * (fTime - mfLastTime));
        const BUVector3 vEmberNext = step.TransformVector(vEmber);
        const BUMatrix3 emberNext = emberAxes * step;
        gpAPIGameObj->SetLocalOriPos(mhEmber, nullptr, &emberNext, &vEmberNext, false, true);

        const BUMatrix3 azure = Yaw(kAzureSpeed * fTime);
        gpAPIGameObj->SetLocalTransform_Deprecated(
            mhAzure, nullptr, BUMatrix(azure, azure.At() * kAzureOrbit), false);

        // The moon's path is tilted in the world, so it is placed there.
        BUVector3 vAzure{};
        GetWorldOriPos(mhAzure, nullptr, &vAzure);
        const float fMoon = kMoonSpeed * fTime;
        const BUVector3 vAround(std::cos(fMoon), std::sin(fMoon) * std::sin(kMoonTilt),
                                std::sin(fMoon) * std::cos(kMoonTilt));
        const BUVector3 vMoon = vAzure + vAround * kMoonOrbit;
        gpAPIGameObj->SetWorldOriPos_Deprecated(mhMoon, nullptr, nullptr, &vMoon, false);

        FlyComet(fTime);
        mfLastTime = fTime;
        ReportAt(fTime);
    }

    /// Where the comet is on its path, by how far along it is, from 0 at the right to 1 at the
    /// left.
    [[nodiscard]] BUVector3 CometAt(float fShare) const
    {
        return mvCometPath + kvAxisX * (kCometReach * (1.0f - 2.0f * fShare));
    }

    void FlyComet(float fTime)
    {
        if (mbCometGone)
            return;
        const float fCrossing = 2.0f * kCometReach / kCometSpeed;
        const float fSince = fTime - kCometStart;
        const u32 uiCrossing =
            fSince < 0.0f ? 0 : static_cast<u32>(fSince / (fCrossing + kCometRest));
        if (uiCrossing >= 2) {
            // Burnt out: it goes, and its tail with it.
            gpAPIGameObj->KillWithChildren(mhComet, nullptr);
            mbCometGone = true;
            Say(gpAPIGameObj->IsKilled(mhTail, nullptr)
                    ? "The comet has burnt out, and its tail with it."
                    : "The comet has burnt out, but its tail lingers.");
            return;
        }
        if (uiCrossing == 1 && !mbCometFree) {
            // Caught by the orrery: from now on it shines however far off it is.
            gpAPIGameObj->AutoDeactivationRemoveDeactivableObjects(mhComet, nullptr);
            gpAPIGameObj->AutoDeactivationRemoveDeactivableObjects(mhTail, nullptr);
            mbCometFree = true;
        }
        const float fInto = BUClamp(
            fSince - static_cast<float>(uiCrossing) * (fCrossing + kCometRest), 0.0f, fCrossing);
        // Right to left, then back, head first.
        const bool bBack = uiCrossing == 1;
        const float fShare = fInto / fCrossing;
        const BUVector3 vAt = bBack ? kvAxisX : -kvAxisX;
        const BUVector3 vPos = CometAt(bBack ? 1.0f - fShare : fShare);
        gpAPIGameObj->SafeSetPos(mhComet, nullptr, &kvAxisY, &vAt, &vPos);

        // Until its first crossing it waits far off, dark.
        const bool bLit = gpAPIGameObj->IsActive(mhComet, nullptr);
        if (fSince >= 0.0f && bLit != mbCometLit) {
            mbCometLit = bLit;
            char szLine[160];
            std::snprintf(szLine, sizeof szLine, "The comet %s %.2f m from the orrery.",
                          bLit ? "lights up" : "goes dark", Length(vPos - mvCentre));
            Say(szLine);
        }
    }

    void ListenForStillness()
    {
        if (!(LogicalInputs()[kLogicalInput_Still] > 0.5f &&
              LogicalInputs(true)[kLogicalInput_Still] <= 0.5f))
            return;
        mbStill = !mbStill;
        SetGlobalPause(kGlobalPause_Still, mbStill);
        if (mbStill)
            gpAPIGameObj->TimerStop(muiClock);
        else
            gpAPIGameObj->TimerStart(muiClock);
        char szLine[160];
        std::snprintf(szLine, sizeof szLine, "The scene %s; the orrery's clock %s at %.2f s.",
                      mbStill ? "stands still" : "moves again", mbStill ? "stops" : "goes on",
                      gpAPIGameObj->TimerGetTime(muiClock));
        Say(szLine);
    }

    /// Every two seconds on its clock, how far its planets are from the sun.
    void ReportAt(float fTime)
    {
        if (fTime < mfNextReport)
            return;
        mfNextReport += 2.0f;
        BUVector3 vSun{}, vEmber{}, vAzure{}, vScale{};
        GetWorldOriPos(mhSun, nullptr, &vSun);
        GetWorldOriPos(mhEmber, nullptr, &vEmber);
        GetWorldOriPos(mhAzure, nullptr, &vAzure);
        gpAPIGameObj->GetScale(mhSun, nullptr, vScale);
        char szLine[200];
        std::snprintf(szLine, sizeof szLine,
                      "The orrery at %.2f s: the sun at %.2fx, the ember %.3f m from it and the "
                      "blue planet %.3f m.",
                      fTime, vScale.x, Length(vEmber - vSun), Length(vAzure - vSun));
        Say(szLine);
    }

    GameObjHandle mhSun = kGameObjHandleInvalid, mhEmber = kGameObjHandleInvalid;
    GameObjHandle mhAzure = kGameObjHandleInvalid, mhMoon = kGameObjHandleInvalid;
    GameObjHandle mhComet = kGameObjHandleInvalid, mhTail = kGameObjHandleInvalid;
    BoneID mCrown = kBoneIDNone;
    BUVector3 mvCentre{}, mvCometPath{};
    u32 muiClock = 0;
    float mfLastTime = 0.0f;
    float mfNextReport = 1.0f; ///< On its clock: when the breath is fullest, then emptiest.
    bool mbStill = false;
    bool mbCometLit = false, mbCometFree = false, mbCometGone = false;
};

} // namespace

LOGIC_CLASS(Orrery);
