#include "API/API3dObj.h"
#include "API/APIAnimation.h"
#include "API/APIEmitter.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APIMovie.h"
#include "API/APIPhysic.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

namespace {

/// Walks its figure as fast as the ball rolls: its tree blends standing, walking and running by
/// the ball's share of its top speed. The walk carries the figure round in a circle; each step
/// raises a puff of dust; button A makes it stop and wave. Once the yard is on screen, with the
/// title movie over, it says its line once, from its head, and its mouth takes the shapes that the
/// line's keys give.
class Walker final : public BaseObject {
public:
    explicit Walker(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Moving, StateFn(&Walker::Follow), StateFn(&Walker::Start));
        SetStateFn(kState_Waving, StateFn(&Walker::Wave), StateFn(&Walker::StartWave));
        SetNextState(kState_Moving);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kAnimMsg_Event && pData)
            Footfall(*static_cast<const AnimEvent_MsgData*>(pData));
        else if (uiMessage == kAnimMsg_CueEnd)
            mbWaveEnded = true; // Only the wave asks to be told.
        return 0;
    }

private:
    enum States_e : u32 { kState_Moving, kState_Waving, kState_Count };

    static constexpr float kTopSpeed = 9.0f;  ///< The ball's.
    static constexpr float kEagerness = 4.0f; ///< Of the change of pace, each second.
    static constexpr float kBlendTime = 0.3f; ///< Into the wave and out of it.
    static constexpr float kRunsFrom = 0.75f; ///< Of the blend value: the run's steps count.
    static constexpr float kStepsFrom = 0.1f; ///< Below it the figure stands.
    static constexpr u32 kFootfallLeft = 1;   ///< The events' types.
    static constexpr u32 kFootfallRight = 2;
    static constexpr u32 kPuffsPerStep = 16;
    static constexpr float kLegLength = 0.9f;
    static constexpr u32 kLookGroup = 0;          ///< The skeleton's joint limits of the head.
    static constexpr float kLookEagerness = 4.0f; ///< Of the way to the ball, a second.
    static constexpr float kLeanForward = 0.12f;  ///< Radians, at a unit a second or more.
    static constexpr float kLeanSideways = 0.25f;
    static constexpr float kLeanSpeed = 0.6f; ///< Radians a second.

    static const APIAnimation& Anim() { return *gpAPIAnimation; }

    static ResourceHandle Cue(u32 uiCRC)
    {
        return gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AnimCue, uiCRC);
    }

    static AnimCueGetParams Leaf(u32 uiCRC) { return {0, uiCRC}; }

    void Start(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        mhDust = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "FigureDust"_crc);
        mhWalk = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_HAnim, "FigureWalk"_crc);
        mhRun = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_HAnim, "FigureRun"_crc);
        mhWaveCue = Cue("FigureWaveCue"_crc);
        muiFeet[0] = gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "LegL"_crc);
        muiFeet[1] = gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "LegR"_crc);

        Anim().TreeInitializeFromResourceID(
            kGameObjHandleCurrent, nullptr,
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AnimTree, "FigureMoves"_crc));
        PlayLoop("Idle"_crc, "FigureIdleCue"_crc, kTransition_None);
        PlayLoop("Walk"_crc, "FigureWalkCue"_crc, kTransition_None);
        PlayLoop("Run"_crc, "FigureRunCue"_crc, kTransition_None);
        LookAtBall();
        LeanWithPace();
        MoveMouth();

        // The walk's travel drives the body, which keeps falling as it would.
        const u32 hModule = gpAPIPhysic->ModuleCreate(kGameObjHandleCurrent, nullptr,
                                                      kPSModuleType_MoveByAnimation);
        PSMoveByAnimationParams params;
        params.uiFlags = kMoveByAnimFlag_Enabled | kMoveByAnimFlag_KeepYIfNone;
        gpAPIPhysic->ModuleSetParams(hModule, &params);
    }

    static void PlayLoop(u32 uiLeaf, u32 uiCue, Transitions_e eTransition)
    {
        AnimCuePlayParams params;
        params.hAnimCueHandle = Cue(uiCue);
        params.uiAnimCueFlags = kAnimCueFlag_Loop;
        params.transition = eTransition;
        params.fTransitionDuration = kBlendTime;
        Anim().AnimCuePlay(kGameObjHandleCurrent, nullptr, Leaf(uiLeaf), &params);
    }

    /// The head follows the ball, within what its neck allows.
    void LookAtBall() const
    {
        AnimCueProcBoneTrack look;
        look.uiBoneTrackBoneID =
            gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Head"_crc);
        look.uiConstraintGroupID = kLookGroup;
        look.boneTrackTarget.uiTargetObjID = mhBall;
        look.boneTrackTarget.fReactionSpeed = kLookEagerness;
        Anim().AnimCuePlayProc(kGameObjHandleCurrent, nullptr, Leaf("Look"_crc), &look, 1);
    }

    /// The whole figure tips forward with its pace and into its turns.
    static void LeanWithPace()
    {
        AnimCueProcBanking lean;
        lean.uiBankingBoneID =
            gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Root"_crc);
        lean.fMaximumPitchAngle = kLeanForward;
        lean.fMaximumBankAngle = kLeanSideways;
        lean.fReactionSpeed = kLeanSpeed;
        Anim().AnimCuePlayProc(kGameObjHandleCurrent, nullptr, Leaf("Lean"_crc), &lean, 1);
    }

    /// The mouth follows whatever line the figure's emitters play, and rests when none does.
    static void MoveMouth()
    {
        AnimCueProcPlayParams mouth(kSId_ProceduralPhoneme, sizeof(AnimCueProcPlayParams));
        Anim().AnimCuePlayProc(kGameObjHandleCurrent, nullptr, Leaf("Mouth"_crc), &mouth, 1);
    }

    /// The line's start marker names it, and so finds its subtitles and its mouth shapes.
    void Greet()
    {
        // The title movie hides the yard as it opens, and its own line takes the subtitles.
        if (mbGreeted || gpAPIMovie->IsMoviePlaying(kMovieHandleStream))
            return;
        const BoneID uiHead =
            gpAPI3dObj->FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Head"_crc);
        mbGreeted =
            mGreeting.PlayHere(kADTrigger_StartMessageAtMarkers, uiHead) != kAudioHandleInvalid;
    }

    static void SetPace(float fValue, float fDuration)
    {
        BlenderFadeParams fade;
        fade.fFadeTarget = fValue;
        fade.fFadeDuration = fDuration;
        fade.uiFadeFlags = kBlenderFade_Linear;
        Anim().BlenderSetFade(kGameObjHandleCurrent, nullptr, {0, "Gait"_crc}, fade);
    }

    [[nodiscard]] static bool PressedA()
    {
        return GamePad()[kPadInput_A] > 0.5f && GamePad(true)[kPadInput_A] <= 0.5f;
    }

    void Follow(float fDeltaT)
    {
        Greet();
        if (PressedA()) {
            SetNextState(kState_Waving);
            return;
        }
        BUVector3 vVelocity{};
        gpAPIPhysic->GetLinearVelocity(mhBall, nullptr, vVelocity);
        const float fWanted = BUSaturate(Length(ProjectOnPlane(vVelocity, kvAxisY)) / kTopSpeed);
        mfPace += (fWanted - mfPace) * BUSaturate(kEagerness * fDeltaT);
        SetPace(mfPace, 0.0f);
    }

    /// Stands still and waves, in place of the idle loop, from which it blends.
    void StartWave(u32)
    {
        mbWaveEnded = false;
        mfPace = 0.0f;
        SetPace(0.0f, kBlendTime);
        AnimCuePlayParams params;
        params.hAnimCueHandle = mhWaveCue;
        params.uiAnimCueFlags = kAnimCueFlag_NotifyEnd;
        params.transition = kTransition_CrossFade;
        params.fTransitionDuration = kBlendTime;
        Anim().AnimCuePlay(kGameObjHandleCurrent, nullptr, Leaf("Idle"_crc), &params);
    }

    void Wave(float)
    {
        Greet();
        if (!mbWaveEnded)
            return;
        PlayLoop("Idle"_crc, "FigureIdleCue"_crc, kTransition_CrossFade);
        SetNextState(kState_Moving);
    }

    /// A puff where the foot came down, from the clip that sets the pace.
    void Footfall(const AnimEvent_MsgData& event)
    {
        const u32 uiFoot = event.uiType == kFootfallLeft ? 0 : 1;
        if ((event.uiType != kFootfallLeft && event.uiType != kFootfallRight) ||
            mfPace < kStepsFrom || event.hResAnim != (mfPace < kRunsFrom ? mhWalk : mhRun))
            return;
        // The leg hangs along its bone's up axis from the hip.
        BUVector3 vAlong{}, vHip{}, vPlace{};
        gpAPI3dObj->BoneGetWorldPos(kGameObjHandleCurrent, nullptr, muiFeet[uiFoot], nullptr,
                                    &vAlong, nullptr, &vHip);
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, nullptr, &vPlace);
        const BUVector3 vSole = vHip - vAlong * kLegLength;
        const BUVector3 vFoot = {vSole.x, vPlace.y + 0.05f, vSole.z};
        for (u32 i = 0; i < kPuffsPerStep; ++i)
            gpAPIEmitter->AddParticle(mhDust, nullptr, 0, vFoot);
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    GameObjHandle mhDust = kGameObjHandleInvalid;
    ResourceHandle mhWalk = kResourceHandleInvalid;
    ResourceHandle mhRun = kResourceHandleInvalid;
    ResourceHandle mhWaveCue = kResourceHandleInvalid;
    BoneID muiFeet[2] = {kBoneIDNone, kBoneIDNone};
    SampleSound mGreeting{"PlayGreeting"_crc};
    bool mbGreeted = false;
    float mfPace = 0.0f; ///< The blend value: 0 stands, 0.5 walks, 1 runs.
    bool mbWaveEnded = false;
};

} // namespace

LOGIC_CLASS(Walker);
