#include "API/APIAudio2.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "API/BaseObject.h"
#include "API/LogicModule.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/Example.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/// Turns its object about the upright axis at the speed that its arguments give, in turns a
/// second, and each time that the object has come full circle says so, counts the turn on the
/// HUD's counter and rings a chime. It also aims the camera named "Camera" at the object and
/// shows it.
class Spinner final : public BaseObject {
public:
    explicit Spinner(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader args = ReadParams(pArgs, "Spinner"_crc);
        const float fTurnsPerSecond = args.F32();
        mfSpeed = args.Ok() ? 2.0f * kfPi * fTurnsPerSecond : 0.0f;

        SetStateFn(kState_Spinning, StateFn(&Spinner::Spin), StateFn(&Spinner::Start));
        SetNextState(kState_Spinning);
    }

private:
    enum States_e : u32 { kState_Spinning, kState_Count };

    static constexpr BUVector3 kEye = {0.0f, 1.5f, 4.0f}; ///< The object stands at the origin.

    /// Runs once, when the state is entered.
    void Start(u32)
    {
        const GameObjHandle hCamera =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Camera"_crc);
        const BUVector3 vAt = -kEye;
        gpAPIGameObj->SetPosAt(hCamera, nullptr, &kvAxisY, &vAt, &kEye);
        gpAPICamera->SetRenderCam(hCamera, nullptr, 0);

        // The counter is a window of the disc's HUD, shown from the start; its text is set here.
        mhCounter = gpAPIHUD->FindHUDWndFromCRC("Counter"_crc);
        gpAPIHUD->TextWndSetString(mhCounter, "Turns: %u", muiTurns);

        // An event's samples stay on the disc until they are asked for, and it plays nothing until
        // they are in. There is a second to go before the first turn.
        mhChime =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "PlayChime"_crc);
        gpAPIResource->LoadDiscardableData(mhChime, kResDiscardablePriority_High);
        Say("The box starts to spin.");
    }

    /// Runs every frame; the time since the last is in seconds.
    void Spin(float fDeltaT)
    {
        gpAPIGameObj->Rotate(kGameObjHandleCurrent, nullptr, kvAxisY, mfSpeed * fDeltaT);

        // The turns are counted from the way that the engine says the box faces, not from what was
        // asked of it, so a rotation that the engine dropped would show.
        BUVector3 vAt{};
        gpAPIGameObj->GetPos(kGameObjHandleCurrent, nullptr, nullptr, nullptr, &vAt, nullptr);
        const float fHeading = std::atan2(vAt.x, vAt.z);
        mfTurned += std::abs(std::remainder(fHeading - mfHeading, 2.0f * kfPi));
        mfHeading = fHeading;

        if (mfTurned >= 2.0f * kfPi * static_cast<float>(muiTurns + 1)) {
            char szLine[64];
            ++muiTurns;
            std::snprintf(szLine, sizeof(szLine), "The box has turned %u time%s.", muiTurns,
                          muiTurns == 1 ? "" : "s");
            Say(szLine);
            gpAPIHUD->TextWndSetString(mhCounter, "Turns: %u", muiTurns);
            if (gpAPIResource->IsLoaded(mhChime, true))
                gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, mhChime,
                                          kGameObjHandleCurrent, nullptr, kADTrigger_None);
        }
    }

    float mfSpeed = 0.0f;   ///< Radians a second.
    float mfHeading = 0.0f; ///< Radians about the upright axis; 0 faces +z.
    float mfTurned = 0.0f;  ///< Radians, all told.
    u32 muiTurns = 0;
    HUDWndHandle mhCounter = kHUDWndHandleInvalid;
    ResourceHandle mhChime = kResourceHandleInvalid;
};

} // namespace

// The one function that the engine looks for in the module. It answers a class's constructor by
// the class's name, which the disc gives.
GLGetLogicFn GLStartModule(u32* puiAPIMajor, u32* puiAPIMinor, const void*)
{
    *puiAPIMajor = 1;
    *puiAPIMinor = 0;
    return [](const char* pszClassName) -> GLConstructorFn {
        if (std::strcmp(pszClassName, "Spinner") == 0)
            return [](const BaseArgs* pArgs) -> BaseObject* { return new Spinner(pArgs); };
        if (std::strcmp(pszClassName, "Lamp") == 0)
            return NewLamp;
        if (std::strcmp(pszClassName, "Dropper") == 0)
            return NewDropper;
        if (std::strcmp(pszClassName, "Roller") == 0)
            return NewRoller;
        return nullptr;
    };
}
