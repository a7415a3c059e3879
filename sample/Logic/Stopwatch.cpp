#include "API/APIGameObj.h"
#include "API/APIInputTypes.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

/// The hand of the stopwatch, which counts the steps of the physics: one turn in a number of
/// seconds of simulation at the usual 60 steps a second, its argument. Either way of the cross's
/// up and down stops the simulation or lets it go on; either way of its left and right changes how
/// the simulation steps, through fixed steps of 1/30 s and one step a frame back to fixed steps of
/// 1/60 s, and tells how fast the steps came in the way that it leaves. These are settings of the
/// whole simulation, so the watch leaves them as it found them when it goes.
class Stopwatch final : public BaseObject {
public:
    explicit Stopwatch(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Stopwatch"_crc);
        mfTurn = in.F32();
        if (!in.Ok() || !(mfTurn > 0.0f))
            mfTurn = 10.0f;
        SetStateFn(kState_Ticking, StateFn(&Stopwatch::Tick), StateFn(&Stopwatch::Wind));
        SetNextState(kState_Ticking);
    }

    ~Stopwatch() override
    {
        if (mbStopped)
            gpAPIPhysic->PausePhysic(false);
        if (muiMode != kMode_Fine) {
            gpAPIPhysic->SetFixedTimeStep(kModes[kMode_Fine].fStep);
            gpAPIPhysic->SetFixedTimeStepEnabled(true);
        }
    }

private:
    enum States_e : u32 { kState_Ticking, kState_Count };
    enum Modes_e : u32 { kMode_Fine, kMode_Coarse, kMode_PerFrame, kMode_Count };

    struct Mode {
        const char* pszName;
        float fStep; ///< Seconds; 0 for one step a frame.
    };
    static constexpr std::array<Mode, kMode_Count> kModes = {
        Mode{"fixed steps of 1/60 s", 1.0f / 60.0f},
        {"fixed steps of 1/30 s", 1.0f / 30.0f},
        {"one step a frame", 0.0f}};

    void Wind(u32)
    {
        muiSince = muiShown = gpAPIPhysic->GetPhysicFrameCount();
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine),
                      "The stopwatch counts the physics' steps, which are fixed: %s.",
                      gpAPIPhysic->GetFixedTimeStepEnabled() ? "yes" : "no");
        Say(szLine);
    }

    void Tick(float fDeltaT)
    {
        mfSince += fDeltaT;
        if (JustPressed(kPadInput_CrossY))
            StopOrGo();
        if (JustPressed(kPadInput_CrossX))
            ChangeSteps();
        ShowSteps();
    }

    static bool JustPressed(u32 uiInput)
    {
        return std::abs(GamePad()[uiInput]) > 0.5f && std::abs(GamePad(true)[uiInput]) <= 0.5f;
    }

    void StopOrGo()
    {
        const u32 uiStep = gpAPIPhysic->GetPhysicFrameCount();
        char szLine[160];
        if (!mbStopped) {
            std::snprintf(szLine, sizeof(szLine), "The stopwatch stops the physics at step %u.",
                          uiStep);
        } else {
            std::snprintf(szLine, sizeof(szLine),
                          "The stopwatch lets the physics go on at step %u, after %.2f s.", uiStep,
                          mfSince - mfStoppedAt);
        }
        mbStopped = !mbStopped;
        mfStoppedAt = mfSince;
        gpAPIPhysic->PausePhysic(mbStopped);
        Say(szLine);
    }

    void ChangeSteps()
    {
        const u32 uiStep = gpAPIPhysic->GetPhysicFrameCount();
        const u32 uiTaken = uiStep - muiSince;
        const float fSeconds = mfSince;
        muiMode = (muiMode + 1) % kMode_Count;
        const Mode& mode = kModes[muiMode];
        if (mode.fStep > 0.0f)
            gpAPIPhysic->SetFixedTimeStep(mode.fStep);
        gpAPIPhysic->SetFixedTimeStepEnabled(mode.fStep > 0.0f);

        char szLine[200];
        std::snprintf(szLine, sizeof(szLine),
                      "The physics took %u steps in %.2f s, %.1f a second; now it takes %s "
                      "(fixed: %s).",
                      uiTaken, fSeconds, fSeconds > 0.0f ? uiTaken / fSeconds : 0.0f, mode.pszName,
                      gpAPIPhysic->GetFixedTimeStepEnabled() ? "yes" : "no");
        Say(szLine);
        muiSince = uiStep;
        mfSince = 0.0f;
    }

    /// The hand goes round clockwise as the camera sees the face, by the steps taken: it stands
    /// while the physics stops, and goes at half speed while the steps are twice as long.
    void ShowSteps()
    {
        const u32 uiStep = gpAPIPhysic->GetPhysicFrameCount();
        if (uiStep == muiShown && mbPlaced)
            return;
        muiShown = uiStep;
        mbPlaced = true;
        constexpr float kStepsPerSecond = 60.0f;
        const float fTurns =
            std::fmod(static_cast<float>(uiStep) / (kStepsPerSecond * mfTurn), 1.0f);
        const float fAngle = 2.0f * kfPi * fTurns;
        const BUVector3 vAt(std::sin(fAngle), 0.0f, std::cos(fAngle));
        gpAPIGameObj->SetPos(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, nullptr);
    }

    float mfTurn = 10.0f;
    u32 muiMode = kMode_Fine;
    u32 muiSince = 0; ///< The step at which the steps last changed.
    float mfSince = 0.0f;
    u32 muiShown = 0;
    bool mbPlaced = false;
    bool mbStopped = false;
    float mfStoppedAt = 0.0f;
};

} // namespace

LOGIC_CLASS(Stopwatch);
