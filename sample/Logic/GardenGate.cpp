#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Streams in the package beyond a gate while the ball is out through it, and lets it go when the
/// ball comes back. Its arguments: the ID of that package; the line of the gate along z, whose sign
/// says which way is out; and the depth on either side of it that the ball must pass, which keeps a
/// ball that dawdles in the gateway from loading and unloading on every frame.
class GardenGate final : public BaseObject {
public:
    explicit GardenGate(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "GardenGate"_crc);
        muiPackageID = in.U32();
        const float fLine = in.F32();
        mfOutward = fLine < 0.0f ? -1.0f : 1.0f;
        mfLine = mfOutward * fLine;
        mfMargin = in.F32();
        if (!in.Ok())
            muiPackageID = kPackageID_Invalid;
        SetStateFn(kState_Inside, StateFn(&GardenGate::WatchForLeaving),
                   StateFn(&GardenGate::Find));
        SetStateFn(kState_Outside, StateFn(&GardenGate::WatchForComingBack));
        SetNextState(kState_Inside);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (!pData || *static_cast<u32*>(pData) != muiPackageID)
            return 0;
        if (uiMessage == kMessage_PackageActivated)
            Say("The garden beyond the gate has come in.");
        else if (uiMessage == kMessage_PackageUnloaded)
            Say("The garden beyond the gate has gone.");
        else
            return 0;
        return 1;
    }

private:
    enum States_e : u32 { kState_Inside, kState_Outside, kState_Count };

    void Find(u32) { mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc); }

    [[nodiscard]] float BallDepth() const
    {
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        return mfOutward * vBall.z;
    }

    void WatchForLeaving(float)
    {
        if (muiPackageID == kPackageID_Invalid || BallDepth() < mfLine + mfMargin)
            return;
        gpAPIPackage->Load(muiPackageID, kPKLoadFlag_Activate, kLoadingPriority_High);
        SetNextState(kState_Outside);
    }

    void WatchForComingBack(float)
    {
        if (BallDepth() > mfLine - mfMargin)
            return;
        gpAPIPackage->Unload(muiPackageID);
        SetNextState(kState_Inside);
    }

    u32 muiPackageID = kPackageID_Invalid;
    float mfOutward = 1.0f;
    float mfLine = 0.0f;
    float mfMargin = 0.0f;
    GameObjHandle mhBall = kGameObjHandleInvalid;
};

} // namespace

LOGIC_CLASS(GardenGate);
