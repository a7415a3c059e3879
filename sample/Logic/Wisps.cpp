#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

/// How far the wisps' faces have turned about the line of sight, in radians: the logic winds it,
/// the renderer reads it as it draws them.
float sfSpin = 0.0f;

/// Turns a camera-facing matrix about its own axis towards the camera by the spin.
void Spin(const BUMatrix& facing, BUMatrix& out)
{
    const BUMatrix turn = BUMatrix::Rotation(kvAxisZ, sfSpin);
    out = turn * facing;
}

/// Flies two wisps out towards the horizon and back, ten seconds a round, facing the camera and
/// spinning. The first is the look's source and the second an instance of it, a little below
/// and behind. They take their coarse look from 12 m (the second from 8 m at first), begin to
/// fade at 18 m and are not drawn beyond 24 m; the logic tells when the first vanishes and shows
/// again. The first changes between a star and a moon at each far turn and, within 9 m of the
/// camera, wears the other shape too. The second blinks out for a quarter second every two, and
/// pulses.
class Wisps final : public BaseObject {
public:
    explicit Wisps(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Flying, StateFn(&Wisps::Fly), StateFn(&Wisps::Gather));
        SetNextState(kState_Flying);
    }

private:
    enum States_e : u32 { kState_Flying, kState_Count };

    static constexpr GameObjHandle kSelf = kGameObjHandleCurrent;
    static constexpr float kRound = 10.0f; ///< Seconds out and back.
    static constexpr BUVector3 kNear = {-6.0f, 3.5f, 2.0f};
    static constexpr BUVector3 kFar = {-14.0f, 3.5f, 36.0f};
    static constexpr BUVector3 kTwinOffset = {1.0f, -0.5f, 0.0f};
    static constexpr float kFade = 18.0f, kClip = 24.0f;
    static constexpr float kCoarseFrom = 12.0f, kTwinCoarseFrom = 8.0f;
    static constexpr float kBothWithin = 9.0f; ///< Metres from the camera.
    static constexpr float kSpinRate = 1.5f;   ///< Radians a second.
    static constexpr float kBlinkEvery = 2.0f, kBlinkFor = 0.25f;

    void Gather(u32)
    {
        mhTwin = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "WispTwin"_crc);
        mhCamera = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Camera, "Camera"_crc);
        mhStar = gpAPI3dObj->GetGeometry(kSelf, nullptr);
        mhMoon = gpAPI3dObj->GetGeometryByGeom(kSelf, nullptr, kSecondSlot);
        const u32 uiLooks = gpAPI3dObj->GetNbLODs(kSelf, nullptr);
        const u32 uiMoonLooks = gpAPI3dObj->GetNbLODsByGeom(kSelf, nullptr, kSecondSlot);
        // It starts as a star alone.
        gpAPI3dObj->RemoveAuxGeometry(kSelf, nullptr, kSecondSlot);
        muiSecond = kNoSlot;

        gpAPI3dObj->InstanciateFrom(mhTwin, nullptr, kSelf, nullptr);
        for (const GameObjHandle hWisp : {kSelf, mhTwin}) {
            gpAPI3dObj->SetFaceCamera(hWisp, nullptr, true);
            gpAPI3dObj->SetCustomCalcWorldTransform(hWisp, nullptr, &Spin);
        }
        gpAPI3dObj->SetFadeAndClipDistance(kSelf, nullptr, kFade, kClip);
        gpAPI3dObj->SetClipDistance(mhTwin, nullptr, kClip);
        gpAPI3dObj->SetFadeDistance(mhTwin, nullptr, kFade);
        gpAPI3dObj->SetGeometryLODDistance(mhStar, 1, kCoarseFrom);
        gpAPI3dObj->SetLODDistanceOverride(mhTwin, nullptr, 1, kTwinCoarseFrom);
        muiTwinMask = gpAPI3dObj->GetRenderCamMask(mhTwin, nullptr);

        const char* const kTypes[] = {"an instance", "a source", "on its own"};
        char szLine[300];
        std::snprintf(szLine, sizeof szLine,
                      "The wisps gather: the first %s with %u and %u looks, the second %s, "
                      "%.1f opaque; they fade from %.0f m and vanish at %.0f m.",
                      kTypes[BUMin<u32>(gpAPI3dObj->GetInstanceType(kSelf, nullptr), 2)], uiLooks,
                      uiMoonLooks,
                      kTypes[BUMin<u32>(gpAPI3dObj->GetInstanceType(mhTwin, nullptr), 2)],
                      gpAPI3dObj->GetObjectOpacity(mhTwin, nullptr),
                      gpAPI3dObj->GetFadeDistance(mhTwin, nullptr),
                      gpAPI3dObj->GetClipDistance(kSelf, nullptr));
        Say(szLine);
    }

    void Fly(float fDeltaT)
    {
        const float fBefore = mfTime;
        mfTime += fDeltaT;
        sfSpin = std::fmod(sfSpin + kSpinRate * fDeltaT, 2.0f * kfPi);
        // Out along a half cosine and back.
        const float fOut = 0.5f - 0.5f * std::cos(2.0f * kfPi * mfTime / kRound);
        const BUVector3 vAt = kNear + (kFar - kNear) * fOut;
        gpAPIGameObj->SetPos(kSelf, nullptr, nullptr, nullptr, &vAt);
        const BUVector3 vTwin = vAt + kTwinOffset;
        gpAPIGameObj->SetPos(mhTwin, nullptr, nullptr, nullptr, &vTwin);

        // The far turn is half way round.
        if (std::fmod(fBefore, kRound) < 0.5f * kRound &&
            std::fmod(mfTime, kRound) >= 0.5f * kRound)
            ChangeShape();
        Blink();
        Watch();
    }

    void ChangeShape()
    {
        mbMoon = !mbMoon;
        const ResourceHandle hShape = mbMoon ? mhMoon : mhStar;
        if (muiRounds++ % 2 == 0)
            gpAPI3dObj->SetGeometry(kSelf, nullptr, hShape);
        else
            gpAPI3dObj->SetGeometryByGeom(kSelf, nullptr, 0, hShape);
        // From the first far turn the twin has a look of its own, the moon that it shared then,
        // whatever the first changes to after; from the second it goes coarse where the first
        // does.
        if (muiRounds == 1) {
            gpAPI3dObj->Uninstanciate(mhTwin, nullptr);
            char szLine[120];
            std::snprintf(szLine, sizeof szLine, "The second wisp is %s now.",
                          gpAPI3dObj->GetInstanceType(mhTwin, nullptr) ==
                                  kObj3DInstanceType_Instance
                              ? "still an instance"
                              : "on its own");
            Say(szLine);
        } else {
            gpAPI3dObj->ClearLODDistanceOverrides(mhTwin, nullptr);
        }
    }

    void Blink()
    {
        const bool bHidden = std::fmod(mfTime, kBlinkEvery) < kBlinkFor;
        gpAPI3dObj->SetRenderCamMask(mhTwin, nullptr, bHidden ? 0u : muiTwinMask);
        gpAPI3dObj->SetObjectOpacity(mhTwin, nullptr, 0.75f + 0.25f * std::sin(3.0f * mfTime));
    }

    /// Near the camera it wears both shapes; it says when it vanishes and shows again.
    void Watch()
    {
        const float fDistance = gpAPI3dObj->GetCamDistance(kSelf, nullptr);
        if (fDistance == std::numeric_limits<float>::max())
            return; // No camera has looked for it yet.
        const bool bNear = fDistance < kBothWithin;
        if (bNear && muiSecond == kNoSlot) {
            const int iSlot = gpAPI3dObj->AddAuxGeometry(kSelf, nullptr, mbMoon ? mhStar : mhMoon);
            muiSecond = iSlot < 0 ? kNoSlot : static_cast<u32>(iSlot);
        } else if (!bNear && muiSecond != kNoSlot) {
            gpAPI3dObj->RemoveAuxGeometry(kSelf, nullptr, muiSecond);
            muiSecond = kNoSlot;
        }

        // Beyond its clip distance it is still in the camera's view, but not drawn.
        const float fClip = gpAPI3dObj->GetClipDistance(kSelf, nullptr);
        const bool bBeyond = fDistance > fClip;
        if (bBeyond == mbBeyond)
            return;
        mbBeyond = bBeyond;
        const bool bInView = gpAPI3dObj->IsVisible(kSelf, nullptr) &&
                             gpAPI3dObj->IsVisibleInCam(kSelf, nullptr, mhCamera, nullptr);
        char szLine[200];
        if (bBeyond)
            std::snprintf(szLine, sizeof szLine,
                          "The wisp passes %.0f m from the camera, %s, and is drawn no more.",
                          fClip, bInView ? "still in its view" : "out of its view");
        else
            std::snprintf(szLine, sizeof szLine,
                          "The wisp comes back as a %s within %.0f m, %.1f m from the camera %s.",
                          mbMoon ? "moon" : "star", fClip,
                          gpAPI3dObj->GetVisibleCamDistance(kSelf, nullptr),
                          bInView ? "that sees it" : "that misses it");
        Say(szLine);
    }

    static constexpr u32 kSecondSlot = 1;
    static constexpr u32 kNoSlot = 0xFFFFFFFF;

    GameObjHandle mhTwin = kGameObjHandleInvalid, mhCamera = kGameObjHandleInvalid;
    ResourceHandle mhStar = kResourceHandleInvalid, mhMoon = kResourceHandleInvalid;
    u32 muiSecond = kNoSlot;
    u32 muiTwinMask = 0;
    u32 muiRounds = 0;
    float mfTime = 0.0f;
    bool mbMoon = false;
    bool mbBeyond = false;
};

} // namespace

LOGIC_CLASS(Wisps);
