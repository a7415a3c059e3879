#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIPhysic.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Strings the beads "ChainBead1", "ChainBead2", ... on joints that hold each to the next where
/// they meet, the first to a point of the world, and lets them go. Its arguments: the number of
/// beads, and the point that holds the first.
class Chain final : public BaseObject {
public:
    explicit Chain(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader chain = ReadParams(pArgs, "Chain"_crc);
        muiBeads = chain.U32();
        mvHook = ReadVector3(chain);
        if (!chain.Ok() || muiBeads > kMaxBeads)
            muiBeads = 0;
        SetStateFn(kState_Swinging, nullptr, StateFn(&Chain::String));
        SetNextState(kState_Swinging);
    }

    ~Chain() override
    {
        for (void* pJoint : mpJoints) {
            if (pJoint)
                gpAPIPhysic->ConstraintRemove(pJoint);
        }
    }

private:
    enum States_e : u32 { kState_Swinging, kState_Count };

    static constexpr u32 kMaxBeads = 16;

    /// The beads stand unturned where they were placed, so that a point's offset from a bead's
    /// centre is also where it lies in the bead's own space.
    void String(u32)
    {
        GameObjHandle hAbove = kGameObjHandleInvalid;
        BUVector3 vAbove = mvHook;
        for (u32 i = 0; i < muiBeads; ++i) {
            char szName[24];
            std::snprintf(szName, sizeof(szName), "ChainBead%u", i + 1);
            const GameObjHandle hBead =
                gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, BUCRCGenerate(szName));
            BUVector3 vBead{};
            gpAPIGameObj->GetPos(hBead, nullptr, nullptr, nullptr, nullptr, &vBead);
            const BUVector3 vJoint =
                hAbove == kGameObjHandleInvalid ? vAbove : 0.5f * (vAbove + vBead);
            const BUVector3 vInAbove = vJoint - vAbove;
            mpJoints[i] = gpAPIPhysic->ConstraintCreatePointToPoint(hBead, vJoint - vBead, hAbove,
                                                                    &vInAbove, true);
            gpAPIPhysic->SetActivationState(hBead, nullptr, kPSActivationState_Active);
            hAbove = hBead;
            vAbove = vBead;
        }
    }

    u32 muiBeads = 0;
    BUVector3 mvHook{};
    void* mpJoints[kMaxBeads] = {};
};

} // namespace

LOGIC_CLASS(Chain);
