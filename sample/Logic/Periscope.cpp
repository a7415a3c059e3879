#include "API/API3dObj.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

/// A second view in the top right corner of the screen, seen through the periscope that stands in
/// the yard. By turns it is a mirror, which looks back from the periscope's head over what lies
/// behind the player's camera and slowly zooms in and out, and a plan of the yard seen straight
/// from above, which shows only what the player's camera sees. Its glass takes over the camera's
/// own looks. Its arguments: the periscope's head, the plan's middle on the floor, the plan's
/// depth in metres and how high above the floor the plan is taken from.
class Periscope final : public BaseObject {
public:
    explicit Periscope(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Periscope"_crc);
        mvHead = ReadVector3(in);
        mvPlanMiddle = ReadVector3(in);
        mfPlanDepth = in.F32();
        mfPlanHeight = in.F32();
        SetStateFn(kState_Waiting, StateFn(&Periscope::WaitForCamera));
        SetStateFn(kState_Mirror, StateFn(&Periscope::Zoom), StateFn(&Periscope::BeMirror));
        SetStateFn(kState_Plan, StateFn(&Periscope::Wait), StateFn(&Periscope::BePlan));
        SetNextState(kState_Waiting);
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Mirror, kState_Plan, kState_Count };

    static constexpr u32 kSlot = 1; ///< The screen slot of the second view; the scene's is 0.
    /// Where on its screen the second view lies, in fractions from the top left: a wide strip.
    static constexpr BURect kViewRect{0.6f, 0.04f, 0.36f, 0.2f};
    /// The periscope's own head and post carry this bit alone, so that the view is not blocked by
    /// the housing it looks out of.
    static constexpr u32 kHousingMask = 0x10;
    /// The mirror's own sky carries this bit alone. The scene's sky lies beyond the mirror's far
    /// plane, so the mirror draws this one as a dome, which no far plane cuts and which lies behind
    /// all else. The scene's camera draws it too, but always behind the scene's own sky. The plan,
    /// which looks down on the floor, needs no sky: it is put away for as long as the plan shows.
    static constexpr u32 kSkyMask = 0x20;
    static constexpr u32 kSkyPriority = 0;
    static constexpr float kTurn = 4.0f; ///< Seconds in each of the two ways of looking.
    /// The mirror's field of view swings between these, in radians, once in each turn.
    static constexpr float kWideFOV = 0.9f, kNarrowFOV = 0.35f;
    static constexpr float kMirrorNear = 0.2f, kMirrorFar = 30.0f;
    /// The plan is cut from just above the tallest things in the yard to just below its floor.
    static constexpr float kPlanTallest = 4.0f, kPlanBelowFloor = 0.5f;

    /// The scene's camera may take its place on the screen after the periscope has started.
    void WaitForCamera(float)
    {
        // At once, before the sky is drawn as an ordinary object.
        if (mhSky == kGameObjHandleInvalid) {
            mhSky = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "PeriscopeSky"_crc);
            gpAPIGraphics->AddDome(mhSky, nullptr, kSkyPriority);
        }
        mhCamera = gpAPICamera->GetRenderCam(0);
        if (mhCamera == kGameObjHandleInvalid)
            return;
        Start();
        SetNextState(kState_Mirror);
    }

    void Start()
    {
        const Screens_e eScreen = gpAPICamera->GetCamScreen(mhCamera, nullptr);
        gpAPICamera->SetCamScreen(kGameObjHandleCurrent, nullptr, eScreen);
        gpAPICamera->SetViewRect(kGameObjHandleCurrent, nullptr, kViewRect);
        // The strip's own shape, so that the yard is not squeezed into it.
        const float fScreen = float(gpAPIGraphics->GetScreenWidth(eScreen)) /
                              float(gpAPIGraphics->GetScreenHeight(eScreen));
        gpAPICamera->SetAspectRatio(kGameObjHandleCurrent, nullptr,
                                    fScreen * kViewRect.w / kViewRect.h);
        gpAPICamera->SetRenderCamMask(
            kGameObjHandleCurrent, nullptr,
            (gpAPICamera->GetRenderCamMask(mhCamera, nullptr) & ~kHousingMask) | kSkyMask);
        TakeLooks();
        gpAPICamera->SetRenderCam(kGameObjHandleCurrent, nullptr, kSlot);
    }

    /// The glass shows what the camera's lens does: its bloom, halos and grain as they are, its
    /// fog and depth of field measured from the periscope's own view.
    void TakeLooks()
    {
        std::string taken;
        std::string last;
        const auto Took = [&](const char* pszName) {
            if (!last.empty())
                taken += (taken.empty() ? "" : ", ") + last;
            last = pszName;
        };
        if (PostFx_HDR bloom; gpAPICamera->PostFxGetBloom(mhCamera, nullptr, bloom)) {
            gpAPICamera->PostFxSetBloom(kGameObjHandleCurrent, nullptr, &bloom);
            Took("bloom");
        }
        if (PostFx_Halo halo; gpAPICamera->PostFxGetHalo(mhCamera, nullptr, halo)) {
            gpAPICamera->PostFxSetHalo(kGameObjHandleCurrent, nullptr, &halo);
            Took("halos");
        }
        if (PostFx_Grain grain; gpAPICamera->PostFxGetGrain(mhCamera, nullptr, grain)) {
            gpAPICamera->PostFxSetGrain(kGameObjHandleCurrent, nullptr, &grain);
            Took("grain");
        }
        if (PostFx_EdgeFilter ink; gpAPICamera->PostFxGetEdgeFilter(mhCamera, nullptr, ink)) {
            gpAPICamera->PostFxSetEdgeFilter(kGameObjHandleCurrent, nullptr, &ink);
            Took("ink");
        }
        // Both are set for the camera's focus; the mirror's lies as far off as its far plane
        // allows, and so keeps the same share of it.
        const float fScale = kMirrorFar / gpAPICamera->GetFarClipping(mhCamera, nullptr);
        if (PostFx_Fog fog; gpAPICamera->PostFxGetFog(mhCamera, nullptr, fog)) {
            fog.fStartDistance *= fScale;
            fog.fEndDistance *= fScale;
            gpAPICamera->PostFxSetFog(kGameObjHandleCurrent, nullptr, &fog);
            Took("fog");
        }
        if (PostFx_DOF dof; gpAPICamera->PostFxGetDOF(mhCamera, nullptr, dof)) {
            // Sharp on the yard behind the camera, a few metres back from the periscope.
            const float fFocus = 0.25f * kMirrorFar;
            dof = {.fNear = dof.fNear / dof.fFocus * fFocus,
                   .fFar = dof.fFar / dof.fFocus * fFocus,
                   .fFocus = fFocus};
            gpAPICamera->PostFxSetDOF(kGameObjHandleCurrent, nullptr, &dof);
            Took("depth of field");
        }
        if (!taken.empty())
            last = taken + " and " + last;
        if (last.empty())
            Tell("The periscope's glass takes none of the camera's looks.\n");
        else
            Tell("The periscope's glass takes the camera's %s.\n", last.c_str());
    }

    void BeMirror(u32)
    {
        mfTime = 0.0f;
        if (mbSkyAway) {
            gpAPI3dObj->SetRenderCamMask(mhSky, nullptr, kSkyMask);
            gpAPIGraphics->AddDome(mhSky, nullptr, kSkyPriority);
            mbSkyAway = false;
        }
        mbZoomSaid = false;
        const BUVector3 vBack = -kvAxisZ;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vBack, &mvHead);
        gpAPICamera->SetMode(kGameObjHandleCurrent, nullptr, kCamType_Projection);
        gpAPICamera->SetClipCam(kGameObjHandleCurrent, nullptr, kGameObjHandleInvalid, nullptr);
        gpAPICamera->SetMirrorXMode(kGameObjHandleCurrent, nullptr, true);
        // The far plane first: the near one must stay in front of it.
        gpAPICamera->SetFarClipping(kGameObjHandleCurrent, nullptr, kMirrorFar);
        gpAPICamera->SetNearClipping(kGameObjHandleCurrent, nullptr, kMirrorNear);
        gpAPICamera->SetFOVAngle(kGameObjHandleCurrent, nullptr, kWideFOV);
        Tell("The periscope looks back%s, %.2f wide to 1 high, from %.2f to %.1f m.\n",
             gpAPICamera->GetMirrorXMode(kGameObjHandleCurrent, nullptr) ? " in a mirror" : "",
             gpAPICamera->GetAspectRatio(kGameObjHandleCurrent, nullptr),
             gpAPICamera->GetNearClipping(kGameObjHandleCurrent, nullptr),
             gpAPICamera->GetFarClipping(kGameObjHandleCurrent, nullptr));
    }

    /// The mirror narrows and widens once in a turn, as one peering through it would zoom in on
    /// something and back out.
    void Zoom(float fDeltaT)
    {
        mfTime += fDeltaT;
        const float fSwing = 0.5f - 0.5f * std::cos(2.0f * kfPi * mfTime / kTurn);
        gpAPICamera->SetFOVAngle(kGameObjHandleCurrent, nullptr,
                                 kWideFOV + (kNarrowFOV - kWideFOV) * fSwing);
        if (!mbZoomSaid && mfTime >= 0.5f * kTurn) {
            // A distance times the multiplier is how far off a thing looks.
            const float fNearer =
                1.0f / gpAPICamera->GetFOVDistanceMultiplier(kGameObjHandleCurrent, nullptr);
            Tell("The periscope zooms in: the yard looks %.1f times as near.\n", fNearer);
            mbZoomSaid = true;
        }
        if (mfTime >= kTurn)
            SetNextState(kState_Plan);
    }

    void BePlan(u32)
    {
        mfTime = 0.0f;
        // An ordinary object once more, and one that no camera draws, until the mirror is back.
        gpAPIGraphics->RemoveDome(mhSky, nullptr);
        gpAPI3dObj->SetRenderCamMask(mhSky, nullptr, 0);
        mbSkyAway = true;
        const BUVector3 vEye = mvPlanMiddle + kvAxisY * mfPlanHeight;
        const BUVector3 vDown = -kvAxisY;
        // Far side at the top, as the player's camera sees the yard.
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisZ, &vDown, &vEye);
        gpAPICamera->SetMirrorXMode(kGameObjHandleCurrent, nullptr, false);
        gpAPICamera->SetMode(kGameObjHandleCurrent, nullptr, kCamType_Parallel);
        const float fAspect = gpAPICamera->GetAspectRatio(kGameObjHandleCurrent, nullptr);
        gpAPICamera->SetParallelViewArea(kGameObjHandleCurrent, nullptr, mfPlanDepth * fAspect,
                                         mfPlanDepth);
        gpAPICamera->SetFarClipping(kGameObjHandleCurrent, nullptr, mfPlanHeight + kPlanBelowFloor);
        gpAPICamera->SetNearClipping(kGameObjHandleCurrent, nullptr, mfPlanHeight - kPlanTallest);
        // Only what the player's camera sees is on the plan.
        gpAPICamera->SetClipCam(kGameObjHandleCurrent, nullptr, mhCamera, nullptr);

        float fWidth = 0.0f, fDepth = 0.0f;
        gpAPICamera->GetParallelViewArea(kGameObjHandleCurrent, nullptr, fWidth, fDepth);
        Tell("The periscope shows a plan %.1f m by %.1f m of what the camera sees.\n", fWidth,
             fDepth);
    }

    void Wait(float fDeltaT)
    {
        mfTime += fDeltaT;
        if (mfTime >= kTurn)
            SetNextState(kState_Mirror);
    }

    BUVector3 mvHead{}, mvPlanMiddle{};
    float mfPlanDepth = 1.0f, mfPlanHeight = 1.0f;
    GameObjHandle mhCamera = kGameObjHandleInvalid;
    float mfTime = 0.0f;
    GameObjHandle mhSky = kGameObjHandleInvalid;
    bool mbSkyAway = false;
    bool mbZoomSaid = false;
};

} // namespace

LOGIC_CLASS(Periscope);
