#include "API/APIDecal.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Leaves a walker's footprints on the ground, one a stride, the left and the right foot in turn,
/// each turned the way he walks. The newest is darkest and they pale behind him; the oldest goes
/// when there are too many. While he stands still they all pale a little. Its arguments: the
/// walker's name CRC, the footprint's texture's, the stride and half the gap between the feet,
/// in metres.
class Footprints final : public BaseObject {
public:
    explicit Footprints(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader steps = ReadParams(pArgs, "Steps"_crc);
        muiWalker = steps.U32();
        muiTexture = steps.U32();
        mfStride = steps.F32();
        mfHalfGap = steps.F32();
        SetStateFn(kState_Following, StateFn(&Footprints::Follow), StateFn(&Footprints::Find));
        SetNextState(kState_Following);
    }

    ~Footprints() override
    {
        if (muiGroup != kNone)
            gpAPIDecal->DestroyGroup(muiGroup);
    }

private:
    enum States_e : u32 { kState_Following, kState_Count };

    static constexpr u32 kNone = 0xFFFFFFFF;
    static constexpr u32 kKept = 16;
    static constexpr float kFootRadius = 0.11f;
    static constexpr float kRestPale = 0.55f; ///< The group's opacity while he stands.

    void Find(u32)
    {
        mhWalker = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiWalker);
        const ResourceHandle hTexture =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiTexture);
        muiGroup = gpAPIDecal->CreateGroup(hTexture, kKept, 30.0f, 40.0f, false);
        gpAPIGameObj->GetPos(mhWalker, nullptr, nullptr, nullptr, nullptr, &mvLast);
        for (u32& uiPrint : muiPrints)
            uiPrint = kNone;
    }

    void Follow(float fDeltaT)
    {
        if (muiGroup == kNone || mhWalker == kGameObjHandleInvalid)
            return;
        BUVector3 vAt{};
        gpAPIGameObj->GetPos(mhWalker, nullptr, nullptr, nullptr, nullptr, &vAt);
        BUVector3 vStep = vAt - mvLast;
        vStep.y = 0.0f;
        const bool bWalking = vStep.SqrLength() > 1e-8f;
        mfStill = bWalking ? 0.0f : mfStill + fDeltaT;
        const float fGroup = mfStill > 0.2f ? kRestPale : 1.0f;
        if (fGroup != mfGroup) {
            mfGroup = fGroup;
            gpAPIDecal->SetGroupOpacity(muiGroup, fGroup);
        }
        mfWalked += Length(vStep);
        mvLast = vAt;
        if (mfWalked < mfStride || !bWalking)
            return;
        mfWalked = 0.0f;
        Print(vAt, Normalized(vStep));
    }

    void Print(const BUVector3& vAt, const BUVector3& vAhead)
    {
        const BUVector3 vSide = Cross(kvAxisY, vAhead) * (mbLeft ? mfHalfGap : -mfHalfGap);
        mbLeft = !mbLeft;
        const BUVector3 vFoot = vAt + vSide;
        u32& uiOldest = muiPrints[muiNext];
        if (uiOldest != kNone)
            gpAPIDecal->DestroyInstance(muiGroup, uiOldest);
        uiOldest = gpAPIDecal->CreateInstanceWithUp(muiGroup, vFoot + kvAxisY * 0.5f,
                                                    vFoot - kvAxisY * 0.5f, vAhead, kFootRadius);
        muiNext = (muiNext + 1) % kKept;
        // From the newest, darkest, back to the oldest, palest.
        for (u32 i = 0; i < kKept; ++i) {
            const u32 uiPrint = muiPrints[(muiNext + kKept - 1 - i) % kKept];
            if (uiPrint != kNone)
                gpAPIDecal->SetInstanceOpacity(muiGroup, uiPrint,
                                               1.0f - static_cast<float>(i) / kKept);
        }
        if (++muiSteps == kKept)
            Tell("The watchman has left %u footprints.\n", muiSteps);
    }

    u32 muiWalker = 0, muiTexture = 0;
    float mfStride = 1.0f, mfHalfGap = 0.0f;
    GameObjHandle mhWalker = kGameObjHandleInvalid;
    u32 muiGroup = kNone;
    u32 muiPrints[kKept] = {};
    u32 muiNext = 0, muiSteps = 0;
    BUVector3 mvLast{};
    float mfWalked = 0.0f, mfStill = 0.0f, mfGroup = 1.0f;
    bool mbLeft = true;
};

} // namespace

LOGIC_CLASS(Footprints);
