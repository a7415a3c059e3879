#include "API/APIAnimation.h"
#include "API/APICamera.h"
#include "API/APICameraAnimTypes.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Plays its sweep once as the scene starts, with the camera on its bone, and hands the camera the
/// field of view that the sweep's keys give it. When the sweep ends it lets the camera go.
class Crane final : public BaseObject {
public:
    explicit Crane(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Sweeping, StateFn(&Crane::Wait), StateFn(&Crane::Start));
        SetStateFn(kState_Done, StateFn(&Crane::Wait), StateFn(&Crane::LetGo));
        SetNextState(kState_Sweeping);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kAnimMsg_CameraUpdate && pData) {
            const auto& update = *static_cast<const CameraAnimUpdate_MsgData*>(pData);
            if (update.fFOV > 0.0f)
                gpAPICamera->SetFOVAngle(mhCamera, nullptr, update.fFOV);
        } else if (uiMessage == kAnimMsg_CueEnd) {
            SetNextState(kState_Done);
        }
        return 0;
    }

private:
    enum States_e : u32 { kState_Sweeping, kState_Done, kState_Count };

    void Start(u32)
    {
        mhCamera = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Camera"_crc);
        gpAPIAnimation->TreeInitializeFromResourceID(
            kGameObjHandleCurrent, nullptr,
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AnimTree, "CraneMoves"_crc));
        AnimCuePlayParams params;
        params.hAnimCueHandle =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AnimCue, "CraneSweepCue"_crc);
        params.uiAnimCueFlags = kAnimCueFlag_HoldLastFrame | kAnimCueFlag_NotifyEnd;
        gpAPIAnimation->AnimCuePlay(kGameObjHandleCurrent, nullptr, {0, "Arm"_crc}, &params);
    }

    /// The camera stays where the sweep left it, and follows the ball from there.
    void LetGo(u32) { gpAPIGameObj->LeaveParent(mhCamera, nullptr); }

    void Wait(float) {}

    GameObjHandle mhCamera = kGameObjHandleInvalid;
};

} // namespace

LOGIC_CLASS(Crane);
