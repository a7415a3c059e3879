#include "API/APIEmitter.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// The particle-type flag by which a particle adds its light to what lies behind.
constexpr ParticleTypeFlags_e kParticleAddsLight = kParticleFlag_Additive;

/// Runs the brazier's fire. A breeze veers to and fro and gusts, and the emission's box grows to
/// take in how far it blows the sparks. When the ball rolls through them it snuffs them: they go,
/// and the fire smokes grey, the embers hidden and the twin's fire with them. Once the ball has
/// gone, the sparks burst up again and the embers glow back. The twin shows the brazier's fire.
/// Its arguments: the name CRCs of the ball and the twin, and the ball's radius in metres.
class Sparkler final : public BaseObject {
public:
    explicit Sparkler(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader sparkle = ReadParams(pArgs, "Sparkle"_crc);
        muiBall = sparkle.U32();
        muiTwin = sparkle.U32();
        mfBallRadius = sparkle.F32();
        SetStateFn(kState_Burning, StateFn(&Sparkler::Burn), StateFn(&Sparkler::Find));
        SetStateFn(kState_Smoking, StateFn(&Sparkler::Smoke), StateFn(&Sparkler::Snuff));
        SetNextState(kState_Burning);
    }

private:
    enum States_e : u32 { kState_Burning, kState_Smoking, kState_Count };

    static constexpr u32 kGravity = 0, kBreeze = 1, kSwirl = 2;
    static constexpr float kGustSeconds = 1.5f;
    static constexpr float kClearSeconds = 0.6f; ///< Without the ball, before the fire burns again.
    static constexpr float kGlowSeconds = 1.0f;  ///< For the embers to glow back.
    static constexpr u32 kBurst = 40;

    void Find(u32)
    {
        if (mbReady) {
            Relight();
            return;
        }
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiBall);
        mhTwin = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Emitter, muiTwin);
        muiSparks = gpAPIEmitter->GetEmissionIndex(kGameObjHandleCurrent, nullptr, "Sparks"_crc);
        muiEmbers = gpAPIEmitter->GetEmissionIndex(kGameObjHandleCurrent, nullptr, "Embers"_crc);
        mhSpark = gpAPIEmitter->GetEmissionParticleType(kGameObjHandleCurrent, nullptr, muiSparks);
        if (mhBall == kGameObjHandleInvalid || mhSpark == kResourceHandleInvalid)
            return;
        gpAPIEmitter->GetParticleTypeDesc(mhSpark, mFire);
        mSmoke = mFire;
        for (BUVector4& vColor : mSmoke.color) {
            const float fGrey = 0.35f + 0.15f * vColor.y;
            vColor = {fGrey, fGrey, fGrey, 0.6f * vColor.w};
        }
        gpAPIEmitter->GetFieldParams(kGameObjHandleCurrent, nullptr, kBreeze, &mBreeze);
        gpAPIEmitter->GetEmissionBoundingBox(kGameObjHandleCurrent, nullptr, muiSparks, mStill);

        // Drawn by the main camera, and updated in full near it, more seldom far away.
        gpAPIEmitter->SetRenderCamMask(
            kGameObjHandleCurrent, nullptr,
            gpAPIEmitter->GetRenderCamMask(kGameObjHandleCurrent, nullptr) | 1);
        UpdateFrequencyParams frequency;
        frequency.visible = {.fMinDist = 15.0f,
                             .fMidDist = 30.0f,
                             .fMidDelay = 0.05f,
                             .fMaxDist = 60.0f,
                             .fMaxDelay = 0.1f};
        frequency.hidden = {
            .fMinDist = 0.0f, .fMinDelay = 0.2f, .fMaxDist = 60.0f, .fMaxDelay = 0.5f};
        gpAPIEmitter->SetUpdateFrequency(kGameObjHandleCurrent, nullptr, frequency);
        gpAPIEmitter->SetUpdateFrequencyInitDelays(kGameObjHandleCurrent, nullptr, 0.0f, 0.5f,
                                                   60.0f);

        if (mhTwin != kGameObjHandleInvalid)
            gpAPIEmitter->InstanciateFrom(mhTwin, nullptr, kGameObjHandleCurrent, nullptr);
        const bool bTwinShows = (gpAPIEmitter->GetFlags(mhTwin, nullptr) & kEmitterFlag_Instance) &&
                                gpAPIEmitter->GetEmissionCount(mhTwin, nullptr) ==
                                    gpAPIEmitter->GetEmissionCount(kGameObjHandleCurrent, nullptr);
        Tell("The brazier has %u emissions and fields of kinds %u, %u and %u, and is not "
             "drawn beyond %.0f m; a spark is %.0f%% opaque half way through its life, "
             "and the twin %s.\n",
             gpAPIEmitter->GetEmissionCount(kGameObjHandleCurrent, nullptr),
             gpAPIEmitter->GetFieldType(kGameObjHandleCurrent, nullptr, kGravity),
             gpAPIEmitter->GetFieldType(kGameObjHandleCurrent, nullptr, kBreeze),
             gpAPIEmitter->GetFieldType(kGameObjHandleCurrent, nullptr, kSwirl),
             gpAPIEmitter->GetClipDistance(kGameObjHandleCurrent, nullptr),
             100.0f * gpAPIEmitter->GetParticleTypeOpacity(mhSpark, 0.5f),
             bTwinShows ? "shows the same fire" : "shows a fire of its own");
        mbReady = true;
    }

    /// The breeze turns through ±0.5 rad about blowing straight at the ball's way, and blows in
    /// gusts.
    void Breathe(float fDeltaT)
    {
        mfTime += fDeltaT;
        const float fAngle = 0.5f * std::sin(0.6f * mfTime);
        mBreeze.direction = {-std::cos(fAngle), 0.0f, std::sin(fAngle)};
        gpAPIEmitter->SetFieldParams(kGameObjHandleCurrent, nullptr, kBreeze, &mBreeze);
        const bool bGust = static_cast<u32>(mfTime / kGustSeconds) % 2 == 0;
        if (bGust != gpAPIEmitter->IsFieldEnabled(kGameObjHandleCurrent, nullptr, kBreeze))
            gpAPIEmitter->EnableField(kGameObjHandleCurrent, nullptr, kBreeze, bGust);

        // The sparks drift up to two metres down the wind, and rise about as high.
        BUBox box = mStill;
        const BUVector3 vDrift = mBreeze.direction * (bGust ? 1.0f : 0.3f);
        box.mOrigin = mStill.mOrigin + vDrift + BUVector3(0.0f, 1.0f, 0.0f);
        box.mHalfDims = mStill.mHalfDims + Abs(vDrift) + BUVector3(0.3f, 1.0f, 0.3f);
        gpAPIEmitter->SetEmissionBoundingBox(kGameObjHandleCurrent, nullptr, muiSparks, box);
    }

    bool BallInSparks() const
    {
        EmitterCollideParams sphere;
        sphere.uiFlags = kEmitterCollideFlag_AlphaTest;
        sphere.fAlphaTreshold = 0.2f;
        sphere.fRadius = mfBallRadius;
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &sphere.vecOrigin);
        return gpAPIEmitter->IsCollidingWith(kGameObjHandleCurrent, nullptr, sphere);
    }

    void Burn(float fDeltaT)
    {
        if (!mbReady)
            return;
        Breathe(fDeltaT);
        GlowBack(fDeltaT);
        if (BallInSparks())
            SetNextState(kState_Smoking);
    }

    void Snuff(u32)
    {
        const u32 uiAlive = gpAPIEmitter->GetGlobalParticleCount(kGameObjHandleCurrent, nullptr);
        gpAPIEmitter->KillParticles(kGameObjHandleCurrent, nullptr);
        gpAPIEmitter->SetParticleTypeDesc(mhSpark, mSmoke);
        gpAPIEmitter->ParticleRemoveFlags(mhSpark, kParticleAddsLight);
        gpAPIEmitter->SetEmissionOpacity(kGameObjHandleCurrent, nullptr, muiEmbers, 0.0f);
        gpAPIEmitter->AddFlags(mhTwin, nullptr, kEmitterFlag_Hidden);
        mfClear = 0.0f;
        Tell("The ball snuffs the sparks at %.2f s, %u particles alive; the fire smokes%s.\n",
             mfTime, uiAlive,
             gpAPIEmitter->ParticleGetFlags(mhSpark) & kParticleAddsLight ? " bright" : " grey");
    }

    void Smoke(float fDeltaT)
    {
        Breathe(fDeltaT);
        mfClear = BallInSparks() ? 0.0f : mfClear + fDeltaT;
        if (mfClear >= kClearSeconds)
            SetNextState(kState_Burning);
    }

    /// The sparks again, first in a burst that the older record of the emission sets.
    void Relight()
    {
        gpAPIEmitter->SetParticleTypeDesc(mhSpark, mFire);
        gpAPIEmitter->ParticleAddFlags(mhSpark, kParticleAddsLight);
        gpAPIEmitter->RemoveFlags(mhTwin, nullptr, kEmitterFlag_Hidden);
        EmissionParams sparks;
        gpAPIEmitter->GetEmissionParams_Deprecated(kGameObjHandleCurrent, nullptr, muiSparks,
                                                   sparks);
        sparks.uiBurst = kBurst;
        gpAPIEmitter->SetEmissionParams_Deprecated(kGameObjHandleCurrent, nullptr, muiSparks,
                                                   sparks);
        gpAPIEmitter->Reset(kGameObjHandleCurrent, nullptr, muiSparks);
        Tell("The sparks burst up again at %.2f s, %u at once.\n", mfTime, sparks.uiBurst);
    }

    void GlowBack(float fDeltaT)
    {
        const float fNow =
            gpAPIEmitter->GetEmissionOpacity(kGameObjHandleCurrent, nullptr, muiEmbers);
        if (fNow < 1.0f)
            gpAPIEmitter->SetEmissionOpacity(kGameObjHandleCurrent, nullptr, muiEmbers,
                                             BUMin(fNow + fDeltaT / kGlowSeconds, 1.0f));
    }

    u32 muiBall = 0, muiTwin = 0;
    float mfBallRadius = 0.0f;
    GameObjHandle mhBall = kGameObjHandleInvalid, mhTwin = kGameObjHandleInvalid;
    u32 muiSparks = 0, muiEmbers = 0;
    ResourceHandle mhSpark = kResourceHandleInvalid;
    ParticleTypeDesc mFire{}, mSmoke{};
    APIEmitterField_Fan mBreeze;
    BUBox mStill{};
    float mfTime = 0.0f, mfClear = 0.0f;
    bool mbReady = false;
};

} // namespace

LOGIC_CLASS(Sparkler);
