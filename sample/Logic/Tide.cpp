#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIProcMesh.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>

namespace {

/// Raises and lowers the pool's broad swell, a = a₀ (1 + r sin(2π t / T)), and hurries the waves
/// while it rises by moving their time on by r a₀-scaled half steps. It says how far the waves
/// reach at the top and the bottom of the tide. Its arguments: the pool's name CRC, the period T
/// in seconds, the rise r, and the waves: a count, then each wave's direction x and z, amplitude,
/// wave length, speed and steepness.
class Tide final : public BaseObject {
public:
    explicit Tide(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader tide = ReadParams(pArgs, "Tide"_crc);
        muiPool = tide.U32();
        mfPeriod = tide.F32();
        mfRise = tide.F32();
        muiWaves = BUMin(tide.U32(), ProcMeshGerstnerDeformation::kMaxLocalWaves + 1);
        for (u32 i = 0; i < muiWaves; ++i) {
            ProcMeshGerstnerWave& wave = mWaves[i];
            wave = {tide.F32(), tide.F32(), tide.F32(), tide.F32(), tide.F32(), tide.F32()};
        }
        mbReady = tide.Ok() && muiWaves > 0 && mfPeriod > 0.0f;
        SetStateFn(kState_Flowing, StateFn(&Tide::Flow), StateFn(&Tide::Find));
        SetNextState(kState_Flowing);
    }

private:
    enum States_e : u32 { kState_Flowing, kState_Count };

    void Find(u32)
    {
        mhPool = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_ProcMesh, muiPool);
        mbReady = mbReady && mhPool != kGameObjHandleInvalid;
        if (mbReady)
            Tell("The pool's waves are %.2f s on when the tide comes.\n",
                 gpAPIProcMesh->GetDeformationTime(mhPool));
    }

    void Flow(float fDeltaT)
    {
        if (!mbReady)
            return;
        mfTime += fDeltaT;
        const float fPhase = 2.0f * kfPi * mfTime / mfPeriod;
        const float fSwell = 1.0f + mfRise * std::sin(fPhase);
        ProcMeshDeformationParams params;
        params.gerstnerDeformation.renderWave = mWaves[0];
        params.gerstnerDeformation.renderWave.fAmplitude *= fSwell;
        params.gerstnerDeformation.pLocalWaves = mWaves + 1;
        params.gerstnerDeformation.uiLocalWavesCount = muiWaves - 1;
        gpAPIProcMesh->SetDeformationParams(mhPool, params);

        // Rising, the waves run up to half as fast again.
        const float fHurry = BUMax(std::cos(fPhase), 0.0f) * 0.5f * mfRise;
        gpAPIProcMesh->SetDeformationTime(mhPool, gpAPIProcMesh->GetDeformationTime(mhPool) +
                                                      fDeltaT * fHurry);

        // Say the tide at its top and its bottom.
        const int iQuarter = static_cast<int>(std::floor(mfTime / mfPeriod * 4.0f));
        if (iQuarter == miQuarter || (iQuarter % 2) == 0)
            return;
        miQuarter = iQuarter;
        BUVector3 vMin{}, vMax{};
        gpAPIProcMesh->GetBoundingLimit(mhPool, vMin, vMax);
        Tell("The tide is %s: the pool's waves reach down to %.3f m, its box from %.3f to "
             "%.3f m high.\n",
             iQuarter % 4 == 1 ? "high" : "low", gpAPIProcMesh->GetDeformationBaseHeight(mhPool),
             vMin.y, vMax.y);
    }

    u32 muiPool = 0;
    float mfPeriod = 0.0f, mfRise = 0.0f;
    u32 muiWaves = 0;
    ProcMeshGerstnerWave mWaves[ProcMeshGerstnerDeformation::kMaxLocalWaves + 1];
    GameObjHandle mhPool = kGameObjHandleInvalid;
    float mfTime = 0.0f;
    int miQuarter = -1;
    bool mbReady = false;
};

} // namespace

LOGIC_CLASS(Tide);
