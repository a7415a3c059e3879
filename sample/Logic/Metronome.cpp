#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// A metronome that keeps time by its bones. The weight slides up and down the rod over
/// sixteen seconds, and the beat follows it: a swing takes 0.4 s with the weight at the bottom
/// and 0.4 s more for each tenth of a metre it is higher. The tip swells on each beat, the flag
/// on top stays level and the plumb under it hangs straight down however the rod leans, and the
/// key in its side turns as it unwinds. Its trail follows the tip, is as quick as the beat, and
/// holds still while the metronome rests for a beat after every seventh.
class Metronome final : public BaseObject {
public:
    explicit Metronome(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Ticking, StateFn(&Metronome::Tick), StateFn(&Metronome::Wind));
        SetNextState(kState_Ticking);
    }

private:
    enum States_e : u32 { kState_Ticking, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr float kSwing = 0.45f;       ///< Radians either way.
    static constexpr float kSlidePeriod = 16.0f; ///< Seconds for the weight to go up and back.
    static constexpr float kLowest = 0.2f, kHighest = 0.7f; ///< Of the weight, metres up the rod.
    static constexpr float kQuickest = 0.4f;  ///< Seconds of a swing with the weight lowest.
    static constexpr float kSlowing = 4.0f;   ///< Seconds more per metre higher.
    static constexpr float kPlumbDrop = 0.1f; ///< Metres below the tip.
    static constexpr float kKeyTurn = 0.8f;   ///< Radians a second.
    static constexpr u32 kBeatsBeforeRest = 7;
    static constexpr float kSlowestStreak = 40.0f; ///< Beats a minute.

    void Wind(u32)
    {
        mRod = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Rod"_crc);
        mWeight = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Weight"_crc);
        mTip = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Tip"_crc);
        mPlumb = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Plumb"_crc);
        mFlag = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Flag"_crc);
        mKey = gpAPI3dObj->FindBoneIndexFromCRC(kSelf, nullptr, "Key"_crc);
        gpAPI3dObj->ResetHierarchy(kSelf, nullptr, false);
        // The bell hangs from the flag and so stays level with it.
        gpAPI3dObj->AddChild(
            kSelf, nullptr,
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "MetronomeBell"_crc), nullptr,
            mFlag);
        BUVector3 vTipRest{};
        gpAPI3dObj->BoneGetLocalPos(kSelf, nullptr, mTip, nullptr, nullptr, nullptr, &vTipRest);
        mfTipHeight = vTipRest.y;
        CastShadows();
        // Its bounds follow the swinging rod.
        gpAPI3dObj->SetAccurateBSphereComputation(kSelf, nullptr, true);

        muiTrail = gpAPI3dObj->FindMotionTrailIndexFromCRC(kSelf, nullptr, "MetronomeTip"_crc);
        // The logic poses the rod, not an animation: the trail samples the tip as the logic leaves
        // it, rather than waiting for poses that an animation would write.
        gpAPI3dObj->MotionTrailSetFollowAnimation(kSelf, nullptr, false, muiTrail);
        const ResourceHandle hLook =
            gpAPI3dObj->MotionTrailGetResourceHandle(kSelf, nullptr, muiTrail);
        // Short strokes, near the turn of a swing, show whole; longer ones fade from 5 cm on.
        float fShortest = 0.0f, fFadeFrom = 0.0f;
        gpAPI3dObj->MotionTrailSetFadeLength(hLook, 0.0f, 0.05f);
        gpAPI3dObj->MotionTrailGetFadeLength(hLook, fShortest, fFadeFrom);

        BUVector3 vCentre{};
        float fRadius = 0.0f;
        gpAPI3dObj->GetBSphere(kSelf, nullptr, &vCentre, &fRadius);
        char szLine[320];
        std::snprintf(
            szLine, sizeof szLine,
            "The metronome has %s and %u bones, the weight %s the rod, its tip %.2f m up the rod; "
            "it is "
            "%s, within %.2f m of (%.2f, %.2f, %.2f) by its %s; %u trail of %.1f s, fading from "
            "%.2f m; it casts %s.",
            gpAPI3dObj->GetHierarchy(kSelf, nullptr) != kResourceHandleInvalid ? "a hierarchy"
                                                                               : "no hierarchy",
            gpAPI3dObj->BoneGetNb(kSelf, nullptr),
            gpAPI3dObj->BoneGetParent(kSelf, nullptr, mWeight) == mRod ? "rides" : "is off",
            mfTipHeight, gpAPI3dObj->IsStaticHierarchy(kSelf, nullptr) ? "still" : "free to move",
            fRadius, vCentre.x, vCentre.y, vCentre.z,
            gpAPI3dObj->IsAccurateBSphereComputation(kSelf, nullptr) ? "bones" : "geometry",
            gpAPI3dObj->MotionTrailGetCount(kSelf, nullptr),
            gpAPI3dObj->MotionTrailGetDuration(hLook), fFadeFrom, Shadows());
        Say(szLine);
    }

    /// Its shadow away from the sun, as the disc gives it, and shadows in the lights' and the
    /// shadow map's passes too.
    void CastShadows()
    {
        gpAPI3dObj->GetShadow3dObjParams(kSelf, nullptr, mShadow);
        LightShadowParams light;
        gpAPI3dObj->GetLightShadowParams(kSelf, nullptr, light);
        light.bCastShadow = true;
        light.uiLightMask = 0xFFFFFFFF;
        gpAPI3dObj->SetLightShadowParams(kSelf, nullptr, light);
        ShadowMapShadowParams map;
        gpAPI3dObj->GetShadowMapShadowParams(kSelf, nullptr, map);
        map.bCastShadow = true;
        gpAPI3dObj->SetShadowMapShadowParams(kSelf, nullptr, map);
    }

    /// Its shadow grows softer and fainter while it rests.
    void SoftenShadow(bool bResting)
    {
        Shadow3dObjParams shadow = mShadow;
        if (bResting) {
            shadow.uiBlurrinessLevel = BUMin(mShadow.uiBlurrinessLevel + 2, 7u);
            shadow.fOpacity = 0.5f * mShadow.fOpacity;
        }
        gpAPI3dObj->SetShadow3dObjParams(kSelf, nullptr, shadow);
    }

    /// Which shadows it casts, as its settings say.
    [[nodiscard]] const char* Shadows() const
    {
        Shadow3dObjParams shadow;
        LightShadowParams light;
        ShadowMapShadowParams map;
        gpAPI3dObj->GetShadow3dObjParams(kSelf, nullptr, shadow);
        gpAPI3dObj->GetLightShadowParams(kSelf, nullptr, light);
        gpAPI3dObj->GetShadowMapShadowParams(kSelf, nullptr, map);
        return shadow.bCastShadow && light.bCastShadow && map.bCastShadow ? "all its shadows"
                                                                          : "not every shadow";
    }

    /// Metres up the rod, at this time.
    [[nodiscard]] float WeightHeight() const
    {
        const float fShare = 0.5f - 0.5f * std::cos(2.0f * kfPi * mfTime / kSlidePeriod);
        return kLowest + (kHighest - kLowest) * fShare;
    }

    void Tick(float fDeltaT)
    {
        mfTime += fDeltaT;
        const float fHeight = WeightHeight();
        const float fSwingTime = kQuickest + kSlowing * (fHeight - kLowest);
        if (mfRest > 0.0f) {
            mfRest -= fDeltaT;
            if (mfRest <= 0.0f) {
                gpAPI3dObj->MotionTrailSetPause(kSelf, nullptr, false, muiTrail);
                SoftenShadow(false);
            }
        } else {
            mfPhase += fDeltaT / fSwingTime; // Half a period a swing.
            if (mfPhase >= 1.0f)
                Beat(fHeight, fSwingTime);
        }
        mfPulse = BUMax(mfPulse - 3.0f * fDeltaT, 0.0f);
        mfKey += kKeyTurn * fDeltaT;
        Pose(fHeight);
    }

    void Beat(float fHeight, float fSwingTime)
    {
        mfPhase -= 1.0f;
        mbLeft = !mbLeft;
        mfPulse = 1.0f;
        gpAPI3dObj->MotionTrailSetTimeScale(kSelf, nullptr, kQuickest / fSwingTime);
        // Slower than forty a minute, the tip moves too slowly to streak.
        gpAPI3dObj->MotionTrailSetEnable(kSelf, nullptr, 60.0f / fSwingTime >= kSlowestStreak,
                                         muiTrail);
        if (++muiBeats % (kBeatsBeforeRest + 1) == 0) {
            mfRest = fSwingTime;
            gpAPI3dObj->MotionTrailSetPause(kSelf, nullptr, true, muiTrail);
            SoftenShadow(true);
        }
        if (muiBeats % 4 != 0)
            return;
        char szLine[160];
        std::snprintf(szLine, sizeof szLine,
                      "The metronome beats %.0f a minute with its weight %.2f m up; its trail "
                      "runs at %.2fx.",
                      60.0f / fSwingTime, fHeight,
                      gpAPI3dObj->MotionTrailGetTimeScale(kSelf, nullptr));
        Say(szLine);
    }

    void Pose(float fHeight)
    {
        // From one side to the other along a half cosine, slow at the ends.
        const float fSide = mbLeft ? 1.0f : -1.0f;
        const float fAngle = fSide * kSwing * std::cos(kfPi * mfPhase);

        // The rod, the tip and the key move with their parents, so they are set together.
        gpAPI3dObj->BeginMultiBoneUpdate(kSelf, nullptr);
        const float c = std::cos(fAngle), s = std::sin(fAngle);
        const BXMatrix3 lean = ToBXMatrix(BUMatrix3({c, s, 0.0f}, {-s, c, 0.0f}, kvAxisZ));
        gpAPI3dObj->BoneSetLocalPosOri(kSelf, nullptr, mRod, &lean, nullptr);
        const float fSwell = 1.0f + 0.6f * mfPulse;
        BUMatrix tip = BUMatrix::Identity();
        tip.m[0][0] = tip.m[1][1] = tip.m[2][2] = fSwell;
        tip.m[3][1] = mfTipHeight;
        const BXMatrix4 tipRows = ToBXMatrix(tip);
        gpAPI3dObj->BoneSetLocalTrans(kSelf, nullptr, mTip, &tipRows);
        const BUVector3 vKeyUp(0.0f, std::cos(mfKey), std::sin(mfKey));
        const BUVector3 vKeyAt(0.0f, -std::sin(mfKey), std::cos(mfKey));
        gpAPI3dObj->BoneSetLocalPos(kSelf, nullptr, mKey, &vKeyUp, &vKeyAt, nullptr);
        gpAPI3dObj->EndMultiBoneUpdate(kSelf, nullptr);

        // The weight slides along the rod as it leans now.
        BUVector3 vRight{}, vUp{}, vAt{}, vPivot{};
        gpAPI3dObj->BoneGetWorldPos(kSelf, nullptr, mRod, &vRight, &vUp, &vAt, &vPivot);
        const BXMatrix4 weight = ToBXMatrix(BUMatrix(vRight, vUp, vAt, vPivot + vUp * fHeight));
        gpAPI3dObj->BoneSetWorldTrans(kSelf, nullptr, mWeight, &weight);

        // The flag stays level and the plumb hangs straight down from the tip.
        BUVector3 vTip{};
        gpAPI3dObj->BoneGetWorldPos(kSelf, nullptr, mTip, nullptr, nullptr, nullptr, &vTip);
        const BXMatrix3 level = ToBXMatrix(BUMatrix3(kvAxisX, kvAxisY, kvAxisZ));
        gpAPI3dObj->BoneSetWorldPosOri(kSelf, nullptr, mFlag, &level, nullptr);
        const BUVector3 vPlumb = vTip - kvAxisY * kPlumbDrop;
        gpAPI3dObj->BoneSetWorldPos(kSelf, nullptr, mPlumb, &kvAxisY, &kvAxisZ, &vPlumb);
    }

    BoneID mRod = kBoneIDNone, mWeight = kBoneIDNone, mTip = kBoneIDNone;
    BoneID mPlumb = kBoneIDNone, mFlag = kBoneIDNone, mKey = kBoneIDNone;
    u32 muiTrail = 0;
    Shadow3dObjParams mShadow; ///< As the disc gives it.
    float mfTipHeight = 0.0f;
    float mfTime = 0.0f;
    float mfPhase = 0.0f;
    float mfRest = 0.0f;
    float mfPulse = 0.0f;
    float mfKey = 0.0f;
    bool mbLeft = false;
    u32 muiBeats = 0;
};

} // namespace

LOGIC_CLASS(Metronome);
