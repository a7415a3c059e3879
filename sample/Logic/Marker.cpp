#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Keeps the materials board's marker, a HUD 3D object: it hovers over the ball that the board
/// picks, gliding from ball to ball, while its moon goes round it. A copy of it stays over the
/// ball that the board pins. While the board is folded the marker is hidden and its moon stops.
/// The marker has no camera of its own, so it is shown in the scene rather than on the HUD.
class Marker final : public BaseObject {
public:
    explicit Marker(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Hovering, StateFn(&Marker::Hover), StateFn(&Marker::Find));
        SetNextState(kState_Hovering);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kSampleMessage_BallPicked && pData) {
            muiTarget = *static_cast<const u32*>(pData);
        } else if (uiMessage == kSampleMessage_BallPinned && pData) {
            Pin(*static_cast<const u32*>(pData));
        } else if (uiMessage == kSampleMessage_BoardFolded) {
            // Hidden, and taken out of the scene until the board opens again.
            gpAPIHUD->HideHUD3DObj(mhMarker);
            gpAPIHUD->PauseHUD3DObj(mhMarker, true);
            gpAPIHUD->DeactivateHUD3DObj(mhMarker);
            Say("The marker hides.");
        } else if (uiMessage == kSampleMessage_BoardUnfolded) {
            Activate(mhMarker);
            gpAPIHUD->ShowHUD3DObj(mhMarker);
            gpAPIHUD->PauseHUD3DObj(mhMarker, false);
            Tell("The marker is back, %s.\n",
                 gpAPIHUD->IsHUD3DObjVisible(mhMarker) ? "visible" : "hidden");
        } else {
            return 0;
        }
        return 1;
    }

private:
    enum States_e : u32 { kState_Hovering, kState_Count };

    static constexpr float kSpacing = 1.25f;   ///< Between the balls, in metres.
    static constexpr float kHeight = 2.2f;     ///< Over the floor, in metres.
    static constexpr float kGlide = 6.0f;      ///< Of the way left, a second.
    static constexpr float kOrbitSpeed = 2.5f; ///< The moon's, in radians a second.

    static float PlaceOf(u32 uiBall) { return (static_cast<float>(uiBall) - 4.5f) * kSpacing; }

    void Find(u32)
    {
        if (mhMarker != kHUD3DObjHandleInvalid)
            return;
        mhMarker = gpAPIHUD->FindHUD3DObjFromCRC("Marker"_crc);
        mhRoot = gpAPIHUD->GetHUD3DRootObj(mhMarker);
        mhMoon = gpAPIHUD->FindComponent(mhMarker, gpAPIHUD->CalculateComponentCRC("moon"));
        // Its settings, when its package gives it some: the height over the floor.
        const u32 uiBlock = gpAPIHUD->FindHUD3DParamBlockIndexFromCRC(mhMarker, "Hover"_crc);
        if (uiBlock < gpAPIHUD->GetHUD3DParamBlockCount(mhMarker)) {
            BUByteReader in =
                ReadParams(*gpAPIHUD->GetHUD3DParamBlock(mhMarker, uiBlock), "Hover"_crc);
            mfHeight = in.F32();
        }
        Activate(mhMarker);

        HUD3DObjHandle handles[4] = {};
        const u32 uiCount = gpAPIHUD->GetHUD3DObjHandles(handles, 4);
        Tell("The scene has %u HUD 3D objects (%u listed); the marker is %s, its moon %s "
             "it, drawn %s, %s.\n",
             gpAPIHUD->GetHUD3DObjHandleCount(), uiCount,
             gpAPIHUD->GetHUD3DObjCRC(handles[0]) == "Marker"_crc ? "first" : "not first",
             gpAPIHUD->HUD3DObjGetOwner(mhMoon, nullptr) == mhMarker ? "belongs to"
                                                                     : "is apart from",
             gpAPIHUD->IsHUD3DObjInHUD(mhMarker) ? "on the HUD" : "in the scene",
             gpAPIHUD->IsHUD3DObjVisible(mhMarker) ? "visible" : "hidden");
    }

    /// On the HUD with a camera of its own; otherwise in the scene, for the camera that shows it.
    static void Activate(HUD3DObjHandle hObj)
    {
        if (gpAPIHUD->GetHUD3DObjCamera(hObj) != kGameObjHandleInvalid) {
            gpAPIHUD->ActivateHUD3DObjInHUD(hObj, kScreen_Main);
            if (gpAPIHUD->GetHUD3DObjScreen(hObj) != kScreen_Main)
                gpAPIHUD->SetHUD3DObjScreen(hObj, kScreen_Main);
            return;
        }
        const GameObjHandle hRoot = gpAPIHUD->GetHUD3DRootObj(hObj);
        const u32 uiCameras = gpAPICamera->GetRenderCamMask(gpAPICamera->GetRenderCam(0), nullptr);
        gpAPIHUD->ActivateHUD3DObjInGame(hObj, uiCameras);

        gpAPIHUD->SetHUD3DObjRenderCamMask(hObj, uiCameras);
        gpAPIHUD->HUD3DObjHitTestEnable(hObj, hRoot, 0);
    }

    void Hover(float fDeltaT)
    {
        if (mhRoot == kGameObjHandleInvalid)
            return;
        BUVector3 vAt{};
        gpAPIGameObj->GetPos(mhRoot, nullptr, nullptr, nullptr, nullptr, &vAt);
        const BUVector3 vTarget(PlaceOf(muiTarget), mfHeight, 0.0f);
        const float fStep = BUMin(1.0f, kGlide * fDeltaT);
        const BUVector3 vNext = vAt + (vTarget - vAt) * fStep;
        gpAPIGameObj->SetPos(mhRoot, nullptr, nullptr, nullptr, &vNext);
        if (!gpAPIHUD->IsHUD3DObjectPaused(mhMarker))
            gpAPIGameObj->Rotate(mhRoot, nullptr, kvAxisY, kOrbitSpeed * fDeltaT);
        gpAPIHUD->HUD3DObjHitTestSetPosition(mhMarker, {vNext.x, vNext.y}, nullptr);
    }

    /// A copy of the marker, still, over the pinned ball; none for 0xFFFFFFFF.
    void Pin(u32 uiBall)
    {
        if (mhPin == kHUD3DObjHandleInvalid)
            mhPin = gpAPIHUD->CopyHUD3DObj(mhMarker);
        gpAPIHUD->DeactivateHUD3DObj(mhPin);
        gpAPIHUD->HUD3DObjHitTestDisable(mhPin);
        if (uiBall == 0xFFFFFFFF) {
            Say("The marker's copy leaves the pinned ball.");
            return;
        }
        Activate(mhPin);
        const BUVector3 vAt(PlaceOf(uiBall), mfHeight - 0.35f, 0.0f);
        gpAPIGameObj->SetPos(gpAPIHUD->GetHUD3DRootObj(mhPin), nullptr, nullptr, nullptr, &vAt);
        Tell("The marker's copy stays over ball %u.\n", uiBall + 1);
    }

    HUD3DObjHandle mhMarker = kHUD3DObjHandleInvalid;
    HUD3DObjHandle mhPin = kHUD3DObjHandleInvalid;
    GameObjHandle mhRoot = kGameObjHandleInvalid;
    GameObjHandle mhMoon = kGameObjHandleInvalid;
    u32 muiTarget = 0;
    float mfHeight = kHeight;
};

} // namespace

LOGIC_CLASS(Marker);
