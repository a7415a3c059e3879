#include "API/API3dObj.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Poses its figure's bones itself: the right arm raised, the forearm waving, the head following.
class Waver final : public BaseObject {
public:
    explicit Waver(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Waving, StateFn(&Waver::Wave), StateFn(&Waver::FindBones));
        SetNextState(kState_Waving);
    }

private:
    enum States_e : u32 { kState_Waving, kState_Count };

    static constexpr float kRaise = 2.5f;      ///< The upper arm's turn from hanging, in radians.
    static constexpr float kWaveAngle = 0.45f; ///< Of the forearm, each way.
    static constexpr float kWavesPerSecond = 1.2f;

    void FindBones(u32)
    {
        const API3dObj& api = *gpAPI3dObj;
        muiArm = api.FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "ArmR"_crc);
        muiForearm = api.FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "ForearmR"_crc);
        muiHead = api.FindBoneIndexFromCRC(kGameObjHandleCurrent, nullptr, "Head"_crc);
    }

    static void Turn(BoneID uiBone, const BUVector3& vAxis, float fAngle)
    {
        const BXMatrix3 axes = ToBXMatrix(BUMatrix::Rotation(vAxis, fAngle).GetAxes());
        gpAPI3dObj->BoneSetLocalPosOri(kGameObjHandleCurrent, nullptr, uiBone, &axes, nullptr);
    }

    void Wave(float fDeltaT)
    {
        mfPhase += 2.0f * kfPi * kWavesPerSecond * fDeltaT;
        if (mfPhase > 2.0f * kfPi)
            mfPhase -= 2.0f * kfPi;
        const float fSwing = BUSinCos(mfPhase).fSin;

        // The bones move together, and the skin follows once.
        gpAPI3dObj->BeginMultiBoneUpdate(kGameObjHandleCurrent, nullptr);
        Turn(muiArm, kvAxisZ, kRaise);
        Turn(muiForearm, kvAxisZ, kWaveAngle * fSwing);
        Turn(muiHead, kvAxisZ, -0.15f * fSwing);
        gpAPI3dObj->EndMultiBoneUpdate(kGameObjHandleCurrent, nullptr);
    }

    BoneID muiArm = kBoneIDNone;
    BoneID muiForearm = kBoneIDNone;
    BoneID muiHead = kBoneIDNone;
    float mfPhase = 0.0f;
};

} // namespace

LOGIC_CLASS(Waver);
